// Adding and deleting child devices: capacity of the cluster, defaults, placement, global copies and the
// questions of deleting.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/model/model_defaults.h"
#include "editor/child_device_editor.h"
#include "editor/config_tree.h"
#include "editor/device_list.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

using test::addDevice;
using test::addExpander;
using test::setComment;

constexpr std::uint32_t kAddress3 = 0x300;

// Records each dialog request ChildDeviceEditor makes and answers it from the public fields below,
// so a test sets the choice, the confirmation and the removal result before calling the editor and
// afterwards checks what was offered and prepared.
class FakeChildEditorUi final : public ChildDeviceEditorUi {
public:
    // Keeps the four category lists that were offered, so a test can compare their sizes between
    // expanders, and answers with whatever choice the test set.
    std::optional<ChildKindChoice> ChooseChildKind(const std::array<AddDeviceCategory, 4>& lists) override {
        offered = lists;
        return choice;
    }
    // Copies the record and block the editor prepared, so a test can check a new device's
    // defaults; returning false makes the sheet count as not confirmed, and then nothing is
    // placed.
    bool NewDeviceProperties(int t, ChildDeviceRecord& record, DeviceExtBlock& block) override {
        sheetTarget = t;
        sheetRecord = record;
        sheetBlock = block;
        return confirm;
    }
    // Packs expander and slot into one int as e shifted left by eight, or-ed with s: expander 0,
    // slot 20 gives 20, while expander 3, slot 20 would give 788.
    bool RunDeviceRemoval(int e, int s) override {
        removals.push_back(e << 8 | s);
        return removalOk;
    }
    void ShowTree(std::uint32_t) override { ++trees; }
    void ShowList() override { ++lists; }

    // Empty until add() sets it just before each call of the editor.
    std::optional<ChildKindChoice> choice;
    std::array<AddDeviceCategory, 4> offered;
    // Both default to success, so a test only sets them when it wants a refusal.
    bool confirm = true;
    bool removalOk = true;
    // -1 means no property sheet was asked for, which CapacityRefusals checks after a refused add.
    int sheetTarget = -1;
    ChildDeviceRecord sheetRecord{};
    DeviceExtBlock sheetBlock{};
    std::vector<int> removals;
    int trees = 0;
    int lists = 0;
};

// Each test starts with the CN as expander 0 at address 0 and expander 3 at kAddress3, static
// routing, and bit 1 of SystemFlags set.
class ChildDeviceEditorTest : public ::testing::Test {
protected:
    ChildDeviceEditorTest() {
        test::setDynamic(*model, false);
        model->SystemFlags |= 2;  // radio setting 2, as in every new system
        addExpander(*model, 0, 0);
        addExpander(*model, 3, kAddress3);
    }

    // Any t other than 0 maps to kAddress3, so this helper reaches only expanders 0 and 3.
    std::uint32_t treeData(int i) { return TreeItemDataBits::Address::set(0, i == 0 ? 0u : kAddress3); }

    // A new editor is built for every call, so only the model, the messages and the ui carry state
    // from one add to the next.
    void add(int t, int code, int subtype, int quantity) {
        ui.choice = ChildKindChoice{code, subtype, quantity};
        ChildDeviceEditor(*model, messages, ui).AddChildDevice(treeData(t));
    }

    // Fills slots from..to inclusive with one type and numbers their block bytes upward from
    // firstBlock; for example fill(0, 45, 46, 4, 0) gives slots 45 and 46 the block bytes 0 and 1.
    void fill(int t, int from, int to, int type, int firstBlock = 0) {
        for (int s = from; s <= to; ++s) {
            ChildDeviceRecord& d = addDevice(*model, t, s, type);
            d.DeviceBlockByte = static_cast<std::uint8_t>(firstBlock + s - from);
        }
    }

    // Starts at slot 1, so whatever slot 0 carries is never counted as a present device.
    std::vector<int> presentSlots(int t) {
        std::vector<int> out;
        for (int s = 1; s < kDeviceSlots; ++s)
            if (isDevicePresent(model->Expanders[t].Devices[s])) out.push_back(s);
        return out;
    }

    // Tests that swap in another model drop the expanders the constructor added and must add their
    // own.
    std::unique_ptr<SystemModel> model = test::emptyModel();
    test::ScriptedMessages messages;
    FakeChildEditorUi ui;
};

TEST_F(ChildDeviceEditorTest, OnlyAsManyAsFitArePlaced) {
    // 44 detectors and 2 units leave one address of 47: one keyfob of five.
    fill(0, 1, 44, 1);
    // These two keyfobs take blocks 0 and 1, so the new keyfob at slot 47 is expected on block 2.
    fill(0, 45, 46, 4, 0);
    // Asks for five keyfobs; with only slot 47 free, one is placed and no message is shown.
    add(0, 4, 0, 5);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(presentSlots(0).size(), 47u);
    EXPECT_EQ(deviceType(model->Expanders[0].Devices[47]), 4);
    EXPECT_EQ(DeviceBlockByteBits::ExtBlock::get(model->Expanders[0].Devices[47].DeviceBlockByte), 2u);

    // A ZEF-R takes only addresses up to 32: of the free 30, 40 and 41 only 30.
    auto fresh = test::emptyModel();
    // After the swap only expander 3 exists, so the CN's addresses play no part in this case.
    model.swap(fresh);
    addExpander(*model, 3, kAddress3);
    // With these three fills, slots 30, 40 and 41 are the only free ones.
    fill(3, 1, 29, 1);
    fill(3, 31, 39, 1);
    fill(3, 42, 47, 1);
    add(3, 14, 0, 3);
    EXPECT_EQ(deviceType(model->Expanders[3].Devices[30]), 14);
    EXPECT_FALSE(isDevicePresent(model->Expanders[3].Devices[40]));
    EXPECT_FALSE(isDevicePresent(model->Expanders[3].Devices[41]));
}

TEST_F(ChildDeviceEditorTest, CapacityRefusals) {
    // Compared as one exact string, including the CRLF break.
    const std::string units =
        "Maximum total quantity of actuating and control units achieved\r\nfor this expander (16 for "
        "TesmarSystem, 32 for other TMEK)!";
    // 16 units on the CN refuse a 17th; expander 3 takes it.
    fill(0, 1, 16, 6);
    // Both expanders hold 16 units of type 6, yet only the CN refuses a seventeenth.
    fill(3, 1, 16, 6);
    add(0, 9, 0, 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{units});
    EXPECT_EQ(messages.shown()[0].caption, "Expander maximum capacity");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    // The refusal comes before any property sheet, so sheetTarget keeps -1.
    EXPECT_EQ(ui.sheetTarget, -1);
    // Cleared so that the empty check below covers this add only.
    messages.clear();
    add(3, 9, 0, 1);
    EXPECT_TRUE(messages.texts().empty());
    // After the 16 units, 17 is expander 3's first free slot.
    EXPECT_EQ(deviceType(model->Expanders[3].Devices[17]), 9);

    // 46 detectors and a unit: a detector is refused at 47; 32 detectors: a detector at 32, a unit taken.
    auto full = test::emptyModel();
    model.swap(full);
    addExpander(*model, 3, kAddress3);
    fill(3, 1, 46, 1);
    fill(3, 47, 47, 4);
    // 46 detectors plus one unit already make 47, so the detector is refused.
    add(3, 1, 0, 1);
    EXPECT_EQ(messages.texts().back(), "Maximum quantity of wireless devices in cluster - 47");
    auto detectors = test::emptyModel();
    model.swap(detectors);
    addExpander(*model, 3, kAddress3);
    fill(3, 1, 32, 1);
    // Code 2 with subtype 1 counts as a detector, so it is refused once 32 detectors are present.
    add(3, 2, 1, 1);
    EXPECT_EQ(messages.texts().back(), "Maximum quantity of detectors in cluster - 32");
    messages.clear();
    // A keyfob still goes to slot 33: the limit of 32 counts detectors only.
    add(3, 4, 0, 1);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(deviceType(model->Expanders[3].Devices[33]), 4);
}

TEST_F(ChildDeviceEditorTest, DefaultsOfANewDeviceAndWhatSlotZeroCarries) {
    // Slot 0 of the CN is filled in its word, block and comment, so the checks below show none of
    // it reaches slot 1.
    model->DeviceWords[0][0] = 0xFFFF;
    model->DeviceBlocks[0][0][5] = 0x77;
    setComment(*model, 0, 0, "CN");
    // One keyfob goes to slot 1, the first free slot.
    add(0, 4, 0, 1);
    // The keyfob's control period sits one above the system's radio setting; it supervises "off".
    EXPECT_EQ(ui.sheetTarget, 0);
    EXPECT_EQ(ui.sheetRecord.RadioSettings[0], 0xFC);
    EXPECT_EQ(DeviceWordBits::SupervisionPeriod::get(ui.sheetRecord.DeviceWord), 3u);
    EXPECT_FALSE(DeviceWordBits::Supervision::test(ui.sheetRecord.DeviceWord));
    EXPECT_EQ(ui.sheetBlock.Bytes[2], 0x70);
    // Slot 0's device word takes the type of the device just added.
    EXPECT_EQ(DeviceWordBits::Type::get(model->Expanders[0].Devices[0].DeviceWord), 4u);
    const ChildDeviceRecord& keyfob = model->Expanders[0].Devices[1];
    // A newly placed device is marked both for radio registration and as not programmed.
    EXPECT_TRUE(DeviceWordBits::RadioPending::test(keyfob.DeviceWord));
    EXPECT_TRUE(DeviceWordBits::NotProgrammed::test(keyfob.DeviceWord));
    EXPECT_EQ(model->Comments[0][1][0], '\0');
    EXPECT_EQ(model->DeviceWords[0][1], 0u);
    EXPECT_EQ(model->DeviceBlocks[0][1][5], 0);
    // The block prepared for the sheet ends up in the expander's ext block 0.
    EXPECT_EQ(model->Expanders[0].ExtBlocks[0].Bytes[2], 0x70);
    EXPECT_FALSE(isSaved(*model));

    // A call point on expander 3 gets other radio defaults and DeviceOptions 3.
    add(3, 5, 0, 1);
    EXPECT_EQ(ui.sheetRecord.RadioSettings[0], 0x37);
    EXPECT_EQ(ui.sheetRecord.DeviceOptions, 3);

    // Not confirmed: nothing is placed.
    ui.confirm = false;
    // With the sheet not confirmed, expander 3 keeps only the call point in slot 1.
    add(3, 1, 0, 1);
    EXPECT_EQ(presentSlots(3), std::vector<int>{1});
}

TEST_F(ChildDeviceEditorTest, GlobalKeyfobGoesToEveryExpanderAndOnlyTheCnRegistersIt) {
    // Or-ing kGlobalCatalogueCode into the code picks the global variant of the keyfob.
    add(0, 4 | kGlobalCatalogueCode, 0, 1);
    for (int x = 0; x < kExpanderCount; ++x) {
        // Every expander gets its copy in slot 48, marked global, and only the CN's copy waits for
        // radio registration.
        const ChildDeviceRecord& d = model->Expanders[x].Devices[48];
        EXPECT_TRUE(isDevicePresent(d)) << x;
        EXPECT_EQ(d.DeviceOptions & kDeviceOptionGlobal, kDeviceOptionGlobal) << x;
        EXPECT_EQ(DeviceWordBits::RadioPending::test(d.DeviceWord), x == 0) << x;
    }
    EXPECT_EQ(model->Expanders[0].ExtBlocks[0].Bytes[4], 0xFF);
    // Global kinds are offered on the CN only.
    std::size_t cnControl = ui.offered[2].entries.size();
    add(3, 1, 0, 1);
    EXPECT_LT(ui.offered[2].entries.size(), cnControl);
}

TEST_F(ChildDeviceEditorTest, DeletingAsksAndResets) {
    // Builds the list row data the editor reads to find the expander and slot to delete.
    const auto row = [](int e, int s) {
        return ListItemDataBits::Expander::set(0, static_cast<std::uint32_t>(e)) |
               ListItemDataBits::Slot::set(0, static_cast<std::uint32_t>(s));
    };
    // A global output module of the CN goes from every expander with its comments.
    for (int x = 0; x < kExpanderCount; ++x) {
        // One global output module of type 6 in slot 50 of every expander, each with a comment.
        addDevice(*model, x, 50, 6).DeviceOptions = kDeviceOptionGlobal;
        setComment(*model, x, 50, "out");
    }
    // Answers are used in order: Yes confirms removing the information, No declines deleting from
    // the expander, so RunDeviceRemoval is never called.
    messages.answer(MsgAnswer::Yes);
    messages.answer(MsgAnswer::No);  // not from the expander's memory
    ChildDeviceEditor(*model, messages, ui).DeleteChildDevice(row(0, 50));
    EXPECT_EQ(messages.texts()[0],
              "Are you sure you want to remove the information about\n 50 child device 0 of expander ?");
    EXPECT_EQ(messages.shown()[1].caption, "Request to delete from expander");
    EXPECT_TRUE(ui.removals.empty());
    for (int x = 0; x < kExpanderCount; ++x) {
        EXPECT_FALSE(isDevicePresent(model->Expanders[x].Devices[50])) << x;
        EXPECT_EQ(model->Comments[x][50][0], '\0') << x;
    }
    // Builds the word a deleted slot is reset to: its own address, with the radio-pending,
    // supervision and not-programmed fields set and supervision period 3.
    std::uint32_t fresh = 0;
    DeviceWordBits::Address::assign(fresh, 50);
    DeviceWordBits::RadioPending::assign(fresh, 1);
    DeviceWordBits::SupervisionPeriod::assign(fresh, 3);
    DeviceWordBits::Supervision::assign(fresh, 1);
    DeviceWordBits::NotProgrammed::assign(fresh, 1);
    EXPECT_EQ(model->Expanders[0].Devices[50].DeviceWord, fresh);

    // An actuating block's option bit 0 does not make it global: the same slot elsewhere stays.
    addDevice(*model, 0, 20, 14).DeviceOptions = 0x69;
    addDevice(*model, 3, 20, 1);
    messages.clear();
    messages.answer(MsgAnswer::Yes);
    messages.answer(MsgAnswer::Yes);
    // Both questions are answered Yes, so the removal runs; its returning false must leave the
    // device in place.
    ui.removalOk = false;
    ChildDeviceEditor(*model, messages, ui).DeleteChildDevice(row(0, 20));
    // 20 is expander 0, slot 20 in the packing RunDeviceRemoval uses.
    EXPECT_EQ(ui.removals, std::vector<int>{20});
    EXPECT_TRUE(isDevicePresent(model->Expanders[0].Devices[20]));  // the removal did not end with OK
    ui.removalOk = true;
    // New answers are queued, because the first attempt used both.
    messages.answer(MsgAnswer::Yes);
    messages.answer(MsgAnswer::Yes);
    ChildDeviceEditor(*model, messages, ui).DeleteChildDevice(row(0, 20));
    EXPECT_FALSE(isDevicePresent(model->Expanders[0].Devices[20]));
    // The device was not global, so expander 3's slot 20 is kept.
    EXPECT_TRUE(isDevicePresent(model->Expanders[3].Devices[20]));
}

}  // namespace
}  // namespace vessari
