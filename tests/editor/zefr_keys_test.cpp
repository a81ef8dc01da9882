// The actuating block's keys page without widgets: the key set, its commands and questions, the requests to
// the key operations (answered here by a stand-in; the engine's own tests run them against a simulated
// block), what reaches the model at once and what only on OK; and the group action rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/programming/program_operation.h"
#include "editor/zefr_group_actions.h"
#include "editor/zefr_keys.h"
#include "platform/code_page.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// The fixture's node and address also show up in the engine captions, as "ZEF-R 5 Ostra 3".
constexpr int kKeysNode = 3;
constexpr int kKeysAddress = 5;
constexpr int kKeysBlock = 7;

// One call to RunKeyRequest as the page made it, with the item as it was passed in.
struct Request {
    int operation;
    int item;
    std::uint32_t keyGroups;
    std::string caption;
};

// Answers the key dialog and the engine's requests as a test sets them; records what was asked.
class StandInUi final : public ZefRKeysUi {
public:
    // Each call records the key shown and whether its number was editable, then hands back the
    // next queued edit; an empty queue answers std::nullopt, as a dialog closed without OK.
    std::optional<TouchMemoryKey> EditKey(const TouchMemoryKey& key, bool numberEditable) override {
        opened.push_back(key);
        editable.push_back(numberEditable);
        if (edits.empty()) return std::nullopt;
        auto next = edits.front();
        edits.pop_front();
        return next;
    }
    // The front of results decides success and an empty queue fails; only a successful
    // PROG_OP_TM_COMMAND writes heldMask back through item, as the mask of keys the block reports
    // holding.
    bool RunKeyRequest(int operation, int& item, std::uint32_t keyGroups,
                       const std::string& caption) override {
        requests.push_back({operation, item, keyGroups, caption});
        const bool ok = !results.empty() && results.front();
        if (!results.empty()) results.pop_front();
        if (ok && operation == PROG_OP_TM_COMMAND) item = heldMask;
        return ok;
    }

    std::deque<std::optional<TouchMemoryKey>> edits;
    std::deque<bool> results;
    int heldMask = 0;
    std::vector<TouchMemoryKey> opened;
    std::vector<bool> editable;
    std::vector<Request> requests;
};

class ZefRKeysTest : public ::testing::Test {
protected:
    // The device record points at block 7 of node 3, and the model starts saved so each test can
    // see whether an operation unmarks it.
    ZefRKeysTest() {
        test::addExpander(*m, kKeysNode, 0x300);
        test::addDevice(*m, kKeysNode, kKeysAddress, 14);
        m->Expanders[kKeysNode].Devices[kKeysAddress].DeviceBlockByte = kKeysBlock;
        setSaved(*m, true);
    }

    DeviceExtBlock& block() { return m->Expanders[kKeysNode].ExtBlocks[kKeysBlock]; }
    ChildDeviceRecord& record() { return m->Expanders[kKeysNode].Devices[kKeysAddress]; }
    // Key k's name is the k-th 16-byte field of the device's name area.
    void setName(int k, const char* name) {
        setFieldText(m->DeviceBlocks[kKeysNode][kKeysAddress] + 16 * k, 16, name);
    }
    std::string nameIn(int k) {
        return std::string(fieldText(m->DeviceBlocks[kKeysNode][kKeysAddress] + 16 * k, 16));
    }
    // Registered keys in E30-E31, further known ones in `DeviceWords`, group bits in E26-E29.
    void keys(std::uint16_t registered, std::uint16_t knownOnly, std::uint32_t groups = 0) {
        // The registered mask goes in low byte first; each key has two group bits, key 3 in bits
        // 4-5, and the rows show that value plus one.
        block().Bytes[30] = static_cast<std::uint8_t>(registered);
        block().Bytes[31] = static_cast<std::uint8_t>(registered >> 8);
        m->DeviceWords[kKeysNode][kKeysAddress] = knownOnly;
        std::memcpy(block().Bytes + 26, &groups, 4);
    }
    // The page is built on first use, so keys() and setName() called before that are what it
    // loads; resetting keysPage makes the next call load the model again.
    ZefRKeys& page() {
        if (!keysPage)
            keysPage =
                std::make_unique<ZefRKeys>(*m, kKeysNode, kKeysAddress, record(), block(), messages, ui);
        return *keysPage;
    }
    std::vector<std::vector<std::string>> rows() {
        std::vector<std::vector<std::string>> out;
        for (const auto& row : page().keyRows()) out.emplace_back(row.texts.begin(), row.texts.end());
        return out;
    }

    std::unique_ptr<SystemModel> m = test::emptyModel();
    test::ScriptedMessages messages;
    StandInUi ui;
    std::unique_ptr<ZefRKeys> keysPage;
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(ZefRKeysTest, KnownKeysAreRegisteredOrInTheDeviceWord) {
    // Known keys are registered or known-only: 0x0001 | 0x0104 = 0x0105, keys 1, 3 and 9. Key 3's
    // bits 4-5 hold 3 and key 9's bits 16-17 hold 2, shown as groups 4 and 3; key 1 has none and
    // shows 1.
    keys(0x0001, 0x0104, 0x00020030);  // key 3 group 4, key 9 group 3
    setName(2, "Ann");
    EXPECT_EQ(rows(), (Rows{{"1", "1", "", "+"}, {"3", "4", "Ann", "-"}, {"9", "3", "", "-"}}));
    EXPECT_EQ(page().known(), 0x0105);
}

TEST_F(ZefRKeysTest, AddTakesTheFirstFreeKeyAndWritesItsNameAtOnce) {
    // Keys 1 and 2 are known, so the first free one is index 2, key 3, and addKey returns that
    // index.
    keys(0x0001, 0x0002);
    setName(2, "stale");
    ui.edits.push_back(TouchMemoryKey{3, 2, "Bob"});
    EXPECT_EQ(page().addKey(), 2);
    EXPECT_EQ(ui.opened.at(0).number, 3);
    EXPECT_EQ(ui.opened.at(0).name, "");  // a new key starts cleared
    EXPECT_TRUE(ui.editable.at(0));
    EXPECT_EQ(nameIn(2), "Bob");
    EXPECT_EQ(page().groupOf(2), 2);
    EXPECT_EQ(m->DeviceWords[kKeysNode][kKeysAddress], 0x0002u);  // the known mask waits for OK
    // The edit's group 2 goes to bits 4-5 of the copy, hence 0x20 in byte 26; storeOnOk also
    // writes every known key, registered ones included, into the device word: 0x0001 | 0x0002 |
    // 0x0004 = 0x0007.
    page().storeOnOk();
    EXPECT_EQ(m->DeviceWords[kKeysNode][kKeysAddress], 0x0007u);
    EXPECT_EQ(page().copy().Bytes[26], 0x20);
    EXPECT_EQ(block().Bytes[26], 0x00);  // the copy goes into the block with the sheet's OK
}

TEST_F(ZefRKeysTest, SixteenKnownKeysLeaveNoRoom) {
    // 0x00FF | 0xFF00 makes all 16 keys known, so addKey stops with the message before any dialog
    // opens.
    keys(0x00FF, 0xFF00);
    EXPECT_FALSE(page().addKey());
    EXPECT_TRUE(ui.opened.empty());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Maximum quantity of TouchMemory keys in ZEF-R - 16 !");
    EXPECT_EQ(messages.shown()[0].caption, "Maximum capacity");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Information);
}

TEST_F(ZefRKeysTest, RenumberingAnUnregisteredKeyMovesIt) {
    // Key 3 is unregistered with group bits 2; renumbered to 5 it keeps its name and group and
    // moves to index 4, leaving index 2 with no group.
    keys(0, 0x0004, 0x00000020);  // key 3, group 3
    setName(2, "Cid");
    ui.edits.push_back(TouchMemoryKey{5, 2, "Cid"});
    EXPECT_EQ(page().editKey(2), 4);
    EXPECT_EQ(rows(), (Rows{{"5", "3", "Cid", "-"}}));
    EXPECT_EQ(page().groupOf(2), 0);
}

TEST_F(ZefRKeysTest, RenumberingOntoARegisteredKeyIsRefusedAndTheDialogReopens) {
    // Key 5 is registered and key 3 known with group bits 1. The second queued edit, std::nullopt,
    // closes the reopened dialog, which shows key 3's stored values rather than the refused edit.
    keys(0x0010, 0x0004, 0x00000010);
    setName(2, "Dan");
    ui.edits.push_back(TouchMemoryKey{5, 3, "Eve"});
    ui.edits.push_back(std::nullopt);
    EXPECT_FALSE(page().editKey(2));
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Key 5 is already programmed into device!\nRemove it before."});
    ASSERT_EQ(ui.opened.size(), 2u);
    EXPECT_EQ(ui.opened[1].number, 3);
    EXPECT_EQ(ui.opened[1].group, 1);
    EXPECT_EQ(ui.opened[1].name, "Dan");
    EXPECT_EQ(rows(), (Rows{{"3", "2", "Dan", "-"}, {"5", "1", "", "+"}}));
}

TEST_F(ZefRKeysTest, ARegisteredKeysNumberCannotChange) {
    // A registered key opens with its number locked; the name from the edit is still written at
    // once.
    keys(0x0001, 0);
    ui.edits.push_back(TouchMemoryKey{1, 3, "Flo"});
    EXPECT_EQ(page().editKey(0), 0);
    EXPECT_FALSE(ui.editable.at(0));
    EXPECT_EQ(nameIn(0), "Flo");
}

TEST_F(ZefRKeysTest, RemovingAnUnregisteredKeyAsksAndClearsIt) {
    // Group bits 0xF0 give keys 2 and 3 the value 3. An unregistered key needs no request to the
    // block: after Yes only key 3 remains, showing group 4.
    keys(0, 0x0006, 0x000000F0);
    setName(1, "Gus");
    messages.answer(MsgAnswer::No);
    EXPECT_FALSE(page().removeKey(1));
    messages.answer(MsgAnswer::Yes);
    EXPECT_TRUE(page().removeKey(1));
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>(2, "are you sure you want to remove TM №2 (Gus) key?"));
    EXPECT_EQ(messages.shown()[0].caption, "Deletion confirmation");
    EXPECT_EQ(messages.shown()[0].defaultAnswer, MsgAnswer::No);
    EXPECT_TRUE(ui.requests.empty());
    EXPECT_EQ(rows(), (Rows{{"3", "4", "", "-"}}));
    EXPECT_EQ(nameIn(1), "");
    EXPECT_FALSE(isSaved(*m));
}

TEST_F(ZefRKeysTest, RemovingARegisteredKeyRemovesItFromTheBlockFirst) {
    // Two answers are queued because each removeKey call asks again. The failed request leaves
    // masks and saved state as they were; the successful one sends item 0xE3 for key 3, and the
    // key loses its registered and known bits, group and name.
    keys(0x0005, 0, 0x00000033);  // keys 1 and 3 registered, both group 4
    setName(2, "Hal");
    messages.answer(MsgAnswer::Yes);
    messages.answer(MsgAnswer::Yes);
    ui.results = {false, true};
    EXPECT_FALSE(page().removeKey(2));  // the operation failed: nothing changes
    EXPECT_EQ(page().registered(), 0x0005);
    EXPECT_TRUE(isSaved(*m));
    EXPECT_TRUE(page().removeKey(2));
    EXPECT_EQ(
        messages.texts()[0],
        "TM Key №3 (Hal) was added into ZEF-R memory.\r\nto carry out ''remove'' action ZEF-R and its parent "
        "Ostra must be turned onRemove TM key?");
    ASSERT_EQ(ui.requests.size(), 2u);
    EXPECT_EQ(ui.requests[1].operation, PROG_OP_TM_KEYS);
    EXPECT_EQ(ui.requests[1].item, 0xE3);
    EXPECT_EQ(ui.requests[1].caption, "Restration of TM in ZEF-R 5 Ostra 3");
    EXPECT_EQ(page().registered(), 0x0001);
    EXPECT_EQ(page().known(), 0x0001);
    EXPECT_EQ(page().groupOf(2), 0);
    EXPECT_EQ(nameIn(2), "");
    EXPECT_FALSE(isSaved(*m));
}

TEST_F(ZefRKeysTest, RemovingAllKeys) {
    // Without registered keys removeAll only asks and clears; once keys 2 and 16 are registered it
    // sends a single request with item 0xE0, then zeroes both masks and key 16's group bits 30-31.
    keys(0, 0x0003);
    messages.answer(MsgAnswer::Yes);
    EXPECT_TRUE(page().removeAll());
    EXPECT_TRUE(ui.requests.empty());
    EXPECT_TRUE(rows().empty());

    keysPage.reset();
    keys(0x8002, 0x0001, 0xC0000000);
    messages.clear();
    messages.answer(MsgAnswer::Yes);
    ui.results = {true};
    EXPECT_TRUE(page().removeAll());
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{
                  "TM keys were added into ZEF-R memory.\r\nTo carry out ''remove'' action ZEF-R "
                  "and its parent Ostra must be turned on.\r\nRemove all TM keys from ZEF-R 5?"});
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].item, 0xE0);
    EXPECT_EQ(page().registered(), 0);
    EXPECT_EQ(page().known(), 0);
    EXPECT_EQ(page().groupOf(15), 0);
}

TEST_F(ZefRKeysTest, RegisteringNeedsTheBlockStoredInItsExpander) {
    keys(0, 0x0004);
    // With the record's Stored bit cleared, registerKey and readKeys each refuse before any
    // request and show the same error.
    DeviceWordBits::Stored::assign(record().DeviceWord, 0);
    EXPECT_FALSE(page().registerKey(2));
    EXPECT_FALSE(page().readKeys());
    EXPECT_TRUE(ui.requests.empty());
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>(2,
                                       "Device ZEF-R 5 is not programmed in Ostra!\r\nProgram "
                                       "it into TesmarSystem!"));
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
}

TEST_F(ZefRKeysTest, ARegistrationThatSucceededMarksTheKey) {
    // The failed first attempt changes neither the mask nor the saved state. The successful one
    // sends 0xC3 for key 3 with the full group bits; after storeOnOk byte 30 holds only key 3's
    // bit, its group bits stay, and the device word keeps 0x0104 since key 3 is still known.
    keys(0, 0x0104, 0x00020020);  // key 3 group 3, key 9 group 3
    ui.results = {false, true};
    EXPECT_FALSE(page().registerKey(2));
    EXPECT_EQ(page().registered(), 0);
    EXPECT_TRUE(isSaved(*m));
    EXPECT_TRUE(page().registerKey(2));
    EXPECT_EQ(ui.requests[1].item, 0xC3);
    EXPECT_EQ(ui.requests[1].keyGroups, 0x00020020u);
    EXPECT_EQ(rows()[0][3], "+");
    EXPECT_FALSE(isSaved(*m));
    page().storeOnOk();
    EXPECT_EQ(page().copy().Bytes[30], 0x04);
    EXPECT_EQ(page().copy().Bytes[26], 0x20);
    EXPECT_EQ(m->DeviceWords[kKeysNode][kKeysAddress], 0x0104u);
}

TEST_F(ZefRKeysTest, ReadingTheKeysKeepsOnlyThoseTheBlockHolds) {
    keys(0x0001, 0x0016, 0xFFFFFFFF);
    for (int k = 0; k < 5; ++k) setName(k, "x");
    ui.results = {true};
    ui.heldMask = 0x0003;
    EXPECT_TRUE(page().readKeys());
    EXPECT_EQ(ui.requests.at(0).operation, PROG_OP_TM_COMMAND);
    EXPECT_EQ(ui.requests.at(0).item, 0);
    EXPECT_EQ(ui.requests.at(0).caption, "Reading properties of ZEF-R 5 Ostra 3");
    EXPECT_EQ(rows(), (Rows{{"1", "4", "x", "+"}, {"2", "4", "x", "+"}}));
    EXPECT_EQ(nameIn(2), "");
    EXPECT_EQ(nameIn(4), "");
    page().storeOnOk();
    EXPECT_EQ(page().copy().Bytes[30], 0x03);
    EXPECT_EQ(page().copy().Bytes[26], 0x0F);
    EXPECT_EQ(page().copy().Bytes[27], 0x00);
    EXPECT_EQ(m->DeviceWords[kKeysNode][kKeysAddress], 0x0003u);

    setSaved(*m, true);
    ui.results = {true};
    EXPECT_FALSE(page().readKeys());  // the same keys: nothing to change
    EXPECT_TRUE(isSaved(*m));
}

// Bytes 6-8 hold two rows' action codes each, the even row in the low nibble, and row r's two
// parameters sit in bytes 10 + 2r and 11 + 2r; column 0 names the touch and column 1 the action.
TEST(ZefRGroupActions, RowsShowTheirActions) {
    DeviceExtBlock e{};
    e.Bytes[6] = 0x84;   // row 0 relay start, row 1 fire alarm
    e.Bytes[10] = 0x23;  // expander 2, relay index 3, as the stroke dialog codes it: "LA"
    e.Bytes[12] = 0x1A;  // partition 11
    e.Bytes[7] = 0xFD;   // row 2 groups of output modules, row 3 no action
    e.Bytes[14] = 0x05;
    e.Bytes[15] = 0x06;  // control 3: "Stop"
    e.Bytes[8] = 0x40;   // row 4 arming, row 5 relay start
    e.Bytes[18] = 0x81;
    e.Bytes[19] = 0x01;
    e.Bytes[20] = 0x25;  // relay 5: no name
    const ConstStrokeBlock b(e.Bytes);
    const auto row0 = GroupActionRowTexts(b, 0);
    EXPECT_EQ(row0[0], "1  *");
    EXPECT_EQ(row0[1], "Relay start");
    EXPECT_EQ(row0[18], "2");
    EXPECT_EQ(row0[19], "LA");
    const auto row1 = GroupActionRowTexts(b, 1);
    EXPECT_EQ(row1[0], "    **");
    EXPECT_EQ(row1[1], "Fire");
    EXPECT_EQ(row1[2 + 10], "+");
    const auto row2 = GroupActionRowTexts(b, 2);
    EXPECT_EQ(row2[1], "Stopgroup of output modules");
    EXPECT_EQ(row2[2], "+");
    EXPECT_EQ(row2[4], "+");
    EXPECT_EQ(row2[3], "");
    EXPECT_EQ(GroupActionRowTexts(b, 3)[1], "No");
    const auto row4 = GroupActionRowTexts(b, 4);
    EXPECT_EQ(row4[1], "Arming");
    EXPECT_EQ(row4[2], "+");
    EXPECT_EQ(row4[9], "+");
    EXPECT_EQ(row4[10], "+");
    EXPECT_EQ(GroupActionRowTexts(b, 5)[19], "");
    // Rows pair up per group: row 0 is group 1's single touch and row 7 group 4's double touch.
    EXPECT_EQ(GroupActionCaption(0), "TM of group 1 - single touch ('*')");
    EXPECT_EQ(GroupActionCaption(7), "TM of group 4 - double touch ('**')");
}

// Parameters go in low byte first and by nibble where two values share a byte: relay 4 on expander
// 3 codes as 0x34, and 0x8001 as 0x01 then 0x80.
TEST(ZefRGroupActions, DialogResultsAreCodedIntoTheirRow) {
    struct Case {
        const char* what;
        int row;
        Stroke chosen;
        std::uint8_t code;  // the row's byte of codes
        std::uint8_t p0;
        std::uint8_t p1;
    };
    const Case cases[] = {
        {"panic in partition 5", 0, {.code = 2, .value = 4}, 0xF2, 0x04, 0x00},
        {"relay stop on expander 3, SA", 1, {.code = 5, .relay = 4, .expander = 3}, 0x5F, 0x34, 0x00},
        {"groups 1 and 8 on", 0, {.code = 13, .value = 0x81, .controlType = 1}, 0xFD, 0x81, 0x02},
        {"disarming 1 and 16", 1, {.code = 1, .value = 0x8001}, 0x1F, 0x01, 0x80},
        {"no action", 0, {.code = 15, .value = 0xFFFF}, 0xFF, 0x00, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceExtBlock e{};
        // Starting from 0xFF everywhere shows that WriteGroupAction changes only its row's nibble
        // of byte 6 and its two parameter bytes, leaving the other nibble and byte 7 as they were.
        std::memset(e.Bytes, 0xFF, sizeof e.Bytes);
        WriteGroupAction(StrokeBlock(e.Bytes), c.row, c.chosen);
        EXPECT_EQ(e.Bytes[6], c.code);
        EXPECT_EQ(e.Bytes[10 + 2 * c.row], c.p0);
        EXPECT_EQ(e.Bytes[11 + 2 * c.row], c.p1);
        EXPECT_EQ(e.Bytes[7], 0xFF);
        Stroke opened = OpenGroupAction(ConstStrokeBlock(e.Bytes), c.row);
        // The chosen no-action stroke carries 0xFFFF while its parameters are written as zero, so
        // the value is set to match before the round trip is compared.
        if (c.chosen.code == 15) opened.value = 0xFFFF;
        EXPECT_EQ(opened, c.chosen);
    }
}

}  // namespace
}  // namespace vessari
