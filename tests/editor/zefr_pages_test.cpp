// The actuating block's "General" and "Loops/outputs" tables: record and block bytes and a person's changes
// -> stored bytes; the two pages and the keys page own disjoint bits.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "editor/pages/zefr_pages.h"
#include "tests/editor/binder_checks.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// R0, R1, R2, `DeviceOptions`, `DeviceBlockByte`, then E0..E5.
using BlockBytes = std::array<std::uint8_t, 11>;

// Each table case builds a model with one actuating block, fills its record bytes and
// extension-block bytes E0..E5 from eleven bytes, binds the General or Loops/outputs page, then
// loads, applies the changes, stores and compares the eleven bytes. The same run checks that the
// device word and the block bytes past E5 come out unchanged. Further tests read loaded values,
// store over random bytes while allowing only each page's named bits, and compare the two pages'
// masks.
constexpr int kZefrNode = 2;
constexpr int kZefrSlot = 9;
constexpr int kZefrBlock = 4;

// One table row: a trace label, the page to bind, the bytes to load, the (control id, value) pairs
// set in that order, and the bytes expected after the store.
struct ZefrCase {
    const char* what;
    const PageSpec* page;
    BlockBytes before;
    std::vector<std::pair<int, int>> changes;
    BlockBytes after;
};

ChildDeviceRecord& blockDevice(SystemModel& m) {
    return m.Expanders[kZefrNode].Devices[kZefrSlot];
}
// The block is taken at the fixed index kZefrBlock, not through DeviceBlockByte, so a case may
// give that byte any value without moving the block it checks.
std::uint8_t* blockOf(SystemModel& m) {
    return m.Expanders[kZefrNode].ExtBlocks[kZefrBlock].Bytes;
}

BlockBytes zefrBytesOf(SystemModel& m) {
    const ChildDeviceRecord& d = blockDevice(m);
    const std::uint8_t* e = blockOf(m);
    return {d.RadioSettings[0],
            d.RadioSettings[1],
            d.RadioSettings[2],
            d.DeviceOptions,
            d.DeviceBlockByte,
            e[0],
            e[1],
            e[2],
            e[3],
            e[4],
            e[5]};
}

// Short braced tables such as {0x00, 0, 0, 0x01, 0} zero their missing elements, so General cases
// leave E0..E5 at 0. The partition field is set to 6, which the Loops/outputs page shows as SL1's
// partition 7.
std::unique_ptr<SystemModel> blockModel(const BlockBytes& b) {
    auto m = test::emptyModel();
    test::addExpander(*m, kZefrNode, 0x200);
    ChildDeviceRecord& d = test::addDevice(*m, kZefrNode, kZefrSlot, 14);
    DeviceWordBits::Partition::assign(d.DeviceWord, 6);
    for (int k = 0; k < 3; ++k) d.RadioSettings[k] = b[static_cast<std::size_t>(k)];
    d.DeviceOptions = b[3];
    d.DeviceBlockByte = b[4];
    for (std::size_t i = 0; i < 6; ++i) blockOf(*m)[i] = b[5 + i];
    // Bytes past E5 get the distinct pattern 0xA0 + i, so any write there by a store shows in the
    // final memcmp of runZefrCases.
    for (std::size_t i = 6; i < sizeof(DeviceExtBlock); ++i)
        blockOf(*m)[i] = static_cast<std::uint8_t>(0xA0 + i);
    return m;
}

PageContext contextOf(SystemModel& m, test::ScriptedMessages& messages) {
    return {.model = &m, .node = kZefrNode, .item = kZefrSlot, .block = blockOf(m), .messages = &messages};
}

// load comes before userSet so controls a case leaves alone hold the stored bits; store then
// writes every bound control, which is why a case with no changes can still alter bytes.
void runZefrCases(const std::vector<ZefrCase>& cases) {
    for (const ZefrCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = blockModel(c.before);
        const std::uint32_t word = blockDevice(*m).DeviceWord;
        const DeviceExtBlock blockBefore = m->Expanders[kZefrNode].ExtBlocks[kZefrBlock];
        test::ScriptedMessages messages;
        PageBinder page(*c.page, contextOf(*m, messages));
        page.load();
        for (const auto& [id, value] : c.changes) EXPECT_TRUE(page.userSet(id, value)) << id;
        page.store();
        EXPECT_EQ(zefrBytesOf(*m), c.after);
        EXPECT_EQ(blockDevice(*m).DeviceWord, word);
        EXPECT_EQ(std::memcmp(blockOf(*m) + 6, blockBefore.Bytes + 6, sizeof(DeviceExtBlock) - 6), 0);
    }
}

// Traced: "a stored own SL" clears DeviceOptions bit 0 without any change (0x81 becomes 0x80);
// setting 1016 and 1017 to 1 clears R1's 0xC0 and value 0 sets it, while 1013 set to 1 gives 0x10.
TEST(ZefRPages, GeneralStoresItsBits) {
    runZefrCases({
        {"own SL resets the range",
         &kZefRCommonPage,
         {0x00, 0, 0, 0x01, 0},
         {{kZefROwnLoopId, 0}},
         {0x01, 0, 0, 0x00, 0}},
        {"a stored own SL with the upper range stores the lower",
         &kZefRCommonPage,
         {0x01, 0, 0, 0x81, 0},
         {},
         {0x01, 0, 0, 0x80, 0}},
        {"partitions 9 to 16 and LA",
         &kZefRCommonPage,
         {0x01, 0, 0, 0x00, 0},
         {{kZefROwnLoopId, 1}, {kZefRRangeId, 1}, {kZefRHzqId, 1}},
         {0x02, 0, 0, 0x01, 0}},
        {"supplies controlled, wall tamper off",
         &kZefRCommonPage,
         {0, 0xC0, 0, 0, 0},
         {{1016, 1}, {1017, 1}, {1013, 1}},
         {0, 0x10, 0, 0, 0}},
        {"supplies not controlled",
         &kZefRCommonPage,
         {0, 0x00, 0, 0, 0},
         {{1016, 0}, {1017, 0}},
         {0, 0xC0, 0, 0, 0}},
    });
}

// Loop kinds sit two bits per loop in E5, SL1 lowest: "SL1 off, SL3 panic, SL4 fire" gives 0x64,
// that is SL4 01, SL3 10, SL2 01 kept, SL1 00. Off bits are R0 bit 6 for SL1, R0 bit 7 for SL2 and
// R1 bits 0 and 1 for SL3 and SL4. Partition buttons 0 to 15 map onto E0 bit 0 to E1 bit 7, as
// 0x01/0x80 becoming 0x00/0x02 shows.
TEST(ZefRPages, LoopsAndOutputStoreTheirBits) {
    runZefrCases({
        {"kind 3 shows Secure and stores 0",
         &kZefRInOutPage,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03},
         {},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00}},
        {"fire with reset on SL2",
         &kZefRInOutPage,
         {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00},
         {{kZefRLoopTypeId + 1, kLoopFireReset}},
         {0x00, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0x04}},
        {"SL1 off, SL3 panic, SL4 fire",
         &kZefRInOutPage,
         {0, 0, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0x55},
         {{kZefRLoopTypeId, kLoopOff}, {kZefRLoopTypeId + 2, kLoopPanic}, {kZefRLoopTypeId + 3, kLoopFire}},
         {0x40, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0x64}},
        {"SL3 and SL4 off",
         &kZefRInOutPage,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{kZefRLoopTypeId + 2, kLoopOff}, {kZefRLoopTypeId + 3, kLoopOff}},
         {0, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"only faults",
         &kZefRInOutPage,
         {0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0},
         {{kZefRFaultsId, 1}},
         {0, 0, 0, 0x91, 0, 0, 0, 0, 0, 0, 0}},
        {"alarms alone clear bit 7",
         &kZefRInOutPage,
         {0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0},
         {{kZefRAlarmsId, 1}},
         {0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0}},
        {"all six events",
         &kZefRInOutPage,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{1013, 1}, {1018, 1}, {1019, 1}, {1020, 1}, {1021, 1}, {1022, 1}},
         {0, 0, 0, 0xFE, 0, 0, 0, 0, 0, 0, 0}},
        {"1 min",
         &kZefRInOutPage,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{kZefRTimeLimitId, 4}},
         {0, 0x20, 0x30, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"No keeps R2 bits 4-5",
         &kZefRInOutPage,
         {0, 0x20, 0x10, 0, 0, 0, 0, 0, 0, 0, 0},
         {{kZefRTimeLimitId, 0}},
         {0, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"partitions, delay, actuation, group",
         &kZefRInOutPage,
         {0, 0, 0, 0, 0x04, 0, 0, 0xEE, 0x08, 0, 0},
         {{kZefRSl2Id, 16},
          {kZefRSl2Id + 1, 2},
          {kZefRSl2Id + 2, 5},
          {kZefRDelayId, 7},
          {kZefRActuationId, 3},
          {1030, 7}},
         {0, 0x0C, 0, 0, 0xE4, 0, 0, 0xEE, 0xFF, 0x41, 0}},
        {"partition buttons toggle their bits",
         &kZefRInOutPage,
         {0, 0, 0, 0, 0, 0x01, 0x80, 0, 0, 0, 0},
         {{kZefRPartitionButtonId, 0}, {kZefRPartitionButtonId + 9, 1}, {kZefRPartitionButtonId + 15, 0}},
         {0, 0, 0, 0, 0, 0x00, 0x02, 0, 0, 0, 0}},
    });
}

// From R0 0x41, R1 0x01, R2 0x02 and E5 0x97: SL1 reads off through R0 bit 6 despite kind 3, SL2
// is fire with reset from kind 1 and R2 bit 1, SL3 is off through R1 bit 0 and SL4 is panic from
// kind 2. Partitions show as the stored nibble plus one: E3's upper 0xA gives 11, E4's lower 0xC
// gives 13 and its upper 0x3 gives 4.
TEST(ZefRPages, LoadedState) {
    auto m = blockModel({0x41, 0x01, 0x02, 0, 0, 0, 0, 0, 0xA0, 0x3C, 0x97});
    test::ScriptedMessages messages;
    PageBinder loops(kZefRInOutPage, contextOf(*m, messages));
    loops.load();
    EXPECT_EQ(loops.value(kZefRLoopTypeId), kLoopOff);
    EXPECT_EQ(ZefRLoopType(ChildDeviceRecord{}, 0xC0, 3), kLoopSecure);  // kind 3
    EXPECT_EQ(loops.value(kZefRLoopTypeId + 1), kLoopFireReset);
    EXPECT_EQ(loops.value(kZefRLoopTypeId + 2), kLoopOff);
    EXPECT_EQ(loops.value(kZefRLoopTypeId + 3), kLoopPanic);
    EXPECT_EQ(loops.value(kZefRSl1Id), 7);
    EXPECT_FALSE(loops.isEnabled(kZefRSl1Id));
    EXPECT_EQ(loops.value(kZefRSl2Id), 11);
    EXPECT_EQ(loops.value(kZefRSl2Id + 1), 13);
    EXPECT_EQ(loops.value(kZefRSl2Id + 2), 4);

    PageBinder general(kZefRCommonPage, contextOf(*m, messages));
    general.load();
    // The range control's enabled state follows the own-loop choice and is recomputed on userSet,
    // not only at load.
    EXPECT_FALSE(general.isEnabled(kZefRRangeId));
    general.userSet(kZefROwnLoopId, 1);
    EXPECT_TRUE(general.isEnabled(kZefRRangeId));
}

// The bits the Loops/outputs page's store rule writes besides its table's rows: the loops' off bits, the
// time limitation, `DeviceOptions` bit 7 and the loop kinds in byte 5 of the device's block (any block of the
// expander, as the block index is random here).
void addLoopRuleBits(std::vector<std::uint8_t>& mask, const SystemModel& m) {
    const auto* base = reinterpret_cast<const std::uint8_t*>(&m);
    const auto offset = [&](const void* at) {
        return static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - base);
    };
    const ChildDeviceRecord& d = m.Expanders[kZefrNode].Devices[kZefrSlot];
    mask[offset(&d.RadioSettings[0])] |= 0xC0;
    mask[offset(&d.RadioSettings[1])] |= 0x23;
    mask[offset(&d.RadioSettings[2])] |= 0x3F;
    mask[offset(&d.DeviceOptions)] |= 0x80;
    // The whole byte 5 of every block of the expander is allowed, since over random bytes
    // DeviceBlockByte may point the device at any of them.
    for (const DeviceExtBlock& block : m.Expanders[kZefrNode].ExtBlocks) mask[offset(&block.Bytes[5])] = 0xFF;
}

// shape only serves to compute mask offsets, which depend on the model's layout and not its
// contents; the context names node and slot only. The Loops/outputs check also allows the
// store-rule bits through `rule`.
TEST(ZefRPages, StoreOnlyTheirBitsOverRandomBytes) {
    auto shape = test::emptyModel();
    const PageContext context{.node = kZefrNode, .item = kZefrSlot};
    const auto rule = [&](std::vector<std::uint8_t>& mask) { addLoopRuleBits(mask, *shape); };
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        test::expectStoresOnlyNamedBits(kZefRCommonPage, context, seed);
        test::expectStoresOnlyNamedBits(kZefRInOutPage, context, seed, rule);
    }
}

TEST(ZefRPages, PagesOwnDisjointBitsAndLeaveTheKeysBytes) {
    auto m = blockModel({});
    test::ScriptedMessages messages;
    const PageContext context = contextOf(*m, messages);
    const auto general = test::namedBits(kZefRCommonPage, context);
    auto loops = test::namedBits(kZefRInOutPage, context);
    addLoopRuleBits(loops, *m);
    // A bit present in both masks would be written by both pages, so storing one page after the
    // other would overwrite the first page's choice.
    for (std::size_t i = 0; i < general.size(); ++i) EXPECT_EQ(general[i] & loops[i], 0) << i;
    const auto block = static_cast<std::size_t>(blockOf(*m) - reinterpret_cast<std::uint8_t*>(m.get()));
    for (std::size_t i = 6; i < sizeof(DeviceExtBlock); ++i) EXPECT_EQ(loops[block + i], 0) << i;
}

}  // namespace
}  // namespace vessari
