// Adding and removing system devices: the chooser's kinds, capacity and memory refusals, the removal's
// questions and what each answer leaves in the model.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/system_device_editor.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// Records each call and answers with scripted values, so tests can read what the editor offered,
// opened and asked.
class FakeSystemDeviceUi final : public SystemDeviceUi {
public:
    // Cleared on each call, so offered always holds the latest list. Returning an empty choice
    // acts as a cancelled chooser.
    std::optional<int> ChooseSystemDeviceKind(std::span<const NodeKindEntry> entries) override {
        offered.clear();
        for (const NodeKindEntry& e : entries) offered.push_back(e.text);
        return choice;
    }
    void SystemDeviceProperties(std::uint32_t itemData) override { sheets.push_back(itemData); }
    void ShowTreeAndList() override { ++rebuilds; }
    // Records slot and caption, and returns removalOk as the removal window's result.
    bool RunSystemDeviceRemoval(int slot, const std::string& caption) override {
        removals.push_back({slot, caption});
        return removalOk;
    }

    std::optional<int> choice;
    bool removalOk = true;
    std::vector<std::string> offered;
    std::vector<std::uint32_t> sheets;
    int rebuilds = 0;
    std::vector<std::pair<int, std::string>> removals;
};

class SystemDeviceEditorTest : public testing::Test {
protected:
    // Builds a new editor per call over the same model, messages and fake UI, so no editor state
    // carries between calls.
    SystemDeviceEditor editor() { return SystemDeviceEditor(*model, messages, ui); }

    std::unique_ptr<SystemModel> model = test::emptyModel();
    test::ScriptedMessages messages;
    FakeSystemDeviceUi ui;
};

TEST_F(SystemDeviceEditorTest, AddingOffersEachCommunicationKindOnceAndOpensTheNewDevicesSheet) {
    // Starts saved, so the check below shows that an add clears the flag.
    setSaved(*model, true);
    ui.choice = 0x0C;
    editor().AddSystemDevice();
    EXPECT_EQ(ui.offered,
              (std::vector<std::string>{"Wireless keypad KM-R", "Velcor-PSTN v.1 (autodial)",
                                        "Velcor-GSM-T4 (GSM modem)", "Belmet (RF transmitter 146-176 MHz)",
                                        "QV-10 (Ethernet)", "DZT of MS Tirsel-20",
                                        "RF station SPI ''Vessari-Monitoring''"}));
    EXPECT_EQ(model->SystemDevices[0].TypeByte, 0x0C);
    EXPECT_EQ(model->SystemDevices[0].BlockByte, 0x20);
    // 0x801 names slot 0. The item data carries slot + 1, as the fixture's sheet() builds it.
    EXPECT_EQ(ui.sheets, std::vector<std::uint32_t>{0x801});
    EXPECT_FALSE(isSaved(*model));

    ui.choice = 0x08;
    editor().AddSystemDevice();
    EXPECT_EQ(ui.offered.size(), 6u);  // the dialer is no longer offered, the keypad still is
    EXPECT_EQ(model->SystemDevices[1].TypeByte, 0x08);
}

TEST_F(SystemDeviceEditorTest, RefusalsLeaveTheModelAlone) {
    // Filling all 8 slots makes AddSystemDevice refuse before showing the chooser.
    for (int s = 0; s < 8; ++s) model->SystemDevices[s] = {0x08, 0};
    editor().AddSystemDevice();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Maximum quantity of system devices - 8"});
    EXPECT_TRUE(ui.offered.empty());

    messages.clear();
    // Frees slot 7 so only memory can refuse. In these BlockBytes the low five bits give the first
    // block, as the transmitter test reads them with & 0x1F.
    model->SystemDevices[7] = {0xFF, 0};
    model->SystemDevices[0] = {0x0C, 0x68};  // blocks 8-10 ...
    model->SystemDevices[1] = {0x2C, 0xEB};  // ... 11-17
    model->SystemDevices[2] = {0x6C, 0x72};  // ... 18-20: no run of three
    ui.choice = 0x4C;
    editor().AddSystemDevice();
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Device can't be added due to memory lack in a wireless "
                                       "expander\r\nRemove some other system devices ."});
    // The refusal leaves slot 7 free and opens no sheet.
    EXPECT_EQ(model->SystemDevices[7].TypeByte, 0xFF);
    EXPECT_TRUE(ui.sheets.empty());

    messages.clear();
    // A cancelled chooser adds nothing and shows no message.
    ui.choice.reset();
    editor().AddSystemDevice();
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(model->SystemDevices[7].TypeByte, 0xFF);
}

// A first No stops everything. After Yes, a No on the second question removes the device without
// the removal window. With two Yes answers the window runs, and removal depends on its result. The
// device's data blocks keep their bytes in every case.
TEST_F(SystemDeviceEditorTest, RemovalAsksTwiceAndClearsOnlyItsSlot) {
    model->SystemDevices[0] = {0x08, 0};
    model->SystemDevices[1] = {0x2C, 0x21};
    model->SystemDeviceBlocks[1][0] = 0x02;
    struct Case {
        const char* name;
        std::vector<MsgAnswer> answers;
        bool removalOk;
        bool removed;
        std::size_t removals;
    };
    const Case cases[] = {
        {"No", {MsgAnswer::No}, true, false, 0},
        {"Yes, No: the model alone", {MsgAnswer::Yes, MsgAnswer::No}, true, true, 0},
        {"Yes, Yes, cancelled window", {MsgAnswer::Yes, MsgAnswer::Yes}, false, false, 1},
        {"Yes, Yes", {MsgAnswer::Yes, MsgAnswer::Yes}, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores slot 1 each case, since an earlier case may have cleared it.
        model->SystemDevices[1] = {0x2C, 0x21};
        messages.clear();
        ui.removals.clear();
        for (const MsgAnswer a : c.answers) messages.answer(a);
        ui.removalOk = c.removalOk;
        // 0x802 is slot 1, named "system device 2" in the question.
        editor().RemoveSystemDevice(0x802);
        EXPECT_EQ(messages.texts().front(),
                  "Are you sure you want to remove information \nabout system device 2 "
                  ":\n'Belmet (RF transmitter 146-176 MHz)'?");
        EXPECT_EQ(ui.removals.size(), c.removals);
        if (c.removals) {
            EXPECT_EQ(ui.removals[0], (std::pair<int, std::string>{1, "Deletion progress"}));
        }
        EXPECT_EQ(model->SystemDevices[1].TypeByte, c.removed ? 0 : 0x2C);
        EXPECT_EQ(model->SystemDevices[0].TypeByte, 0x08);
        EXPECT_EQ(model->SystemDeviceBlocks[1][0], 0x02);  // the blocks keep their bytes
    }
}

}  // namespace
}  // namespace vessari
