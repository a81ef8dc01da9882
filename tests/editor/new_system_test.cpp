// New system: the save question, the routing choice and its settings bits, the new model.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/files/program_settings.h"
#include "editor/new_system.h"
#include "platform/virtual_clock.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// The masks come from the SettingsFlags fields, so the cases below follow those fields; the names
// give the bit numbers that the case comments use.
constexpr std::uint32_t kBit0 = SettingsFlags::LastSystemKnown::kMask;
constexpr std::uint32_t kBit15 = SettingsFlags::DefaultDynamicRouting::kMask;
constexpr std::uint32_t kBit16 = SettingsFlags::NoRoutingQuestion::kMask;

// Records every call that NewSystem makes on its UI and answers from public fields, so a case sets
// routing and saveResult before the call and reads the counters after it.
class FakeNewSystemUi final : public NewSystemUi {
public:
    // Keeps the preselection it was offered, so a test can check it against bit 15; an empty
    // routing stands for a cancelled dialog.
    std::optional<RoutingChoice> ChooseRouting(bool dynamic) override {
        routingAsked.push_back(dynamic);
        return routing;
    }
    int SaveSystemAs() override {
        ++saves;
        return saveResult;
    }
    void ShowTreeAndList() override { ++rebuilds; }
    void SystemProperties() override { ++sheets; }

    // Engaged by default, so a test that never sets routing still gets an answer and not a cancel.
    std::optional<RoutingChoice> routing = RoutingChoice{};
    // In SaveQuestion, a nonzero result makes NewSystem return 0 and keep the old model; 0 lets it
    // go on.
    int saveResult = 0;
    std::vector<bool> routingAsked;
    int saves = 0;
    int rebuilds = 0;
    int sheets = 0;
};

class NewSystemFlow : public ::testing::Test {
protected:
    // An edited static system that came from a file.
    void SetUp() override {
        // newSystem runs first and its fields are then overwritten, so the model is an edited,
        // unsaved static system. That makes NewSystem ask the save question, SystemCode 0x12 marks
        // the old model, and the path must be cleared.
        state.newSystem();
        state.untouchedNew = false;
        SystemFlagsBits::DynamicRouting::assign(state.model().SystemFlags, 0);
        state.model().SystemCode = 0x12;
        setSaved(state.model(), false);
        state.systemFile = "/tmp/old.sts";
    }

    // The clock and messages are declared before state because state is built with them, and
    // members are initialised in declaration order.
    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    FakeNewSystemUi ui;
};

TEST_F(NewSystemFlow, RoutingChoiceAndSettingsBits) {
    struct Case {
        std::uint32_t flags;
        std::optional<RoutingChoice> choice;
        bool asked;
        bool dynamic;
        std::uint32_t flagsAfter;
    };
    // Worked case: flags bit 0 and bit 15, with the box ticked and static chosen, give only bit
    // 16. Bit 0 is cleared and bit 15 takes the chosen routing. When the box is clear, bit 15 is
    // left alone: {true, false} on 0 leaves 0.
    const Case cases[] = {
        // Both bits set: no dialog, a dynamic system, bit 0 cleared.
        {kBit0 | kBit15 | kBit16, RoutingChoice{}, false, true, kBit15 | kBit16},
        {kBit0 | kBit16, RoutingChoice{}, false, false, kBit16},
        // "Static" with the box ticked: bit 16 set, bit 15 cleared.
        {kBit0 | kBit15, RoutingChoice{false, true}, true, false, kBit16},
        // The box clear: bit 16 clear, bit 15 kept either way.
        {kBit15, RoutingChoice{false, false}, true, false, kBit15},
        {0, RoutingChoice{true, false}, true, true, 0},
        {0, RoutingChoice{true, true}, true, true, kBit15 | kBit16},
    };
    for (const Case& c : cases) {
        // Each case resets the fixture by hand because the loop shares one fixture. "No" answers
        // the save question that the unsaved model raises.
        SetUp();
        messages.answer(MsgAnswer::No);
        state.settings.Flags = c.flags;
        // A fresh fake, so counters and routingAsked from the last case do not carry over.
        ui = FakeNewSystemUi{};
        ui.routing = c.choice;
        EXPECT_EQ(NewSystem(state, ui), 1);
        EXPECT_EQ(ui.routingAsked.size(), c.asked ? 1u : 0u) << c.flags;
        if (c.asked) {
            // The dialog's preselection is bit 15 of the settings as they were before the call.
            EXPECT_EQ(ui.routingAsked[0], (c.flags & kBit15) != 0);
        }
        EXPECT_EQ(isDynamicRouting(state.model()), c.dynamic) << c.flags;
        EXPECT_EQ(state.settings.Flags, c.flagsAfter) << c.flags;
        // A successful call leaves an untouched new model with the default title and no file. It
        // rebuilds the tree and shows the properties sheet exactly once.
        EXPECT_TRUE(state.untouchedNew);
        EXPECT_EQ(state.titleBuffer, "New...");
        EXPECT_TRUE(state.systemFile.empty());
        EXPECT_EQ(ui.rebuilds, 1);
        EXPECT_EQ(ui.sheets, 1);
    }
}

TEST_F(NewSystemFlow, SaveQuestion) {
    struct Case {
        MsgAnswer answer;
        int saveResult;
        int result;
        int saves;
    };
    // Cancel stops without saving. Yes calls SaveSystemAs and goes on only if that returns 0. No
    // goes on without saving.
    const Case cases[] = {
        {MsgAnswer::Cancel, 0, 0, 0},
        {MsgAnswer::Yes, 1, 0, 1},  // the file dialog cancelled: the old model stays
        {MsgAnswer::Yes, 0, 1, 1},
        {MsgAnswer::No, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // Cleared so that texts() holds only this case's question.
        messages.clear();
        messages.answer(c.answer);
        ui = FakeNewSystemUi{};
        ui.saveResult = c.saveResult;
        state.settings.Flags = kBit0;
        EXPECT_EQ(NewSystem(state, ui), c.result);
        EXPECT_EQ(ui.saves, c.saves);
        ASSERT_EQ(messages.texts(), std::vector<std::string>{"Save current settings changes?"});
        EXPECT_EQ(messages.shown()[0].caption, "Settings have been changed");
        EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::YesNoCancel);
        // On a result of 0, nothing after the question has run: the model, the path, the flags,
        // the routing dialog and the sheet are as before.
        if (c.result == 0) {
            EXPECT_EQ(state.model().SystemCode, 0x12);
            EXPECT_EQ(state.systemFile, "/tmp/old.sts");
            EXPECT_EQ(state.settings.Flags, kBit0);
            EXPECT_EQ(ui.routingAsked.size(), 0u);
            EXPECT_EQ(ui.sheets, 0);
        }
    }
}

// A cancelled routing dialog returns 0 and leaves the model, the settings and the tree as they
// were.
TEST_F(NewSystemFlow, CancelledRoutingKeepsTheModel) {
    messages.answer(MsgAnswer::No);
    ui.routing.reset();
    state.settings.Flags = kBit0;
    EXPECT_EQ(NewSystem(state, ui), 0);
    EXPECT_EQ(state.model().SystemCode, 0x12);
    EXPECT_EQ(state.settings.Flags, kBit0);
    EXPECT_EQ(ui.rebuilds, 0);
}

// The second call shows no message at all, even though the first new model reports itself unsaved,
// so only one answer is scripted.
TEST_F(NewSystemFlow, SecondNewSystemAsksNothing) {
    messages.answer(MsgAnswer::No);
    EXPECT_EQ(NewSystem(state, ui), 1);
    EXPECT_FALSE(isSaved(state.model()));
    messages.clear();
    EXPECT_EQ(NewSystem(state, ui), 1);
    EXPECT_TRUE(messages.texts().empty());
}

}  // namespace
}  // namespace vessari
