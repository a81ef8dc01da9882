// The triggering pages without widgets: the partition-mask and message lists with their tables, record and
// block bytes before and after a person's clicks, and the bits each page of a sheet leaves to the other.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/message_trigger_list.h"
#include "editor/pages/device_kind_pages.h"
#include "editor/pages/trigger_pages.h"
#include "editor/partition_mask_list.h"
#include "tests/editor/binder_checks.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

using TriggerBlock = std::array<std::uint8_t, 32>;
using List = MessageTriggerList::List;

// R0, R1, R2 and `DeviceOptions`.
using RecordBytes = std::array<std::uint8_t, 4>;

// Gives R0-R2 from RadioSettings, then DeviceOptions, in the order the cases write them.
RecordBytes bytesOf(const ChildDeviceRecord& d) {
    return {d.RadioSettings[0], d.RadioSettings[1], d.RadioSettings[2], d.DeviceOptions};
}
void setBytes(ChildDeviceRecord& d, const RecordBytes& bytes) {
    // Only these four bytes are written, so DeviceWord and the rest of the record stay as the test
    // set them.
    for (std::size_t k = 0; k < 3; ++k) d.RadioSettings[k] = bytes[k];
    d.DeviceOptions = bytes[3];
}
// blockOf and the bytesOf below convert between 32-byte arrays and DeviceExtBlock, so the cases
// can be written as plain arrays.
DeviceExtBlock blockOf(const TriggerBlock& bytes) {
    DeviceExtBlock block{};
    std::memcpy(block.Bytes, bytes.data(), bytes.size());
    return block;
}
TriggerBlock bytesOf(const DeviceExtBlock& block) {
    TriggerBlock bytes{};
    std::memcpy(bytes.data(), block.Bytes, bytes.size());
    return bytes;
}

// A partition-mask page: its table over the record and its list over the block, stored as the sheet does.
struct MaskCase {
    const char* what;
    // One of the three partition-mask tables, bound over the device's record.
    const PageSpec* table;
    // The expander whose slot 10 holds the device. Node 0 is the central one, whose list has a row
    // for each present expander.
    int node;
    RecordBytes record;
    TriggerBlock block;
    std::vector<std::pair<int, int>> changes;  // table controls
    std::vector<std::pair<int, int>> clicks;   // list cells (row, column); row -1: header of the column
    // R0-R2 and options after the table and then the list have stored.
    RecordBytes recordAfter;
    TriggerBlock blockAfter;
};

// A block that is zero except at the listed (offset, value) bytes.
TriggerBlock pairs(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    TriggerBlock block{};
    for (const auto& [at, value] : bytes) block[at] = value;
    return block;
}

// The first byte of every pair set to value, i.e. partitions 0-7 for all 16 expanders.
TriggerBlock everyEvenByte(std::uint8_t value) {
    TriggerBlock block{};
    for (std::size_t i = 0; i < block.size(); i += 2) block[i] = value;
    return block;
}

// Column c of the list is partition c - 1; column 0 is the expander and column 17 is the Ostra
// bit, bit 7 of DeviceOptions. On node 3 row 0 is pair 0, so column 10 sets bit 1 of byte 1 and
// header 16 sets its bit 7, giving 0x82.
TEST(PartitionMaskPages, StoreTheirBytes) {
    const MaskCase cases[] = {
        {"a sounder on expander 3 edits bytes 0-1 only",
         &kKobrelTriggerPage,
         3,
         {0, 0, 0, 0},
         pairs({{6, 0x5A}, {7, 0xA5}}),
         {},
         {{0, 1}, {0, 10}, {-1, 16}},
         {0, 0, 0, 0},
         pairs({{0, 0x01}, {1, 0x82}, {6, 0x5A}, {7, 0xA5}})},
        {"on the central node a header click on column 5 sets it for all 16 expanders",
         &kYtR2TriggerPage,
         0,
         {0, 0, 0, 0},
         pairs({{4, 0x10}}),
         {},
         {{-1, 5}},
         {0, 0, 0, 0},
         everyEvenByte(0x10)},
        {"a header click on a set column clears it everywhere",
         &kYtR2TriggerPage,
         0,
         {0, 0, 0, 0},
         everyEvenByte(0x11),
         {},
         {{-1, 1}},
         {0, 0, 0, 0},
         everyEvenByte(0x10)},
        {"expander column fills the row's pair, then empties it; Ostra toggles options bit 7",
         &kYtRTriggerPage,
         0,
         {0, 0, 0, 0x01},
         pairs({{4, 0x01}}),
         {},
         {{1, 0}, {0, 17}},
         {0, 0, 0, 0x81},
         pairs({{4, 0xFF}, {5, 0xFF}})},
        {"a full first byte empties the pair",
         &kYtRTriggerPage,
         0,
         {0, 0, 0, 0x80},
         pairs({{4, 0xFF}, {5, 0x0F}}),
         {},
         {{1, 0}, {1, 17}},
         {0, 0, 0, 0x00},
         TriggerBlock{}},
        {"a click on no row or cell changes nothing",
         &kYtRTriggerPage,
         0,
         {0, 0, 0, 0},
         TriggerBlock{},
         {},
         {{3, 3}, {-5, 3}, {0, 18}, {-1, 0}, {-1, 17}},
         {0, 0, 0, 0},
         TriggerBlock{}},
        {"\"1 min\" sets R1 bit 5 and R2 bits 4-5 to 3",
         &kYtR2TriggerPage,
         0,
         {0x0C, 0x00, 0x00, 0},
         TriggerBlock{},
         {{kTriggerTimeLimitId, 4}},
         {},
         {0x0C, 0x20, 0x30, 0},
         TriggerBlock{}},
        {"\"No\" clears R1 bit 5 and keeps R2 bits 4-5",
         &kKobrelTriggerPage,
         0,
         {0, 0xFF, 0x20, 0},
         TriggerBlock{},
         {{kTriggerTimeLimitId, 0}},
         {},
         {0, 0xDF, 0x20, 0},
         TriggerBlock{}},
        {"YT-R classes, delay and relay type",
         &kYtRTriggerPage,
         0,
         {0xFF, 0x00, 0xF8, 0x81},
         TriggerBlock{},
         {{1013, 1},
          {1014, 1},
          {1015, 1},
          {1016, 1},
          {1017, 1},
          {1018, 1},
          {kTriggerDelayId, 7},
          {kTriggerRelayTypeId, 2}},
         {},
         {0xFF, 0x08, 0xFF, 0xFF},
         TriggerBlock{}},
        {"classes cleared keep options bits 0 and 7",
         &kKobrelTriggerPage,
         0,
         {0, 0, 0, 0xFF},
         TriggerBlock{},
         {{1013, 0}, {1014, 0}, {1015, 0}, {1016, 0}, {1017, 0}, {1018, 0}},
         {},
         {0, 0, 0, 0x81},
         TriggerBlock{}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = test::emptyModel();
        // Expanders 0, 2 and 3 are present, so the central list has three rows, and row 1 is
        // expander 2 with block bytes 4-5.
        test::addExpander(*m, 0, 0);
        test::addExpander(*m, 2, 2);
        test::addExpander(*m, 3, 3);
        ChildDeviceRecord& d = test::addDevice(*m, c.node, 10, 11, 1);
        setBytes(d, c.record);
        // The device word is kept to show that neither page writes it.
        const std::uint32_t word = d.DeviceWord;
        DeviceExtBlock block = blockOf(c.block);
        PageBinder table(*c.table, {.model = m.get(), .node = c.node, .item = 10, .form = 1});
        table.load();
        // The list is built before the table's changes are made.
        PartitionMaskList list(*m, c.node, d, block);
        for (const auto& [id, value] : c.changes) EXPECT_TRUE(table.userSet(id, value)) << id;
        for (const auto& [row, column] : c.clicks) {
            if (row == -1) {
                list.clickHeader(column);
            } else {
                list.clickCell(row, column);
            }
        }
        table.store();
        // The list stores after the table. In the "1 min" and "No" cases the final R1 and R2 match
        // what the table set, which shows the list writes back no earlier copy of them.
        list.storeInto(d, block);
        EXPECT_EQ(bytesOf(d), c.recordAfter);
        EXPECT_EQ(bytesOf(block), c.blockAfter);
        EXPECT_EQ(d.DeviceWord, word);
    }
}

TEST(PartitionMaskPages, RowsAndCells) {
    auto m = test::emptyModel();
    test::addExpander(*m, 0, 0);
    // Block bytes 10-11 are pair 5: 0x04 is partition 2 (column 3) and 0x80 is partition 15
    // (column 16).
    test::addExpander(*m, 5, 5);
    ChildDeviceRecord& d = test::addDevice(*m, 0, 10, 6);
    d.DeviceOptions = 0x80;
    const DeviceExtBlock block = blockOf(pairs({{10, 0x04}, {11, 0x80}}));
    PartitionMaskList central(*m, 0, d, block);
    // Row 1 belongs to expander 5 and is labelled with its address.
    ASSERT_EQ(central.rowCount(), 2);
    EXPECT_EQ(central.cell(1, 0), "Ostra 5");
    EXPECT_EQ(central.cell(1, 3), "+");
    EXPECT_EQ(central.cell(1, 16), "+");
    EXPECT_EQ(central.cell(1, 4), " ");
    EXPECT_EQ(central.cell(0, 3), " ");
    // The Ostra column shows DeviceOptions bit 7, set to 0x80 above, on row 0 as well.
    EXPECT_EQ(central.cell(0, 17), "+");
    EXPECT_EQ(PartitionMaskList::ColumnTitles().front(), "Expander");
    EXPECT_EQ(PartitionMaskList::ColumnTitles().back(), "Ostra");

    PartitionMaskList elsewhere(*m, 5, d, block);
    // Away from the central node there is one row, and it reads pair 0, so pair 5's partitions do
    // not show.
    ASSERT_EQ(elsewhere.rowCount(), 1);
    EXPECT_EQ(elsewhere.cell(0, 0), "Ostra 5");
    EXPECT_EQ(elsewhere.cell(0, 3), " ");  // pair 0, not pair 5

    // The Kobrel table's items are Cyrillic texts, while the YT-R2 time-limit row starts with
    // "No".
    EXPECT_EQ(std::string(kKobrelTriggerPage.rows[6].items[0]), "Выкл");
    EXPECT_EQ(std::string(kKobrelTriggerPage.rows[7].items[4]), "1 мин");
    EXPECT_EQ(std::string(kYtR2TriggerPage.rows[7].items[0]), "No");
    // The YT-R2 table has no relay-type row, so find returns nullptr for that id, here with an
    // empty context.
    EXPECT_EQ(PageBinder(kYtR2TriggerPage, {}).find(kTriggerRelayTypeId), nullptr);
}

// A message page: its list over the record's time limitation and the block.
struct MessageCase {
    const char* what;
    // Passed to the list as its subtype: 0 and 1 are Calvine-like, 3 is Morrit, 4 names option 1
    // "Yes", and 6 offers only "-".
    int subtype;
    RecordBytes record;
    TriggerBlock block;
    // The person's choices on the list before it stores.
    std::function<void(MessageTriggerList&)> act;
    RecordBytes recordAfter;
    TriggerBlock blockAfter;
};

// The lists are built with 0x0005, which gives two global rows. Local rows are bytes 0-15 and
// global rows start at byte 16.
TEST(MessagePages, StoreTheirBytes) {
    const MessageCase cases[] = {
        {"Calvine \"2 times\"",
         0,
         {0, 0x20, 0x30, 0},
         TriggerBlock{},
         [](MessageTriggerList& l) { l.setTimeLimit(6); },
         {0, 0x00, 0x08, 0},
         TriggerBlock{}},
        {"\"1 hour\" clears the repeats and keeps R2 bits 4-5",
         1,
         {0, 0x20, 0x2C, 0},
         TriggerBlock{},
         [](MessageTriggerList& l) { l.setTimeLimit(0); },
         {0, 0x00, 0x20, 0},
         TriggerBlock{}},
        {"a Morrit repeat count no item shows is kept",
         3,
         {0, 0x00, 0x08, 0},
         TriggerBlock{},
         [](MessageTriggerList& l) {
             // For subtype 3, R2 bits 2-3 at 2 (0x08) match no item, so the limit reads kNoValue,
             // and storing index 5 leaves the record alone.
             EXPECT_EQ(l.timeLimit(), MessageTriggerList::kNoValue);
             l.setTimeLimit(5);  // not one of its items
         },
         {0, 0x00, 0x08, 0},
         TriggerBlock{}},
        {"\"-\" clears the delay",
         0,
         {0, 0, 0, 0},
         pairs({{3, 0x0E}}),
         [](MessageTriggerList& l) { l.choose(List::Local, 3, MessageTriggerList::kOptionColumn, 0); },
         {0, 0, 0, 0},
         TriggerBlock{}},
        {"a message and a delay chosen",
         2,
         {0, 0, 0, 0},
         TriggerBlock{},
         [](MessageTriggerList& l) {
             // The first delay choice is dropped because byte 7 has no option yet. After option 3
             // the delay 4 gives 0x13: delay 4 in bits 2-4, option 3 in bits 0-1.
             l.choose(List::Local, 7, MessageTriggerList::kDelayColumn, 4);  // no message yet: ignored
             l.choose(List::Local, 7, MessageTriggerList::kOptionColumn, 3);
             l.choose(List::Local, 7, MessageTriggerList::kDelayColumn, 4);
         },
         {0, 0, 0, 0},
         pairs({{7, 0x13}})},
        {"a Morrit option 2 reached by the header is saved as 3",
         3,
         {0, 0, 0, 0},
         pairs({{0, 0x01}, {20, 0x02}}),
         [](MessageTriggerList& l) { l.clickHeader(List::Local, MessageTriggerList::kOptionColumn); },
         {0, 0, 0, 0},
         [] {
             // The header steps leader byte 0 from option 1 to 2 in all 16 local bytes. The store
             // then raises every 2 to the Morrit 3, byte 20 included.
             TriggerBlock b{};
             for (std::size_t i = 0; i < 16; ++i) b[i] = 0x03;
             b[20] = 0x03;
             return b;
         }()},
        {"the global list leads by global partition 1, hidden rows too",
         0,
         {0, 0, 0, 0},
         pairs({{16, 0x05}, {17, 0x01}}),
         [](MessageTriggerList& l) { l.clickHeader(List::Global, MessageTriggerList::kDelayColumn); },
         {0, 0, 0, 0},
         [] {
             TriggerBlock b{};
             // Byte 16 (0x05: option 1, delay 1) leads. Delay 2 is written to it and to byte 17,
             // whose row the 0x0005 mask hides.
             b[16] = 0x09;
             b[17] = 0x09;
             return b;
         }()},
        {"a global row's byte",
         0,
         {0, 0, 0, 0},
         TriggerBlock{},
         [](MessageTriggerList& l) {
             // With 0x0005 the global rows are partitions 1 and 3. Row 1 is partition 3, stored at
             // byte 16 + 2.
             ASSERT_EQ(l.rowCount(List::Global), 2);
             EXPECT_EQ(l.cell(List::Global, 1, 0), "3");
             l.choose(List::Global, 1, MessageTriggerList::kOptionColumn, 2);
         },
         {0, 0, 0, 0},
         pairs({{18, 0x02}})},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A zeroed record, so only the case's bytes are set.
        ChildDeviceRecord d{};
        setBytes(d, c.record);
        DeviceExtBlock block = blockOf(c.block);
        MessageTriggerList list(c.subtype, d, block, 0x0005);
        c.act(list);
        list.storeInto(d, block);
        EXPECT_EQ(bytesOf(d), c.recordAfter);
        EXPECT_EQ(bytesOf(block), c.blockAfter);
    }
}

TEST(MessagePages, CellsAndChoicesBySubtype) {
    ChildDeviceRecord d{};
    // Byte 0 is option 2 with no delay, byte 1 is option 1 with delay 3, and byte 2 is option 3.
    const DeviceExtBlock block = blockOf(pairs({{0, 0x02}, {1, 0x0D}, {2, 0x03}}));
    MessageTriggerList vintor(4, d, block, 0);
    EXPECT_EQ(vintor.columnTitles()[1], "Announcing");
    // Subtype 4 names option 1 only, so option 2 shows empty and its choice has no selection.
    EXPECT_EQ(vintor.cell(List::Local, 0, 1), "");  // option 2 has no text here
    EXPECT_EQ(vintor.cell(List::Local, 1, 1), "Yes");
    EXPECT_EQ(vintor.cell(List::Local, 1, 2), "10 sec");
    EXPECT_EQ(vintor.cell(List::Local, 15, 2), "");  // no option, no delay
    EXPECT_EQ(vintor.choiceAt(List::Local, 0, 1)->selected, MessageTriggerList::kNoValue);
    EXPECT_EQ(vintor.choiceAt(List::Local, 0, 1)->items, (std::vector<std::string>{"-", "Yes"}));
    // A delay cell without an option has no choice, column 0 has none, and with mask 0 there is no
    // global row.
    EXPECT_FALSE(vintor.choiceAt(List::Local, 15, 2).has_value());
    EXPECT_FALSE(vintor.choiceAt(List::Local, 1, 0).has_value());
    EXPECT_FALSE(vintor.choiceAt(List::Global, 0, 1).has_value());  // no global row
    EXPECT_EQ(vintor.timeLimitItems(true).front(), "No");
    EXPECT_EQ(vintor.timeLimitItems(false).front(), "1 hour");
    EXPECT_EQ(vintor.timeLimitItems(false).size(), 5u);

    MessageTriggerList morrit(3, d, block, 0);
    // Morrit shows stored option 3 as its item 2, "Green", out of three items.
    EXPECT_EQ(morrit.cell(List::Local, 2, 1), "Green");
    EXPECT_EQ(morrit.choiceAt(List::Local, 2, 1)->selected, 2);
    EXPECT_EQ(morrit.choiceAt(List::Local, 2, 1)->items.size(), 3u);

    MessageTriggerList calvine(1, d, block, 0);
    EXPECT_EQ(calvine.columnTitles()[1], "Message number");
    // Calvine shows the option as a number and numbers its rows from 1, so row 4 reads "5".
    EXPECT_EQ(calvine.cell(List::Local, 0, 1), "2");
    EXPECT_EQ(calvine.timeLimitItems(true).size(), 8u);
    EXPECT_EQ(calvine.cell(List::Local, 4, 0), "5");

    MessageTriggerList none(6, d, block, 0);
    // Subtype 6 has no text for option 1 and offers only "-".
    EXPECT_EQ(none.cell(List::Local, 1, 1), "");
    EXPECT_EQ(none.choiceAt(List::Local, 1, 1)->items, std::vector<std::string>{"-"});
}

// Bits of the record's R0-R2 and options that the triggering page of the kind owns.
RecordBytes triggerBits(TriggerPageKind kind) {
    // In every mask R1 bit 5 and R2 bits 4-5 are the time limitation. The Message mask adds R2
    // bits 2-3 for repeats but leaves out options bit 7, which the partition-mask kinds own. YT-R
    // also owns R1 bits 2-3.
    switch (kind) {
        case TriggerPageKind::YtR:
            return {0, 0x2C, 0x37, 0xFE};
        case TriggerPageKind::Message:
            return {0, 0x20, 0x3C, 0x7E};
        default:
            return {0, 0x20, 0x37, 0xFE};
    }
}

// Any kind other than the three partition-mask ones gets the message table.
const PageSpec* triggerTable(TriggerPageKind kind) {
    switch (kind) {
        case TriggerPageKind::YtR:
            return &kYtRTriggerPage;
        case TriggerPageKind::YtR2:
            return &kYtR2TriggerPage;
        case TriggerPageKind::Kobrel:
            return &kKobrelTriggerPage;
        default:
            return &kMessageTriggerPage;
    }
}

// Every row of a table set to some value it can take.
void setRandomly(PageBinder& binder, std::mt19937& random) {
    // Tries up to 100 values in 0-299 for each row and sets the first one the row accepts; a row
    // that accepts none keeps its loaded value.
    for (const Binding& row : binder.pageSpec().rows) {
        for (int tries = 0; tries < 100; ++tries) {
            const int value = static_cast<int>(random() % 300);
            if (!PageBinder::acceptsValue(row, value)) continue;
            binder.set(row.id, value);
            break;
        }
    }
}

// The triggering page (table and list) stored over random bytes, after random choices.
void storeTriggerPage(TriggerPageKind kind, SystemModel& m, int node, int slot, int subtype,
                      DeviceExtBlock& block, std::mt19937& random) {
    ChildDeviceRecord& d = m.Expanders[node].Devices[slot];
    // The table uses the device's subtype as its form. It loads, is set at random and stores
    // before the list acts on the same record and the caller's block.
    PageBinder table(*triggerTable(kind), {.model = &m, .node = node, .item = slot, .form = subtype});
    table.load();
    setRandomly(table, random);
    table.store();
    if (kind == TriggerPageKind::Message) {
        // 0xFFFF shows every global row, so global row 3 exists for the delay choice.
        MessageTriggerList list(subtype, d, block, 0xFFFF);
        // A random index from 0 to 7, which some subtypes' item lists do not contain.
        list.setTimeLimit(static_cast<int>(random() % 8));
        list.clickHeader(List::Local, MessageTriggerList::kOptionColumn);
        list.choose(List::Global, 3, MessageTriggerList::kDelayColumn, 5);
        list.storeInto(d, block);
    } else {
        PartitionMaskList list(m, node, d, block);
        // Toggles Ostra on row 0, then a random partition column from 1 to 16 across all rows.
        list.clickCell(0, 17);
        list.clickHeader(static_cast<int>(random() % 16) + 1);
        list.storeInto(d, block);
    }
}

// For every sheet of types 6, 11 and 13: the triggering page's store over random bytes leaves every bit of
// the "General" table, and the General page's store every bit of the triggering page and the block.
TEST(TriggerPages, TheTwoPagesOfASheetStoreDisjointBits) {
    const std::array<std::array<int, 2>, 10> kinds{
        {{6, 0}, {11, 0}, {11, 5}, {11, 1}, {11, 3}, {11, 4}, {13, 0}, {13, 2}, {13, 3}, {13, 4}}};
    constexpr int node = 0;
    constexpr int slot = 30;
    for (const auto& [type, subtype] : kinds) {
        SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(subtype));
        const PageSpec* general = DeviceKindPage(type, subtype);
        const TriggerPageKind kind = DeviceTriggerPage(type, subtype);
        ASSERT_NE(general, nullptr);
        ASSERT_NE(kind, TriggerPageKind::None);
        for (unsigned seed = 1; seed <= 4; ++seed) {
            std::mt19937 random(seed);
            auto m = test::emptyModel();
            auto* bytes = reinterpret_cast<std::uint8_t*>(m.get());
            // Random bytes fill the whole model so that unnamed bits are nonzero and any stray
            // write shows. addExpander then makes node 0 present.
            for (std::size_t i = 0; i < sizeof(SystemModel); ++i)
                bytes[i] = static_cast<std::uint8_t>(random());
            test::addExpander(*m, node, 0);
            ChildDeviceRecord& d = m->Expanders[node].Devices[slot];
            const PageContext context{.model = m.get(), .node = node, .item = slot, .form = subtype};
            // For each model byte, the bits the General table names for this device, indexed by
            // absolute offset in the model.
            const auto namedByGeneral = test::namedBits(*general, context);
            const std::size_t record = static_cast<std::size_t>(reinterpret_cast<std::uint8_t*>(&d) - bytes);

            // The triggering page first: the General table's bits stay.
            const auto before = std::make_unique<SystemModel>(*m);
            // The list stores into a copy of block 3, so the model's own block 3 is untouched for
            // the check after the General store.
            DeviceExtBlock block = m->Expanders[node].ExtBlocks[3];
            storeTriggerPage(kind, *m, node, slot, subtype, block, random);
            const auto* old = reinterpret_cast<const std::uint8_t*>(before.get());
            // Only the General table's bits must stay here; other record bits may change.
            for (std::size_t i = record; i < record + sizeof d; ++i)
                EXPECT_EQ((bytes[i] ^ old[i]) & namedByGeneral[i], 0) << "record byte " << i - record;

            // Then the General page: the triggering page's bits and the block stay.
            const RecordBytes owned = triggerBits(kind);
            // Reads the record as the triggering page left it, to compare with the General store
            // under the owned masks.
            const RecordBytes triggered = bytesOf(d);
            const TriggerBlock blockBefore = bytesOf(m->Expanders[node].ExtBlocks[3]);
            PageBinder first(*general, context);
            first.load();
            setRandomly(first, random);
            first.store();
            const RecordBytes after = bytesOf(d);
            for (std::size_t k = 0; k < owned.size(); ++k)
                EXPECT_EQ((after[k] ^ triggered[k]) & owned[k], 0) << "byte " << k;
            // The General store leaves the triggering block exactly as it was.
            EXPECT_EQ(bytesOf(m->Expanders[node].ExtBlocks[3]), blockBefore);
            // And no bit the triggering page owns is one of the General table's.
            const std::size_t radio = record + offsetof(ChildDeviceRecord, RadioSettings);
            // The owned masks and the General table's named bits share no bit in R0-R2 or the
            // options byte.
            for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(namedByGeneral[radio + k] & owned[k], 0) << k;
            EXPECT_EQ(namedByGeneral[record + offsetof(ChildDeviceRecord, DeviceOptions)] & owned[3], 0);
        }
    }
}

TEST(TriggerPages, TablesStoreOnlyTheirBitsAndTheTimeLimitation) {
    // Expander 2, device 40, form 1. radio is the absolute offset of that device's R0 in the
    // model.
    const PageContext context{.node = 2, .item = 40, .form = 1};
    constexpr std::size_t radio = offsetof(SystemModel, Expanders) + 2 * sizeof(ExpanderRecord) +
                                  offsetof(ExpanderRecord, Devices) + 40 * sizeof(ChildDeviceRecord) +
                                  offsetof(ChildDeviceRecord, RadioSettings);
    // The time-limitation bits (R1 bit 5, R2 bits 4-5) are added to the allowed mask for the three
    // partition-mask tables, which write them.
    const auto timeLimit = [](std::vector<std::uint8_t>& mask) {
        mask[radio + 1] |= 0x20;
        mask[radio + 2] |= 0x30;
    };
    for (const PageSpec* table : {&kYtRTriggerPage, &kYtR2TriggerPage, &kKobrelTriggerPage}) {
        for (unsigned seed = 1; seed <= 3; ++seed)
            test::expectStoresOnlyNamedBits(*table, context, seed, timeLimit);
    }
    // The message table is checked with one seed and no added bits.
    test::expectStoresOnlyNamedBits(kMessageTriggerPage, context, 1);
}

TEST(TriggerPages, ByKind) {
    // Types 6, 11 and 13 have triggering pages. For type 11 the subtype picks YT-R2, Kobrel or
    // none, both type 13 subtypes shown give Message, and types 1 and 9 give none.
    EXPECT_EQ(DeviceTriggerPage(6, 2), TriggerPageKind::YtR);
    EXPECT_EQ(DeviceTriggerPage(11, 5), TriggerPageKind::YtR2);
    EXPECT_EQ(DeviceTriggerPage(11, 4), TriggerPageKind::Kobrel);
    EXPECT_EQ(DeviceTriggerPage(11, 2), TriggerPageKind::None);
    EXPECT_EQ(DeviceTriggerPage(13, 4), TriggerPageKind::Message);
    EXPECT_EQ(DeviceTriggerPage(13, 6), TriggerPageKind::Message);
    EXPECT_EQ(DeviceTriggerPage(1, 0), TriggerPageKind::None);
    EXPECT_EQ(DeviceTriggerPage(9, 0), TriggerPageKind::None);
}

}  // namespace
}  // namespace vessari
