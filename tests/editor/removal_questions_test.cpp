// The questions asked before the model or an expander loses something: each names No as the answer
// that Return gives, and only Yes goes on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/program_settings.h"
#include "core/model/random_sequence.h"
#include "editor/child_device_editor.h"
#include "editor/device_list.h"
#include "editor/node_editor.h"
#include "editor/stroke_buttons.h"
#include "editor/system_device_editor.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// Goes along with whatever the editors ask of the Configuration tab.
class AgreeingUi final : public NodeEditorUi, public ChildDeviceEditorUi, public SystemDeviceUi {
public:
    // Every question below is reached by removal paths, so the kind choosers only need plain
    // answers.
    std::optional<NodeKindChoice> ChooseKind(std::span<const NodeKindEntry>, bool) override {
        return NodeKindChoice{0, 1};
    }
    bool ExpanderProperties(std::uint32_t) override { return true; }
    bool RouterProperties(std::uint32_t) override { return true; }
    void ShowTree(std::uint32_t) override {}
    void ShowTreeAndList() override {}
    // The clearing and removal runs report success, so each removal goes past its question to the
    // follow-up.
    bool RunClearing(int, const std::string&) override { return true; }
    std::optional<ChildKindChoice> ChooseChildKind(const std::array<AddDeviceCategory, 4>&) override {
        return std::nullopt;
    }
    bool NewDeviceProperties(int, ChildDeviceRecord&, DeviceExtBlock&) override { return true; }
    bool RunDeviceRemoval(int, int) override { return true; }
    void ShowList() override {}
    std::optional<int> ChooseSystemDeviceKind(std::span<const NodeKindEntry>) override {
        return std::nullopt;
    }
    void SystemDeviceProperties(std::uint32_t) override {}
    bool RunSystemDeviceRemoval(int, const std::string&) override { return true; }
};

// name labels the failure trace; texts lists every question expected, in order.
struct Question {
    const char* name;
    // Sets up the model and asks; every question is answered Yes, so the follow-up ones come too.
    std::function<void(SystemModel&, MessageService&, AgreeingUi&)> ask;
    std::vector<std::string> texts;
};

// Packs expander and slot into the list-row data the child device editor takes; deviceRow(1, 7) is
// slot 7 of expander 1.
std::uint32_t deviceRow(int e, int s) {
    return ListItemDataBits::Expander::set(0, static_cast<std::uint32_t>(e)) |
           ListItemDataBits::Slot::set(0, static_cast<std::uint32_t>(s));
}

// A dynamic-routing system with its CN and expander 1, both programmed, and programmed router 2.
void programmedSystem(SystemModel& m) {
    test::setDynamic(m, true);
    test::addExpander(m, 0, dynamicAddress(0));
    test::addExpander(m, 1, dynamicAddress(1));
    test::addRouter(m, 2, true);
}

// Builds a NodeEditor with a fixed-seed random sequence and the default settings flags, then
// removes one node. The editor lives only for this call.
void removeNode(SystemModel& m, MessageService& messages, AgreeingUi& ui, std::uint32_t address,
                bool router) {
    CRandomSequence random(5);
    NodeEditor editor(m, random, kDefaultSettingsFlags, messages, ui);
    router ? editor.RemoveRouter(address) : editor.RemoveExpander(address);
}

TEST(RemovalQuestions, ReturnAnswersNo) {
    const std::string clearing =
        "was programmed.\nIts total clearing is recommended first.\nFor cleaning is required to be connected "
        "to "
        "a PC.\nShould we do full clearing?";
    const Question questions[] = {
        {"an expander and its clearing",
         [](SystemModel& m, MessageService& messages, AgreeingUi& ui) {
             programmedSystem(m);
             removeNode(m, messages, ui, dynamicAddress(1), false);
         },
         {"Are you sure you want to remove information about expander № 1?", "This expander " + clearing}},
        {"a router and its clearing",
         [](SystemModel& m, MessageService& messages, AgreeingUi& ui) {
             programmedSystem(m);
             // The router added as number 2 is removed through dynamicAddress(18); the question
             // names it № 2.
             removeNode(m, messages, ui, dynamicAddress(18), true);
         },
         {"Are you sure you want to remove information about router № 2?", "This router " + clearing}},
        {"a child device, also from the expander's memory",
         [](SystemModel& m, MessageService& messages, AgreeingUi& ui) {
             programmedSystem(m);
             // Adds a device in slot 7 of expander 1; the question prints it as "7 child device
             // 1".
             test::addDevice(m, 1, 7, 1);
             ChildDeviceEditor(m, messages, ui).DeleteChildDevice(deviceRow(1, 7));
         },
         {"Are you sure you want to remove the information about\n 7 child device 1 of expander ?",
          "Child device was recorded in the expander's memory. \nFor removing it from the expander's memory, "
          "connect the expander to PC.\nRemove child device from expander memory?"}},
        {"a system device, also from the expander's memory",
         [](SystemModel& m, MessageService& messages, AgreeingUi& ui) {
             programmedSystem(m);
             // System device index 1 is named as system device 2 in the question.
             m.SystemDevices[1] = {0x2C, 0x21};
             SystemDeviceEditor(m, messages, ui).RemoveSystemDevice(0x802);
         },
         {"Are you sure you want to remove information \nabout system device 2 :\n'Belmet (RF transmitter "
          "146-176 MHz)'?",
          "Delete from expander memory?"}},
        {"every stroke set to its default",
         [](SystemModel&, MessageService& messages, AgreeingUi&) {
             DeviceExtBlock block{};
             // A zeroed block and stroke 0 are enough; setting all strokes to default asks a
             // single question.
             StrokeButtons(StrokeDevice::KmdR, block, 0).setAllDefault(messages);
         },
         {"Are you sure you want to set all the settings strokes by default?"}},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.name);
        auto model = test::emptyModel();
        test::ScriptedMessages messages;
        AgreeingUi ui;
        // One Yes is queued per expected question, so each follow-up question is reached and
        // recorded.
        for (std::size_t k = 0; k < q.texts.size(); ++k) messages.answer(MsgAnswer::Yes);
        q.ask(*model, messages, ui);
        // Compares the whole sequence, so an extra or missing question fails as well as a changed
        // text.
        ASSERT_EQ(messages.texts(), q.texts);
        for (const auto& shown : messages.shown())
            EXPECT_EQ(shown.defaultAnswer, MsgAnswer::No) << shown.text;
    }
}

}  // namespace
}  // namespace vessari
