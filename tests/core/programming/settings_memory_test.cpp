// Settings-memory areas against bytes worked out by hand from the memory layout.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/programming/settings_memory.h"
#include "tests/core/programming/image_fixtures.h"

namespace vessari {
namespace {

using testing::addExpander;
using testing::addRouter;
using testing::makeModel;

template <std::size_t N>
std::vector<std::uint8_t> vec(const std::array<std::uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

TEST(SettingsMemoryMap, MemoryEndByIdentityKind) {
    const struct {
        std::uint8_t identity;
        std::uint32_t end;
    } cases[] = {
        {0x01, 0x78C0}, {0x11, 0x78C0}, {0x18, 0x78C0}, {0x21, 0x7AC0}, {0x31, 0x7AC0},
        {0x41, 0x8000}, {0x58, 0x8000}, {0x61, 0x8000}, {0x71, 0x78C0}, {0xF1, 0x78C0},
    };
    for (const auto& c : cases) EXPECT_EQ(settingsMemoryEnd(c.identity), c.end) << int(c.identity);
}

TEST(SettingsMemoryMap, RemoteOffsetsCoverTwoWindows) {
    const struct {
        std::uint16_t address, offset;
    } cases[] = {
        {0x6000, 0x000}, {0x6005, 0x005}, {0x6006, 0x006}, {0x6180, 0x180}, {0x67A2, 0x7A2}, {0x67FF, 0x7FF},
        {0x7800, 0x800}, {0x78BF, 0x8BF}, {0x7A90, 0xA90}, {0x7A98, 0xA98}, {0x7FFF, 0xFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(remoteRomOffset(c.address), c.offset) << std::hex << c.address;
        EXPECT_EQ(romAddressOfRemoteOffset(c.offset), c.address) << std::hex << c.offset;
    }
}

TEST(SettingsMemoryMap, IdentityBlockTellsClearedRoutersAndNumbers) {
    const IdentityBlock cleared = {0xFF, 0x00, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(identitySystemCode(cleared), kClearedSystemCode);
    const IdentityBlock expander = {0x5A, 0x3C, 0x2F, 0, 0x33, 0, 0x0F, 0x4B};  // 0x20 | 15: an expander
    EXPECT_EQ(identitySystemCode(expander), 0x5A3C);
    EXPECT_FALSE(isRouterIdentity(expander));
    EXPECT_EQ(identityNodeNumber(expander), 15);
    const IdentityBlock router = {0x5A, 0x3C, 0x33, 0, 0x33, 0, 0x03, 0x0B};  // 0x20 | 0x13
    EXPECT_TRUE(isRouterIdentity(router));
    EXPECT_EQ(identityNodeNumber(router), 19);
    const IdentityBlock staticNode = {0x5A, 0x3C, 0x51, 0x00,
                                      0x33, 0,    0x07, 0x0B};  // static 1.1.0.1.0 (0x144 >> 2)
    EXPECT_FALSE(isRouterIdentity(staticNode));
    EXPECT_EQ(identityNodeNumber(staticNode), 7);
    EXPECT_EQ(identityKind(0x5A), 5);
    EXPECT_EQ(firmwareVersion(0x5A), 10);
}

TEST(SettingsMemoryMap, BigAndLittleEndianHelpers) {
    std::uint8_t b[2];
    putBe16(b, 0x1234);
    EXPECT_EQ(b[0], 0x12);
    EXPECT_EQ(b[1], 0x34);
    EXPECT_EQ(getBe16(b), 0x1234);
    putLe16(b, 0x1234);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(b[1], 0x12);
    EXPECT_EQ(getLe16(b), 0x1234);
}

// ---------------------------------------------------------------- identity block

struct IdentityCase {
    const char* name;
    int expander;
    bool dynamic;
    std::uint32_t address;
    std::uint8_t identity;
    std::uint32_t type;
    bool primaryPower, secondaryPower;
    std::uint32_t systemOptions;  // bit 0 keypad supervision, bit 1 long range
    std::uint16_t maskA, maskB;
    std::uint32_t sorvelSupport, sorvelBase, autonomous, fireResetNoPassword;
    std::uint32_t channel;
    IdentityBlock expected;
};

TEST(IdentityBlockCodec, ExpanderBytes) {
    const IdentityCase cases[] = {
        // New static TMEK CN: byte 7 = 0x03 | NOT(primary on)=0 << 2 | NOT(secondary off)=1 << 3 = 0x0B,
        // plus bit 6 = NOT bit 15 (clear) -> 0x4B.
        {"new static CN",
         0,
         false,
         0,
         0x11,
         0,
         true,
         false,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         3,
         {0x5A, 0x3C, 0x00, 0x00, 0x33, 0x00, 0x00, 0x4B}},
        // Kind 5 carries the option bits: byte 6 = 0 | long range << 4 | keypad supervision << 5 | B0=0 << 6
        // |
        // A0=1 << 7 = 0xB0. Byte 5 = Sorvel base 0x2A. Byte 7 = 0x03 | 1 << 2 (primary off) | 0 << 3 = 0x07,
        // + Sorvel support << 4 + autonomous << 5 + NOT fire reset (set) << 6 = 0x37. Channel 9: 0x09 | 0x90.
        {"CN kind 5 with every system bit",
         0,
         false,
         0,
         0x51,
         0,
         false,
         true,
         0x3,
         0x0001,
         0x0000,
         1,
         0x2A,
         1,
         1,
         9,
         {0x5A, 0x3C, 0x00, 0x00, 0x99, 0x2A, 0xB0, 0x37}},
        // The same CN of kind 1: bits 4-7 of byte 6 stay 0 whatever the option bits.
        {"CN kind 1 drops option bits",
         0,
         false,
         0,
         0x11,
         0,
         false,
         true,
         0x3,
         0x0001,
         0x0001,
         1,
         0x2A,
         1,
         1,
         9,
         {0x5A, 0x3C, 0x00, 0x00, 0x99, 0x2A, 0x00, 0x37}},
        // Expander 6 at 2.3.1.0.0 = 0x2D0: byte 2 = 0xB4, byte 3 = 0. Kind 6: long range << 4 | B6 << 6 =
        // 0x56;
        // no keypad-supervision bit and no system bits off the CN. Both supplies on: 0x03.
        {"static expander kind 6",
         6,
         false,
         0x2D0,
         0x61,
         0,
         true,
         true,
         0x3,
         0x0000,
         0x0040,
         1,
         0x2A,
         1,
         1,
         3,
         {0x5A, 0x3C, 0xB4, 0x00, 0x33, 0x00, 0x56, 0x03}},
        // 1.1.1.1.3 = 0x157: byte 2 = 0x55, byte 3 = 3 << 6 = 0xC0; A6 set -> bit 7.
        {"static expander low digits",
         6,
         false,
         0x157,
         0x41,
         0,
         true,
         false,
         0x0,
         0x0040,
         0x0000,
         0,
         0,
         0,
         0,
         3,
         {0x5A, 0x3C, 0x55, 0xC0, 0x33, 0x00, 0x86, 0x0B}},
        // Dynamic expander 9 at 0x80 | 9 << 2: byte 2 = 0x20 | 9, byte 3 = 0; NKV-TL type: byte 7 = 0x0F.
        {"dynamic NKV-TL",
         9,
         true,
         0xA4,
         0x28,
         1,
         true,
         false,
         0x3,
         0xFFFF,
         0xFFFF,
         0,
         0,
         0,
         0,
         14,
         {0x5A, 0x3C, 0x29, 0x00, 0xEE, 0x00, 0x09, 0x0F}},
        // Dynamic CN of type 2: 0x0F | NOT fire reset (clear) << 6 = 0x4F.
        {"dynamic CN of type 2",
         0,
         true,
         0x80,
         0x38,
         2,
         true,
         true,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         1,
         {0x5A, 0x3C, 0x20, 0x00, 0x11, 0x00, 0x00, 0x4F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = makeModel(0, c.dynamic);
        addExpander(*m, c.expander, c.address, c.type);
        m->ExpanderIdentity[c.expander] = c.identity;
        auto& h = m->Expanders[c.expander].ExpanderHeader;
        ExpanderHeaderBits::PrimaryPower::assign(h, c.primaryPower);
        ExpanderHeaderBits::SecondaryPower::assign(h, c.secondaryPower);
        m->SystemOptions = c.systemOptions;
        m->ExpanderOptionMaskA = c.maskA;
        m->ExpanderOptionMaskB = c.maskB;
        SystemFlagsBits::SorvelSupport::assign(m->SystemFlags, c.sorvelSupport);
        SystemFlagsBits::SorvelBase::assign(m->SystemFlags, c.sorvelBase);
        SystemFlagsBits::AutonomousMode::assign(m->SystemFlags, c.autonomous);
        SystemFlagsBits::FireResetWithoutPassword::assign(m->SystemFlags, c.fireResetNoPassword);
        SystemFlagsBits::ChannelCode::assign(m->SystemFlags, c.channel);
        EXPECT_EQ(encodeExpanderIdentity(*m, c.expander), c.expected);
    }
}

TEST(IdentityBlockCodec, RouterBytes) {
    auto m = makeModel(0, true);
    addRouter(*m, 2);  // node 18 at 0x80 | 18 << 2 = 0xC8: byte 2 = 0x32
    addRouter(*m, 11);
    auto& f11 = m->Routers[11].RouterFlags;
    RouterFlagsBits::Kind::assign(f11, 1);
    RouterFlagsBits::SecondaryPower::assign(f11, 1);
    // Router 2, kind 0, primary on, secondary off: 0x03 | 0 << 2 | 1 << 3 = 0x0B.
    EXPECT_EQ(encodeRouterIdentity(*m, 2), (IdentityBlock{0x5A, 0x3C, 0x32, 0x00, 0x33, 0x00, 0x02, 0x0B}));
    // Another kind holds 0x0F.
    EXPECT_EQ(encodeRouterIdentity(*m, 11), (IdentityBlock{0x5A, 0x3C, 0x3B, 0x00, 0x33, 0x00, 0x0B, 0x0F}));

    RouterRecord rec{};
    decodeRouterIdentity(IdentityBlock{0, 0, 0, 0, 0, 0, 0, 0x0B}, rec);
    EXPECT_TRUE(RouterFlagsBits::PrimaryPower::test(rec.RouterFlags));
    EXPECT_FALSE(RouterFlagsBits::SecondaryPower::test(rec.RouterFlags));
    decodeRouterIdentity(IdentityBlock{0, 0, 0, 0, 0, 0, 0, 0x07}, rec);
    EXPECT_FALSE(RouterFlagsBits::PrimaryPower::test(rec.RouterFlags));
    EXPECT_TRUE(RouterFlagsBits::SecondaryPower::test(rec.RouterFlags));
}

TEST(IdentityBlockCodec, CnReadDirectlyGivesSystemCodeChannelLongRangeAndRouting) {
    auto m = makeModel(0, false);
    decodeCnDirectIdentity(IdentityBlock{0x12, 0x34, 0x20, 0x00, 0xEE, 0x00, 0x10, 0x00}, *m);
    EXPECT_EQ(m->SystemCode, 0x12);
    EXPECT_EQ(m->SystemCodeLow, 0x34);
    EXPECT_EQ(SystemFlagsBits::ChannelCode::get(m->SystemFlags), 0x0Eu);  // low nibble only
    EXPECT_TRUE(SystemOptionsBits::LongRange::test(m->SystemOptions));
    EXPECT_TRUE(isDynamicRouting(*m));
    decodeCnDirectIdentity(IdentityBlock{0x12, 0x34, 0x40, 0x00, 0x03, 0x00, 0x00, 0x00}, *m);
    EXPECT_FALSE(isDynamicRouting(*m));  // 0x40 & 0xE0 is not 0x20
    EXPECT_FALSE(SystemOptionsBits::LongRange::test(m->SystemOptions));
}

TEST(IdentityBlockCodec, OptionBytesOfEveryExpanderAndSystemBitsOfTheCn) {
    auto m = makeModel(0, false);
    const std::uint32_t flagsBefore = m->SystemFlags;
    // Expander 4: byte 6 = 0x80 (A4 set, B4 clear), byte 7 = 0x0B (primary on, secondary off); byte 5 and
    // bits 4-6 of byte 7 are the CN's only.
    decodeExpanderIdentityOptions(IdentityBlock{0, 0, 0, 0, 0, 0x3F, 0xA4, 0x7B}, *m, 4);
    EXPECT_EQ(m->ExpanderOptionMaskA, 0x0010);
    EXPECT_EQ(m->ExpanderOptionMaskB, 0x0000);
    EXPECT_TRUE(ExpanderHeaderBits::PrimaryPower::test(m->Expanders[4].ExpanderHeader));
    EXPECT_FALSE(ExpanderHeaderBits::SecondaryPower::test(m->Expanders[4].ExpanderHeader));
    EXPECT_EQ(m->SystemFlags, flagsBefore);
    EXPECT_FALSE(SystemOptionsBits::GlobalSupervisionFromKeypads::test(m->SystemOptions));

    // The CN: byte 5 = Sorvel base 0x15, byte 6 bit 5 keypad supervision, byte 7 = 0x27: Sorvel support
    // clear, autonomous set, NOT fire reset clear -> fire reset without password set.
    decodeExpanderIdentityOptions(IdentityBlock{0, 0, 0, 0, 0, 0xD5, 0x60, 0x27}, *m, 0);
    EXPECT_EQ(m->ExpanderOptionMaskA, 0x0010);
    EXPECT_EQ(m->ExpanderOptionMaskB, 0x0001);
    EXPECT_EQ(SystemFlagsBits::SorvelBase::get(m->SystemFlags), 0x15u);
    EXPECT_FALSE(SystemFlagsBits::SorvelSupport::test(m->SystemFlags));
    EXPECT_TRUE(SystemFlagsBits::AutonomousMode::test(m->SystemFlags));
    EXPECT_TRUE(SystemFlagsBits::FireResetWithoutPassword::test(m->SystemFlags));
    EXPECT_TRUE(SystemOptionsBits::GlobalSupervisionFromKeypads::test(m->SystemOptions));
    EXPECT_FALSE(ExpanderHeaderBits::PrimaryPower::test(m->Expanders[0].ExpanderHeader));
    EXPECT_TRUE(ExpanderHeaderBits::SecondaryPower::test(m->Expanders[0].ExpanderHeader));
}

// ---------------------------------------------------------------- relay table

TEST(RelayTableCodec, NewExpanderRowsWithAndWithoutLinkingAllRelays) {
    // Settings Flags bit 10 set: filters {0x29, 0x02, 0x04, 0x01, 0x03} (own and CN), formats {0, 0, 0, 3,
    // 1}.
    //   class 0 (alarm): R1 (0x29 bit 0), LA (0x01), SA (0x03) -> bits 0, 3, 4 = 0x19
    //   class 1 (fire):  R2 (0x02), SA (0x03 bit 1)            -> bits 1, 4    = 0x12
    //   class 2 (fault): R3 (0x04)                             -> bit 2        = 0x04
    //   class 3 (tamper): R1 (0x29 bit 3)                      -> bit 0        = 0x01
    //   class 4 (disarming): none                              ->                0x00
    //   class 5 (duress): R1 (0x29 bit 5)                      -> bit 0        = 0x01
    //   byte 6: R1..R3 code 0, LA code 3 << 6 = 0xC0; byte 7: SA code 1, no format-4 flag = 0x01.
    const std::vector<std::uint8_t> linked = {0x19, 0x12, 0x04, 0x01, 0x00, 0x01, 0xC0,
                                              0x01, 0x19, 0x12, 0x04, 0x01, 0x00, 0x01,
                                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Bit 10 clear: no filters, every format 1 ("N.O."): byte 6 = 01 01 01 01 = 0x55, byte 7 = 0x01.
    const std::vector<std::uint8_t> unlinked = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55,
                                                0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(vec(encodeRelayTable(makeModel(testing::kLinkAllRelays, false)->Expanders[0])), linked);
    EXPECT_EQ(vec(encodeRelayTable(makeModel(0, false)->Expanders[0])), unlinked);
}

TEST(RelayTableCodec, FormatFourIsCodeThreeWithItsFlagAndDelaysFollow) {
    ExpanderRecord e{};
    const std::uint32_t formats[kRelayCount] = {4, 2, 3, 1, 4};
    for (int r = 0; r < kRelayCount; ++r) {
        RelayBits::Format::assign(e.Relays[r].Word0, formats[r]);
        RelayBits::OwnFilter::assign(e.Relays[r].Word0, 1u << r);    // class r: bit r
        RelayBits::CnFilter::assign(e.Relays[r].Word0, 0x20u >> r);  // class 5 - r: bit r
        e.Relays[r].Delay = static_cast<std::uint8_t>(10 * (r + 1));
    }
    // byte 6: R1 3 | R2 2 << 2 | R3 3 << 4 | LA 1 << 6 = 0x03 | 0x08 | 0x30 | 0x40 = 0x7B
    // byte 7: SA code 3 | R1 flag bit 2 | SA flag bit 6 = 0x47
    const std::vector<std::uint8_t> expected = {0x01, 0x02, 0x04, 0x08, 0x10, 0x00, 0x7B,
                                                0x47, 0x00, 0x10, 0x08, 0x04, 0x02, 0x01,
                                                0x00, 0x00, 10,   20,   30,   40,   50};
    EXPECT_EQ(vec(encodeRelayTable(e)), expected);

    ExpanderRecord back{};
    decodeRelayTable(encodeRelayTable(e), back);
    for (int r = 0; r < kRelayCount; ++r) {
        EXPECT_EQ(back.Relays[r].Word0, e.Relays[r].Word0) << r;
        EXPECT_EQ(back.Relays[r].Delay, e.Relays[r].Delay) << r;
    }
}

TEST(RelayTableCodec, UndefinedFormatsStayInTheirTwoBits) {
    ExpanderRecord e{};
    RelayBits::Format::assign(e.Relays[0].Word0, 7);  // from a damaged file: must not spill into R2's code
    RelayBits::Format::assign(e.Relays[1].Word0, 0);
    const auto b = encodeRelayTable(e);
    EXPECT_EQ(b[6], 0x03);
    EXPECT_EQ(b[7], 0x00);
}

// ---------------------------------------------------------------- partitions

TEST(PartitionTableCodec, FirstByteFollowsItsRule) {
    // byte 0 = (global != 0 ? (global - 1) | 0x40 : 0) | fire reset on disarming << 5 | NOT fire warning << 7
    const struct {
        std::uint32_t global, fireWarning, fireReset;
        std::uint8_t first;
    } cases[] = {
        {0, 1, 0, 0x00},  {0, 0, 0, 0x80},  {0, 1, 1, 0x20}, {1, 1, 0, 0x40},
        {16, 1, 0, 0x4F}, {16, 0, 1, 0xEF}, {9, 1, 1, 0x68}, {2, 0, 0, 0xC1},
    };
    for (const auto& c : cases) {
        ExpanderRecord e{};
        PartitionBits::GlobalPartition::assign(e.Partitions[3].Word0, c.global);
        PartitionBits1::FireWarningOnOne::assign(e.Partitions[3].Word1, c.fireWarning);
        PartitionBits1::FireResetOnDisarm::assign(e.Partitions[3].Word1, c.fireReset);
        EXPECT_EQ(encodePartitionTable(e)[12], c.first) << c.global << c.fireWarning << c.fireReset;
    }
}

TEST(PartitionTableCodec, DelaysAndLobbyMask) {
    ExpanderRecord e{};
    auto& p = e.Partitions[15];
    PartitionBits1::ArmingDelay::assign(p.Word1, 0xA);
    PartitionBits1::DisarmingDelay::assign(p.Word1, 0x3);
    PartitionBits::LobbyMask::assign(p.Word0, 0x8421);
    PartitionBits1::FireWarningOnOne::assign(p.Word1, 1);
    const auto b = encodePartitionTable(e);
    // arming delay in the high nibble, disarming in the low; lobby mask low byte first
    EXPECT_EQ(b[60], 0x00);
    EXPECT_EQ(b[61], 0xA3);
    EXPECT_EQ(b[62], 0x21);
    EXPECT_EQ(b[63], 0x84);
}

TEST(PartitionTableCodec, NewExpanderWithAndWithoutTheFirstGlobalPartition) {
    // New partitions: fire reset on disarming set, fire warning clear, lobby mask 1 << p.
    // With settings Flags bit 9 every partition is in global partition 1: 0x40 | 0x20 | 0x80 = 0xE0.
    const auto with = encodePartitionTable(makeModel(testing::kAddToFirstGlobal, false)->Expanders[0]);
    const auto without = encodePartitionTable(makeModel(0, false)->Expanders[0]);
    for (int p = 0; p < kPartitionCount; ++p) {
        const std::uint16_t lobby = static_cast<std::uint16_t>(1u << p);
        EXPECT_EQ(
            std::vector<std::uint8_t>(with.begin() + 4 * p, with.begin() + 4 * p + 4),
            (std::vector<std::uint8_t>{0xE0, 0x00, std::uint8_t(lobby & 0xFF), std::uint8_t(lobby >> 8)}));
        EXPECT_EQ(without[4 * p], 0xA0);
    }
}

TEST(PartitionTableCodec, RelayMasksAndTechnologicalAlarms) {
    ExpanderRecord e{};
    PartitionBits::OwnRelays::assign(e.Partitions[0].Word0, 0x15);
    PartitionBits::CnRelays::assign(e.Partitions[0].Word0, 0x0A);
    PartitionBits::CnRelays::assign(e.Partitions[15].Word0, 0x1F);
    PartitionBits1::TechnologicalAlarms::assign(e.Partitions[1].Word1, 1);
    PartitionBits1::TechnologicalAlarms::assign(e.Partitions[7].Word1, 1);
    PartitionBits1::TechnologicalAlarms::assign(e.Partitions[8].Word1, 1);
    PartitionBits1::TechnologicalAlarms::assign(e.Partitions[14].Word1, 1);
    const auto masks = encodePartitionRelayMasks(e);
    EXPECT_EQ(masks[0], 0x15);
    EXPECT_EQ(masks[16], 0x0A);
    EXPECT_EQ(masks[31], 0x1F);
    EXPECT_EQ(vec(encodeTechAlarmMasks(e)), (std::vector<std::uint8_t>{0x82, 0x41, 0x00}));

    ExpanderRecord back{};
    decodePartitionRelayMasks(masks, back);
    decodeTechAlarmMasks(encodeTechAlarmMasks(e), back);
    for (int p = 0; p < kPartitionCount; ++p) {
        EXPECT_EQ(back.Partitions[p].Word0, e.Partitions[p].Word0) << p;
        EXPECT_EQ(back.Partitions[p].Word1, e.Partitions[p].Word1) << p;
    }
}

// ---------------------------------------------------------------- users, link codes, single bytes

TEST(UserTableCodec, CodesBigEndianMasksLittleEndian) {
    ExpanderRecord e{};
    for (auto& u : e.Users) u = {kNoUser, 0, 0};
    e.Users[0] = {0x1234, 0x8001, kUserRegistered};
    e.Users[14] = {0x4725, 0x00F0, kUserRegistered};
    e.Users[15] = {0x0000, 0xFFFF, kUserRegistered};
    e.Users[29] = {0xABCD, 0x0102, kUserRegistered};
    const auto b = encodeUserTable(e);
    // users 0-14 in the first 60 bytes (0x6684), 15-29 in the next 60 (0x66C0)
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.begin() + 8),
              (std::vector<std::uint8_t>{0x12, 0x34, 0x01, 0x80, 0xFF, 0xFF, 0x00, 0x00}));
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 56, b.begin() + 64),
              (std::vector<std::uint8_t>{0x47, 0x25, 0xF0, 0x00, 0x00, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 116, b.end()),
              (std::vector<std::uint8_t>{0xAB, 0xCD, 0x02, 0x01}));
}

TEST(UserTableCodec, RegisteredFollowsTheCode) {
    ExpanderRecord e{};
    e.Users[0] = {0xFFFF, 0x0003, kUserRegistered};  // registered but without code: reads back unregistered
    e.Users[1] = {0x0000, 0x0000, 0};                // code 0000 unregistered: reads back registered
    e.Users[2] = {0xFFFE, 0x8000, kUserRegistered};
    ExpanderRecord back{};
    decodeUserTable(encodeUserTable(e), back);
    EXPECT_EQ(back.Users[0].Code, 0xFFFF);
    EXPECT_EQ(back.Users[0].PartitionMask, 0x0003);
    EXPECT_EQ(back.Users[0].Flags & kUserRegistered, 0u);
    EXPECT_EQ(back.Users[1].Flags & kUserRegistered, kUserRegistered);
    EXPECT_EQ(back.Users[2].Code, 0xFFFE);
    EXPECT_EQ(back.Users[2].PartitionMask, 0x8000);
    EXPECT_EQ(back.Users[2].Flags & kUserRegistered, kUserRegistered);
}

TEST(LinkCodesCodec, FirstFourBytesOfEachCodeEveryEighthByte) {
    ExpanderRecord e{};
    for (int c = 0; c < 4; ++c) {
        for (int n = 0; n < 8; ++n) e.LinkCodes[c][n] = static_cast<std::uint8_t>(0x10 * (c + 1) + n);
    }
    const std::vector<std::uint8_t> expected = {
        0x10, 0x11, 0x12, 0x13, 0, 0, 0, 0, 0x20, 0x21, 0x22, 0x23, 0, 0, 0, 0,
        0x30, 0x31, 0x32, 0x33, 0, 0, 0, 0, 0x40, 0x41, 0x42, 0x43, 0, 0, 0, 0};
    EXPECT_EQ(vec(encodeLinkCodes(e)), expected);
}

TEST(HeaderBytesCodec, OptionsRelayLinksAndLoopSupervision) {
    auto m = makeModel(0, false);
    auto& e = m->Expanders[0];
    // New expander: period 0, supervision 3, tamper prohibition set: 0 << 6 | 3 << 4 | 1 << 3 | 0 << 2 =
    // 0x38.
    EXPECT_EQ(encodeHeaderOptions(e), 0x38);
    ExpanderHeaderBits::ControlPeriod::assign(e.ExpanderHeader, 2);
    ExpanderHeaderBits::SupervisionPeriod::assign(e.ExpanderHeader, 1);
    ExpanderHeaderBits::NoArmOnTamper::assign(e.ExpanderHeader, 0);
    ExpanderHeaderBits::NoArmOnFault::assign(e.ExpanderHeader, 1);
    EXPECT_EQ(encodeHeaderOptions(e), 0x94);  // 2 << 6 | 1 << 4 | 1 << 2
    ExpanderRecord back{};
    decodeHeaderOptions(0x97, back);                              // bits 0-1 carry nothing
    EXPECT_EQ(back.ExpanderHeader, e.ExpanderHeader & 0x67800u);  // bits 11-14, 17, 18

    ExpanderHeaderBits::OwnRelays::assign(e.ExpanderHeader, 0x11);
    ExpanderHeaderBits::CnRelays::assign(e.ExpanderHeader, 0x0E);
    EXPECT_EQ(vec(encodeRelayLinks(e)), (std::vector<std::uint8_t>{0x11, 0x0E}));

    RouterRecord router{};
    RouterFlagsBits::ControlPeriod::assign(router.RouterFlags, 3);
    RouterFlagsBits::PrimaryPower::assign(router.RouterFlags, 1);
    EXPECT_EQ(encodeRouterHeaderOptions(router), 0xC0);

    // Loop supervision address 0 (none) is 0xFF, 1..8 are 0..7.
    const struct {
        std::uint32_t address;
        std::uint8_t byte;
    } loops[] = {{0, 0xFF}, {1, 0x00}, {5, 0x04}, {8, 0x07}};
    for (const auto& c : loops) {
        ModelFlagsBits::LoopSupervision::assign(m->ModelFlags, c.address);
        EXPECT_EQ(encodeLoopSupervision(*m), c.byte);
        ModelFlagsBits::LoopSupervision::assign(m->ModelFlags, 0xF);
        decodeLoopSupervision(c.byte, *m);
        EXPECT_EQ(ModelFlagsBits::LoopSupervision::get(m->ModelFlags), c.address);
    }
}

TEST(RelayOptionsCodec, CnOptionsTimeLimitsAndGroups) {
    auto m = makeModel(0, false);
    m->CnOptions = 0x15;
    m->RelayTimeLimits[3] = 0x000002E4;  // 2 bits per relay
    m->RelayGroups[3] = 0x000A5C3F;      // 4 bits per relay
    EXPECT_EQ(vec(encodeRelayOptions(*m, 3)),
              (std::vector<std::uint8_t>{0x15, 0xE4, 0x02, 0x3F, 0x5C, 0x0A}));

    decodeRelayOptions(std::array<std::uint8_t, 6>{0xFF, 0x11, 0x22, 0x33, 0x44, 0x55}, *m, 3);
    EXPECT_EQ(m->CnOptions, 0x15);  // taken from the CN only
    EXPECT_EQ(m->RelayTimeLimits[3], 0x2211u);
    EXPECT_EQ(m->RelayGroups[3], 0x554433u);
    decodeRelayOptions(std::array<std::uint8_t, 6>{0xFF, 0, 0, 0, 0, 0}, *m, 0);
    EXPECT_EQ(m->CnOptions, 0x1F);
}

// ---------------------------------------------------------------- system-wide areas

TEST(ExpanderAddressTableCodec, StaticRoutingAddresses) {
    auto m = makeModel(0, false);
    addExpander(*m, 1, 0x100);                                                   // 1.0.0.0.0
    addExpander(*m, 2, 0x2D0);                                                   // 2.3.1.0.0
    addExpander(*m, 4, 0x157);                                                   // 1.1.1.1.3
    ExpanderHeaderBits::Address::assign(m->Expanders[3].ExpanderHeader, 0x3FF);  // absent: not listed
    std::vector<std::uint8_t> expected(32, 0);
    expected[2] = 0x40;  // 0x100 >> 2
    expected[4] = 0xB4;  // 0x2D0 >> 2
    expected[8] = 0x55;  // 0x157 >> 2
    expected[9] = 0xC0;  // (0x157 & 3) << 6
    EXPECT_EQ(vec(encodeExpanderAddressTable(*m)), expected);
}

TEST(ExpanderAddressTableCodec, DynamicRoutingNumbers) {
    auto m = makeModel(0, true);
    addExpander(*m, 1, dynamicAddress(1));
    addRouter(*m, 1);  // node 17: 0xC4 >> 2 = 0x31
    addRouter(*m, 2);  // node 18: 0x32
    addRouter(*m, 15);
    std::vector<std::uint8_t> expected(32, 0);
    expected[0] = 0x20;
    expected[2] = 0x21;
    expected[3] = 0x31;
    expected[5] = 0x32;
    expected[31] = 0x3F;
    EXPECT_EQ(vec(encodeExpanderAddressTable(*m)), expected);
}

TEST(ExpanderAddressTableCodec, ReadBackReinitialisesAbsentNodes) {
    CRandomSequence rnd(3);
    auto m = makeModel(0, false);
    addExpander(*m, 5, 0x300);
    m->Expanders[5].Partitions[0].Word1 = 0x1FF;  // delays and fire warning, cleared by re-initialising
    std::array<std::uint8_t, 32> staticTable{};
    staticTable[2] = 0x55;  // expander 1 at 0x157
    staticTable[3] = 0xC0;
    staticTable[7] = 0x40;  // expander 3: only byte 1 set, address 0x001, still an entry
    decodeExpanderAddressTable(staticTable, *m, rnd, 0);
    EXPECT_EQ(m->Expanders[1].ExpanderHeader & 0x7FFu, 0x557u);  // address 0x157, present
    EXPECT_EQ(m->Expanders[3].ExpanderHeader & 0x7FFu, 0x401u);
    EXPECT_FALSE(isExpanderPresent(*m, 5));  // both bytes 0: a new, absent record
    EXPECT_EQ(m->Expanders[5].Partitions[0].Word1, 0x200u);
    EXPECT_TRUE(isExpanderPresent(*m, 0));  // the CN's own entry is not read

    auto d = makeModel(0, true);
    addRouter(*d, 4);
    std::array<std::uint8_t, 32> dynamicTable{};
    dynamicTable[0] = 0x00;  // entry 0: the CN is not read back, router 0 absent
    dynamicTable[4] = 0x22;  // expander 2
    dynamicTable[5] = 0x00;  // router 2 absent
    dynamicTable[7] = 0x33;  // router 3
    decodeExpanderAddressTable(dynamicTable, *d, rnd, 0);
    EXPECT_EQ(d->Expanders[2].ExpanderHeader & 0x7FFu, 0x488u);  // 0x22 << 2, present
    EXPECT_TRUE(isExpanderPresent(*d, 0));
    EXPECT_EQ(RouterFlagsBits::Address::get(d->Routers[3].RouterFlags), 0xCCu);
    EXPECT_TRUE(RouterFlagsBits::Present::test(d->Routers[3].RouterFlags));
    EXPECT_FALSE(RouterFlagsBits::Present::test(d->Routers[4].RouterFlags));
    EXPECT_TRUE(RouterFlagsBits::Changed::test(d->Routers[4].RouterFlags));
}

// A static entry is the address its bytes give; one that gives 0 (the CN's own) lists no expander, whatever
// the six low bits of byte 1 hold. What is read writes back as the same entry, up to those bits.
TEST(ExpanderAddressTableCodec, StaticEntryIsTheAddressItGives) {
    const struct {
        std::uint8_t b0, b1;
        bool present;
        std::uint32_t address;
    } cases[] = {
        {0x55, 0xC0, true, 0x157}, {0x40, 0x00, true, 0x100}, {0x00, 0x40, true, 0x001},
        {0xFF, 0xC0, true, 0x3FF}, {0x67, 0x3F, true, 0x19C}, {0x67, 0x67, true, 0x19D},
        {0x00, 0x00, false, 0},    {0x00, 0x16, false, 0},    {0x00, 0x3F, false, 0},
    };
    for (const auto& c : cases) {
        CRandomSequence rnd(3);
        auto m = makeModel(0, false);
        addExpander(*m, 13, 0x300);
        m->Expanders[13].Partitions[0].Word1 = 0x1FF;  // cleared by re-initialising
        std::array<std::uint8_t, 32> table{};
        table[26] = c.b0;
        table[27] = c.b1;
        decodeExpanderAddressTable(table, *m, rnd, 0);
        const auto entry = vec(encodeExpanderAddressTable(*m));
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.b0) << ' ' << int(c.b1));
        EXPECT_EQ(isExpanderPresent(*m, 13), c.present);
        if (c.present) {
            EXPECT_EQ(expanderAddressOf(*m, 13), c.address);
            EXPECT_EQ(entry[26], c.b0);
            EXPECT_EQ(entry[27], c.b1 & 0xC0);
        } else {
            EXPECT_EQ(m->Expanders[13].Partitions[0].Word1, 0x200u);
            EXPECT_EQ(entry[26], 0);
            EXPECT_EQ(entry[27], 0);
        }
    }
}

TEST(GlobalPartitionMasksCodec, MasksOfPresentExpandersOnly) {
    auto m = makeModel(0, false);
    addExpander(*m, 2, 0x100);
    PartitionBits::GlobalPartition::assign(m->Expanders[0].Partitions[0].Word0, 3);
    PartitionBits::GlobalPartition::assign(m->Expanders[0].Partitions[15].Word0, 3);
    PartitionBits::GlobalPartition::assign(m->Expanders[2].Partitions[9].Word0, 3);
    PartitionBits::GlobalPartition::assign(m->Expanders[2].Partitions[1].Word0, 16);
    PartitionBits::GlobalPartition::assign(m->Expanders[7].Partitions[0].Word0, 3);  // absent expander
    std::vector<std::uint8_t> third(32, 0);
    third[0] = 0x01;  // expander 0: partitions 0 and 15
    third[1] = 0x80;
    third[5] = 0x02;  // expander 2: partition 9, high byte
    EXPECT_EQ(vec(encodeGlobalPartitionMasks(*m, 2)), third);
    std::vector<std::uint8_t> sixteenth(32, 0);
    sixteenth[4] = 0x02;
    EXPECT_EQ(vec(encodeGlobalPartitionMasks(*m, 15)), sixteenth);
    EXPECT_EQ(vec(encodeGlobalPartitionMasks(*m, 0)), std::vector<std::uint8_t>(32, 0));
}

TEST(Lumeri240TableCodec, EntriesHighByteFirst) {
    std::array<std::uint16_t, 256> entries{};
    entries[0] = 0x2108;
    entries[1] = 0xFFFF;
    entries[255] = 0x0001;
    const auto b = encodeLumeri240Table(entries);
    EXPECT_EQ(b[0], 0x21);
    EXPECT_EQ(b[1], 0x08);
    EXPECT_EQ(b[2], 0xFF);
    EXPECT_EQ(b[510], 0x00);
    EXPECT_EQ(b[511], 0x01);
    std::array<std::uint16_t, 256> back{};
    decodeLumeri240Table(b, back);
    EXPECT_EQ(back, entries);
}

TEST(GlobalMirrorEntryCodec, TypeAloneAndNoPartition) {
    auto m = makeModel(0, false);
    auto& d = m->Expanders[3].Devices[50];
    std::uint32_t w = d.DeviceWord;
    DeviceWordBits::Present::assign(w, 1);
    DeviceWordBits::Type::assign(w, 4);
    DeviceWordBits::Partition::assign(w, 7);
    DeviceWordBits::SupervisionPeriod::assign(w, 2);
    DeviceWordBits::Supervision::assign(w, 1);
    d.DeviceWord = w;
    d.DeviceOptions = 0x81;
    d.DeviceBlockByte = 0xE3;  // group 7, block 3
    m->DeviceSubtypes[3][50] = 5;
    const std::uint8_t id[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    std::copy(id, id + 4, m->GlobalDeviceData[2]);
    // type 4 without subtype; 2 << 5 | 1 << 7 = 0xC0; options; block byte & 0x1F; radio identifier
    EXPECT_EQ(vec(encodeGlobalMirrorEntry(*m, 3, 2)),
              (std::vector<std::uint8_t>{0x04, 0xC0, 0x81, 0x03, 0xDE, 0xAD, 0xBE, 0xEF}));
}

}  // namespace
}  // namespace vessari
