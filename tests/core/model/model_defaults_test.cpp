// New-system defaults against the values the model's documentation gives, byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/model/access_code.h"
#include "core/model/model_defaults.h"
#include "core/files/program_settings.h"

namespace vessari {
namespace {

// memcpy avoids an unaligned read. The value comes back in host byte order.
std::uint32_t le32(const void* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

class NewSystem : public ::testing::Test {
protected:
    // The model is filled with 0xEE before NewSystemModel runs, so any byte it fails to write
    // shows up as 0xEE instead of a zero that might pass. The fixture's monitor is handed in so
    // that tests can check what NewSystemModel does to it.
    std::unique_ptr<SystemModel> make(std::uint32_t seed, std::uint32_t flags = kDefaultSettingsFlags) {
        auto m = std::make_unique<SystemModel>();
        std::memset(m.get(), 0xEE, sizeof *m);  // garbage must not survive
        CRandomSequence rnd(seed);
        NewSystemModel(*m, rnd, flags, monitor);
        return m;
    }
    // Gives a raw byte view so that fields can be checked at fixed offsets in the layout.
    static const std::uint8_t* bytes(const SystemModel& m) { return reinterpret_cast<const std::uint8_t*>(&m); }
    MonitorState monitor;
};

TEST_F(NewSystem, SystemWideFieldsAtTheirOffsets) {
    const auto m = make(7);
    const auto* b = bytes(*m);
    EXPECT_EQ(b[0], 0x30);
    const std::uint32_t flags = le32(b + 4);
    // The low two bits of the flags word at offset 4 are 2, and bits 2 to 6 hold a channel from 1
    // to 6.
    EXPECT_EQ(flags & 0x3u, 2u);
    const std::uint32_t channel = (flags >> 2) & 0x1F;
    EXPECT_GE(channel, 1u);
    EXPECT_LE(channel, 6u);
    EXPECT_EQ(flags & 0xFFFFFF80u, 0x30000u);  // bits 16 and 17 only, above the channel
    // These are the 64 bytes from offset 8 to 71.
    for (int i = 8; i < 72; ++i) ASSERT_EQ(b[i], 0xFF) << i;
    EXPECT_EQ(le32(b + 72), 0u);
    EXPECT_EQ(b[40676], 30);
    EXPECT_EQ(b[40677], 5);
    // Each of the 255 entries is read as two bytes, low byte first. The entry that follows at
    // 40678 + 510 then reads 1.
    for (int k = 0; k < 255; ++k) ASSERT_EQ(b[40678 + 2 * k] | b[40679 + 2 * k] << 8, 0xFFFF);
    EXPECT_EQ(b[40678 + 510], 1);
    EXPECT_EQ(b[40678 + 511], 0);
    // There are 16 groups: a 0xFFFF word each from 73974, and a count running from 1 to 16 from
    // 74006.
    for (int g = 0; g < 16; ++g) {
        EXPECT_EQ(b[73974 + 2 * g], 0xFF);
        EXPECT_EQ(b[73975 + 2 * g], 0xFF);
        EXPECT_EQ(b[74006 + g], g + 1);
    }
    EXPECT_EQ(b[74310] | b[74311], 0);  // option mask A
    EXPECT_EQ(b[74312] | b[74313], 0);  // option mask B ends 0 although every expander set its bit
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(b[74320 + i], 0x18);  // dynamic routing until New system decides
        // This is a 16 by 16 table from 74054 with every byte 120.
        for (int p = 0; p < 16; ++p) EXPECT_EQ(b[74054 + 16 * i + p], 120);
    }
}

TEST_F(NewSystem, ReservedAndUnusedAreasAreZero) {
    const auto m = make(11);
    const auto* b = bytes(*m);
    // Each pair is an offset and a length; for example, {96916, 262144} covers 256 KiB. Because
    // make prefills with 0xEE, any byte here that NewSystemModel leaves unwritten fails.
    const std::vector<std::pair<std::size_t, std::size_t>> zeroAreas = {
        {1, 3},          {78, 2},        {40208, 404},   {40612, 64},     {41190, 32768}, {73958, 16},
        {74022, 32},     {74314, 2},     {74316, 4},     {74336, 1024},   {75360, 16},    {75376, 32},
        {75408, 1408},   {76816, 4096},  {80912, 7680},  {88592, 64},     {88656, 64},    {88720, 1},
        {88721, 4096},   {92817, 3},     {92820, 4096},  {96916, 262144}, {359636, 4},    {359640, 512},
        {360152, 256},   {360408, 64},   {360472, 64},   {360536, 512},   {361048, 131072},
    };
    for (const auto& [offset, size] : zeroAreas) {
        for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(b[offset + i], 0) << "offset " << offset + i;
    }
}

TEST_F(NewSystem, ExpanderRecordDefaults) {
    const auto m = make(3);
    for (int i = 0; i < kExpanderCount; ++i) {
        SCOPED_TRACE(i);
        // Expander i's record starts at 80 + 2508 * i, so expander 1 begins at 2588.
        const auto* e = bytes(*m) + 80 + 2508 * i;
        EXPECT_EQ(le32(e + 0), 0u);
        // Both copies, at offsets 4 and 8, start with the bytes 0x47 and 0x25, followed by the two
        // fixed constants from access_code.h.
        const std::uint8_t code[4] = {0x47, 0x25, kAccessCodeFixed0, kAccessCodeFixed1};
        EXPECT_EQ(std::memcmp(e + 4, code, 4), 0);
        EXPECT_EQ(std::memcmp(e + 8, code, 4), 0);
        EXPECT_EQ(le32(e + 12), 0x4u);           // needs programming only
        EXPECT_EQ(le32(e + 16), 0u);             // slot 0 holds no device
        for (int j = 1; j < 64; ++j) {
            // Slot j holds 0x3C0100 with j in the low byte; for example, j = 9 gives 0x3C0109, the
            // value InitChildDeviceRecord is expected to write.
            ASSERT_EQ(le32(e + 16 + 16 * j), 0x3C0100u | static_cast<std::uint32_t>(j));
            for (int k = 4; k < 16; ++k) ASSERT_EQ(e[16 + 16 * j + k], 0);
        }
        for (int p = 0; p < 16; ++p) {
            // Flags 0xBAD8: bit 9 set (first global partition), bit 10 clear (no relay links).
            EXPECT_EQ(le32(e + 1040 + 8 * p), (1u << 26) | (1u << (10 + p)));
            EXPECT_EQ(le32(e + 1044 + 8 * p), 0x200u);
        }
        for (int r = 0; r < 5; ++r) {
            EXPECT_EQ(le32(e + 1168 + 8 * r), 0x1000u);  // "N.O.", no filters
            EXPECT_EQ(le32(e + 1172 + 8 * r), 0u);
        }
        for (int u = 0; u < 30; ++u) {
            EXPECT_EQ(le32(e + 1208 + 8 * u), 0x0000FFFFu);
            EXPECT_EQ(le32(e + 1212 + 8 * u), 0u);
        }
        // Blocks 0 to 15 begin with these six bytes and are zero after them; blocks 16 to 31 are
        // all zero. The 32 blocks of 32 bytes start at 1448.
        const std::uint8_t blockStart[32] = {0x10, 0x32, 0x10, 0xF2, 0xFF, 0xFF};
        const std::uint8_t zero[32] = {};
        for (int k = 0; k < 32; ++k) {
            EXPECT_EQ(std::memcmp(e + 1448 + 32 * k, k < 16 ? blockStart : zero, 32), 0) << "block " << k;
        }
        EXPECT_EQ(le32(e + 2504), 0x0002E000u);  // "15 min", primary power, no arming on tampers
    }
}

TEST_F(NewSystem, RouterDefaultsKeepIdentity) {
    auto m = make(5);
    for (int r = 0; r < kRouterCount; ++r) {
        // Router records are 20 bytes each, starting at 359316.
        const auto* rec = bytes(*m) + 359316 + 20 * r;
        EXPECT_EQ(le32(rec + 12), 0x10004u);
        EXPECT_EQ(rec[4], 0x47);
        EXPECT_EQ(rec[5], 0x25);
    }
    m->Routers[2].Identity = 0x23;
    m->Routers[2].RouterFlags = 0xFFFFFFFF;
    // All flag bits are set before the reset. Keeping bits 22 to 31, which is 0xFFC00000, and
    // adding the default 0x10004 gives 0xFFC10004. The identity is left alone.
    InitRouterRecord(*m, 2);
    EXPECT_EQ(m->Routers[2].Identity, 0x23);
    EXPECT_EQ(m->Routers[2].RouterFlags, 0xFFC10004u);  // bits 22-31 kept
}

TEST_F(NewSystem, LinkAllRelaysShapesRelaysPartitionsAndHeader) {
    const std::uint32_t flags = kDefaultSettingsFlags | (1u << 10);
    const auto m = make(9, flags);
    const auto& e = m->Expanders[4];
    // Bits 21 to 30 of the header must equal 0x84, that is, bits 2 and 7.
    EXPECT_EQ((e.ExpanderHeader >> 21) & 0x3FF, (1u << 2) | (1u << 7));  // own R3 and the CN's R3
    const std::uint32_t filters[5] = {0x29, 0x02, 0x04, 0x01, 0x03};
    const std::uint32_t formats[5] = {0, 0, 0, 3, 1};
    for (int r = 0; r < 5; ++r) {
        // The filter sits in bits 0 to 5, again in bits 6 to 11, and the format starts at bit 12.
        // For relay 0 this gives 0x29 | 0xA40 = 0xA69.
        EXPECT_EQ(e.Relays[r].Word0, filters[r] | filters[r] << 6 | formats[r] << 12) << r;
    }
    // All ten low bits of partition 3 are set.
    EXPECT_EQ(e.Partitions[3].Word0 & 0x3FF, 0x3FFu);
}

TEST_F(NewSystem, WithoutFirstGlobalPartitionFlagNoPartitionIsGlobal) {
    const auto m = make(9, kDefaultSettingsFlags & ~(1u << 9));
    for (int p = 0; p < 16; ++p) EXPECT_EQ(m->Expanders[0].Partitions[p].Word0, 1u << (10 + p));
}

TEST_F(NewSystem, SameSeedSameModelAndDifferentSeedsDiffer) {
    const auto a = make(42);
    const auto b = make(42);
    const auto c = make(43);
    // Comparing the whole struct works because both models were prefilled alike before the same
    // seed filled them.
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(SystemModel)), 0);
    EXPECT_NE(std::memcmp(a->NodeCodes, c->NodeCodes, sizeof a->NodeCodes), 0);
    // Two expanders in one model must not share link codes.
    EXPECT_NE(std::memcmp(a->Expanders[0].LinkCodes, a->Expanders[1].LinkCodes, 32), 0);
}

TEST_F(NewSystem, ReservedSystemCodeDrawsAreRemapped) {
    // Seeds whose first draw lands on each reserved code.
    const struct {
        std::uint32_t seed;
        std::uint16_t expected;
    } cases[] = {{151476, 0x5781}, {14936, 0xA87E}, {399448, 0xA881}, {15727, 0x577E}};
    // Each expected value is the remapped code for its seed, and none is among the four codes the
    // next test rejects.
    for (const auto& c : cases) {
        const auto m = make(c.seed);
        EXPECT_EQ(systemCode16(*m), c.expected) << c.seed;
    }
}

TEST_F(NewSystem, NoReservedCodeAndOnly434MHzChannelsOverManySeeds) {
    // One model is reused for seeds 1 to 399 without any refill between runs.
    auto m = std::make_unique<SystemModel>();
    for (std::uint32_t seed = 1; seed < 400; ++seed) {
        CRandomSequence rnd(seed);
        NewSystemModel(*m, rnd, kDefaultSettingsFlags, monitor);
        const auto code = systemCode16(*m);
        ASSERT_TRUE(code != 0 && code != 0xFFFF && code != 0xFF00 && code != 0x00FF) << seed;
        // These are the same bits 2 to 6 that the offset test reads directly.
        const auto channel = SystemFlagsBits::ChannelCode::get(m->SystemFlags);
        ASSERT_GE(channel, 1u);
        ASSERT_LE(channel, 6u);
    }
}

TEST_F(NewSystem, NewModelResetsPartitionStates) {
    // The monitor is dirtied first, so make must reset it through the fixture's reference.
    monitor.ExpanderPartitions[2].armed = 0x55;
    monitor.ExpanderPartitions[2].status = 0x0B;
    monitor.GlobalPartitions.fire = 3;
    monitor.DeviceRssi[1][1] = 9;
    make(1);
    EXPECT_EQ(monitor.ExpanderPartitions[2].armed, 0);
    // The status is reset to kPartitionStatusLinkPresent, not to zero.
    EXPECT_EQ(monitor.ExpanderPartitions[2].status, kPartitionStatusLinkPresent);
    EXPECT_EQ(monitor.GlobalPartitions.fire, 0);
    EXPECT_EQ(monitor.DeviceRssi[1][1], 0);
}

TEST(ModelInit, SingleExpanderKeepsItsOptionBitAndStaticIdentity) {
    auto m = std::make_unique<SystemModel>();
    std::memset(m.get(), 0, sizeof *m);
    CRandomSequence rnd(1);
    // Run on a zeroed model, initialising expander 6 sets bit 6 of option mask B.
    InitExpanderRecord(*m, 6, rnd, kDefaultSettingsFlags);
    EXPECT_EQ(m->ExpanderOptionMaskB, 1u << 6);
    EXPECT_EQ(m->ExpanderIdentity[6], 0x11);
}

TEST(ModelInit, ResettingADeviceSlotTouchesOnlyThatExpander) {
    auto m = std::make_unique<SystemModel>();
    // The 0x5A fill makes every untouched byte easy to compare against the copy.
    std::memset(m.get(), 0x5A, sizeof *m);
    auto before = std::make_unique<SystemModel>(*m);
    InitChildDeviceRecord(*m, 3, 9);
    EXPECT_EQ(m->Expanders[3].Devices[9].DeviceWord, 0x3C0109u);
    EXPECT_EQ(m->Comments[3][9][0], 0);
    EXPECT_EQ(m->DeviceSubtypes[3][9], 0);
    EXPECT_EQ(m->DeviceWords[3][9], 0u);
    EXPECT_EQ(m->DeviceBlocks[3][9][255], 0);
    // Put the four side entries and the record back: nothing else may differ.
    std::memcpy(&m->Expanders[3].Devices[9], &before->Expanders[3].Devices[9], 16);
    std::memcpy(m->Comments[3][9], before->Comments[3][9], 32);
    m->DeviceSubtypes[3][9] = before->DeviceSubtypes[3][9];
    m->DeviceWords[3][9] = before->DeviceWords[3][9];
    std::memcpy(m->DeviceBlocks[3][9], before->DeviceBlocks[3][9], 256);
    // Once the touched areas are restored, a whole-model comparison proves that nothing else
    // changed.
    EXPECT_EQ(std::memcmp(m.get(), before.get(), sizeof *m), 0);
}

TEST(ModelInit, ExtBlockKeepsBytesSixToTwelve) {
    ExpanderRecord e;
    std::memset(&e, 0x77, sizeof e);
    InitExpanderSubRecord(e, 20);
    // Bytes 6 to 12 keep 0x77, and the array's implicit zeros require bytes 13 to 31 to be
    // cleared. Block 19 next door must stay untouched.
    const std::uint8_t expected[32] = {0x10, 0x32, 0x10, 0xF2, 0xFF, 0xFF, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77};
    EXPECT_EQ(std::memcmp(e.ExtBlocks[20].Bytes, expected, 32), 0);
    EXPECT_EQ(e.ExtBlocks[19].Bytes[0], 0x77);
}

TEST(ModelPredicates, ControlUnits) {
    // Of types 0 to 31, exactly these six count as control units.
    for (int type = 0; type < 32; ++type) {
        const bool expected = type == 4 || type == 6 || type == 9 || type == 11 || type == 13 || type == 14;
        EXPECT_EQ(IsControlUnitType(type), expected) << type;
    }
    auto m = std::make_unique<SystemModel>();
    std::memset(m.get(), 0, sizeof *m);
    auto& d = m->Expanders[0].Devices[50];
    for (int type : {4, 6, 9, 11, 13, 14, 5}) {
        d.DeviceWord = DeviceWordBits::Type::set(0, static_cast<std::uint32_t>(type));
        d.DeviceOptions = kDeviceOptionGlobal;
        // The global option makes types 4, 6, 9, 11 and 13 global control units. Type 14 never
        // does, and type 5 is not a control unit at all.
        EXPECT_EQ(IsGlobalControlUnit(50, 0, *m), type != 14 && type != 5) << type;
        d.DeviceOptions = 0;
        EXPECT_FALSE(IsGlobalControlUnit(50, 0, *m)) << type;
    }
}

// ---------------------------------------------------------------- partition masks
class PartitionMasks : public ::testing::Test {
protected:
    void SetUp() override {
        m = std::make_unique<SystemModel>();
        // Every test starts from a zeroed model.
        std::memset(m.get(), 0, sizeof *m);
    }
    void addDevice(int i, int j, int type, int partition) {
        std::uint32_t w = 0;
        DeviceWordBits::Address::assign(w, static_cast<std::uint32_t>(j));
        DeviceWordBits::Present::assign(w, 1);
        DeviceWordBits::Type::assign(w, static_cast<std::uint32_t>(type));
        // The partition is stored one lower; for example, partition 3 is stored as 2 and shows up
        // as bit 2 in withDevices.
        DeviceWordBits::Partition::assign(w, static_cast<std::uint32_t>(partition - 1));
        m->Expanders[i].Devices[j].DeviceWord = w;
    }
    std::unique_ptr<SystemModel> m;
    MonitorState monitor;
};

// Expander 1's mask holds only bit 4, from slot 2, so the mirrored global device is counted for
// expander 0 alone.
TEST_F(PartitionMasks, GlobalDevicesCountOnceForTheCn) {
    addDevice(0, 50, 4, 3);  // a global device of the CN in partition 3
    addDevice(1, 50, 4, 3);  // its mirror in expander 1
    addDevice(1, 2, 1, 5);
    RecalcPartitionMasks(*m, monitor);
    EXPECT_EQ(monitor.ExpanderPartitions[0].withDevices, 1u << 2);
    EXPECT_EQ(monitor.ExpanderPartitions[1].withDevices, 1u << 4);
}

TEST_F(PartitionMasks, AbsentDevicesDoNotCount) {
    addDevice(2, 7, 1, 9);
    // Clearing the Present bit must remove the device from the count.
    m->Expanders[2].Devices[7].DeviceWord &= ~DeviceWordBits::Present::kMask;
    RecalcPartitionMasks(*m, monitor);
    EXPECT_EQ(monitor.ExpanderPartitions[2].withDevices, 0);
}

TEST_F(PartitionMasks, ActuatingBlockLoopsUnlessSwitchedOff) {
    addDevice(3, 10, kDeviceTypeActuatingBlock, 1);
    auto& d = m->Expanders[3].Devices[10];
    // The low bits pick extension block 7.
    d.DeviceBlockByte = 0xE0 | 7;  // group bits above the block index must not matter
    m->Expanders[3].ExtBlocks[7].Bytes[3] = 0x40;  // loop in partition index 4
    m->Expanders[3].ExtBlocks[7].Bytes[4] = 0x96;  // partition indexes 6 and 9
    RecalcPartitionMasks(*m, monitor);
    // Bit 0 comes from the device's own partition 1; the other bits come from the block.
    EXPECT_EQ(monitor.ExpanderPartitions[3].withDevices, (1u << 0) | (1u << 4) | (1u << 6) | (1u << 9));

    // With these radio settings the block's partitions are dropped, leaving only the device's own
    // bit.
    d.RadioSettings[0] = 0x80;
    d.RadioSettings[1] = 0x03;
    RecalcPartitionMasks(*m, monitor);
    EXPECT_EQ(monitor.ExpanderPartitions[3].withDevices, 1u << 0);
}

TEST_F(PartitionMasks, GlobalMaskFollowsThePartitionsGlobalNumber) {
    addDevice(0, 1, 1, 2);
    addDevice(5, 1, 1, 16);
    PartitionBits::GlobalPartition::assign(m->Expanders[0].Partitions[1].Word0, 3);
    PartitionBits::GlobalPartition::assign(m->Expanders[5].Partitions[15].Word0, 16);
    PartitionBits::GlobalPartition::assign(m->Expanders[5].Partitions[0].Word0, 7);  // no devices: no bit
    // Global number 3 gives bit 2, and 16 gives bit 15. Global number 7 on a partition without
    // devices adds nothing.
    RecalcPartitionMasks(*m, monitor);
    EXPECT_EQ(monitor.GlobalPartitions.withDevices, (1u << 2) | (1u << 15));
}

}  // namespace
}  // namespace vessari
