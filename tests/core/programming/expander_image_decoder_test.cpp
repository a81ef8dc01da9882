// Reading back: model -> image -> memory -> model, field by field, and the rules where reading differs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/model/access_code.h"
#include "core/programming/expander_image.h"
#include "core/programming/expander_image_decoder.h"
#include "tests/core/programming/image_fixtures.h"

namespace vessari {
namespace {

using testing::addExpander;
using testing::addRouter;
using testing::makeModel;
using testing::writeImage;

// Every partition flag and field, one partition each: {dword 0, dword 1}.
constexpr std::uint32_t kPartitionWords[kPartitionCount][2] = {
    {0x00000000, 0x000},                        // nothing
    {1u << 26, 0x000},                          // global partition 1
    {16u << 26, 0x000},                         // global partition 16
    {0x00000000, 1u << 8},                      // fire warning upon one fire
    {0x00000000, 1u << 9},                      // fire and fault reset on disarming
    {0x00000000, 1u << 10},                     // technological alarms
    {0x00000000, 0x00F},                        // arming delay 15
    {0x00000000, 0x0F0},                        // disarming delay 15
    {0x00000000, 0x0A5},                        // arming 5, disarming 10
    {1u << 10, 0x000},                          // lobby: partition 0 influences
    {1u << 25, 0x000},                          // lobby: partition 15 influences
    {0x0000001F, 0x000},                        // own relays R1..SA
    {0x1Fu << 5, 0x000},                        // the CN's relays R1..SA
    {0x00000201, 0x000},                        // own R1 and the CN's SA
    {0x43FFFFFF, 0x7FF},                        // everything, global partition 16
    {9u << 26 | 0x5A5Au << 10 | 0x155, 0x2A5},  // mixed
};

// Relays R1..SA: formats 0..4 with 4 twice (R1 and SA), filters and delays that differ per relay.
constexpr std::uint32_t kRelayFormats[kRelayCount] = {4, 3, 2, 1, 4};
// The own and CN filters of each relay are complements within six bits (0x3F/0x00, 0x01/0x3E,
// 0x2A/0x15, 0x15/0x2A), except SA with 0x20/0x01. A value that lands in the other field, or is
// lost, therefore changes the relay word.
constexpr std::uint32_t kRelayOwnFilters[kRelayCount] = {0x3F, 0x01, 0x2A, 0x15, 0x20};
constexpr std::uint32_t kRelayCnFilters[kRelayCount] = {0x00, 0x3E, 0x15, 0x2A, 0x01};
// The delays cover both ends of a byte (0, 255), the values next to them (1), and the values on
// either side of 128 (127, 200).
constexpr std::uint8_t kRelayDelays[kRelayCount] = {0, 1, 127, 200, 255};

// One user slot to fill: its index in the expander's user table, its code and its partition mask.
struct UserCase {
    int user;
    std::uint16_t code, mask;
};
// The list includes the first and last slots of the two halves around slot 15, plus slot 29. Codes
// 0x0000 and 0xFFFF are the extremes, and the masks set bits at both ends of the 16-bit word.
constexpr UserCase kUsers[] = {
    {0, 0x1234, 0x8001},  {1, 0xFFFF, 0x0003},  {2, 0x0000, 0xFFFF},
    {14, 0x4725, 0x00F0}, {15, 0xABCD, 0x0F00}, {29, 0xFFFE, 0x1001},
};

// Gives every field the image of expander i carries a value that a new model does not have.
void fillCarriedFields(SystemModel& m, int i) {
    auto& e = m.Expanders[i];
    auto& h = e.ExpanderHeader;
    // Each header field is written with its own bit assignment, so the other header bits stay as
    // the model had them.
    ExpanderHeaderBits::ControlPeriod::assign(h, 3);
    ExpanderHeaderBits::SupervisionPeriod::assign(h, 1);
    ExpanderHeaderBits::PrimaryPower::assign(h, 0);
    ExpanderHeaderBits::SecondaryPower::assign(h, 1);
    ExpanderHeaderBits::NoArmOnTamper::assign(h, 0);
    ExpanderHeaderBits::NoArmOnFault::assign(h, 1);
    // 0x15 and 0x0A set alternate bits of the five relays, so neither mask is all on or all off.
    ExpanderHeaderBits::OwnRelays::assign(h, 0x15);
    ExpanderHeaderBits::CnRelays::assign(h, 0x0A);
    // Partition p gets row p of kPartitionWords, so each row's flag is tested in a partition of
    // its own.
    for (int p = 0; p < kPartitionCount; ++p) {
        e.Partitions[p].Word0 = kPartitionWords[p][0];
        e.Partitions[p].Word1 = kPartitionWords[p][1];
    }
    for (int r = 0; r < kRelayCount; ++r) {
        // Each relay word starts from zero, so only the format and the two filters are set in it.
        std::uint32_t w = 0;
        RelayBits::Format::assign(w, kRelayFormats[r]);
        RelayBits::OwnFilter::assign(w, kRelayOwnFilters[r]);
        RelayBits::CnFilter::assign(w, kRelayCnFilters[r]);
        e.Relays[r].Word0 = w;
        e.Relays[r].Delay = kRelayDelays[r];
    }
    for (const auto& u : kUsers) {
        // Users missing from kUsers keep the values the model already has. The registered flag
        // follows the code, so a slot whose code equals kNoUser gets no flags.
        e.Users[u.user] = {u.code, u.mask, u.code != kNoUser ? kUserRegistered : 0u};
    }
    for (int c = 0; c < 4; ++c) {
        // Byte n of code c is 0x11*(c+1)+n. Code 0 runs 0x11..0x18 and code 3 runs 0x44..0x4B, so
        // all 32 bytes differ, and a byte read from the wrong code or position shows up.
        for (int n = 0; n < 8; ++n) e.LinkCodes[c][n] = static_cast<std::uint8_t>(0x11 * (c + 1) + n);
    }
    m.ExpanderIdentity[i] = 0x58;  // kind 5: the option bits are written
    // Only bit i changes: it is set in mask A and cleared in mask B, so the two masks carry
    // opposite values for this expander and leave the other expanders' bits alone.
    m.ExpanderOptionMaskA = static_cast<std::uint16_t>(m.ExpanderOptionMaskA | 1u << i);
    m.ExpanderOptionMaskB = static_cast<std::uint16_t>(m.ExpanderOptionMaskB & ~(1u << i));
    m.RelayTimeLimitOn[i] = 0x13;
    m.RelayTimeLimits[i] = 0x3A5;
    m.RelayGroups[i] = 0xF0E1D;
    m.AutoRearmMask[i] = 0xA55A;
    for (int p = 0; p < kPartitionCount; ++p) {
        // Auto-rearm times run 1, 8, 15 … and fire reset times run 120, 119, … so every
        // partition's byte is different.
        m.AutoRearmTime[i][p] = static_cast<std::uint8_t>(7 * p + 1);
        m.FireResetTime[i][p] = static_cast<std::uint8_t>(120 - p);
    }
}

// The system-wide fields only the CN's image carries.
void fillCnFields(SystemModel& m) {
    // Both halves of the system code differ from the 0x11/0x22 that readBack puts into its target.
    m.SystemCode = 0xC3;
    m.SystemCodeLow = 0x5E;
    auto& f = m.SystemFlags;
    SystemFlagsBits::ChannelCode::assign(f, 12);
    SystemFlagsBits::SorvelSupport::assign(f, 1);
    SystemFlagsBits::SorvelBase::assign(f, 0x2B);
    SystemFlagsBits::AutonomousMode::assign(f, 1);
    SystemFlagsBits::FireResetWithoutPassword::assign(f, 0);
    // Only the two low bits are set; expectCnFieldsEqual compares just those bits.
    m.SystemOptions = 0x3;
    m.JammingLevel = 42;
    m.JammingDuration = 9;
    for (int g = 0; g < kGlobalPartitionCount; ++g) {
        // Codes 0x10+g and 0x20+g and numbers 200+g give each global partition values of its own.
        m.GlobalPartitionCodes[g][0] = static_cast<std::uint8_t>(0x10 + g);
        m.GlobalPartitionCodes[g][1] = static_cast<std::uint8_t>(0x20 + g);
        m.SorvelPartitionNumbers[g] = static_cast<std::uint8_t>(200 + g);
    }
    m.CnOptions = 0x1B;
}

// The values a reading keeps from the model it reads into, as the reading operation stores them.
void keepReadValues(const SystemModel& from, SystemModel& to, int i) {
    // readBack calls this before decoding. Because expectExpanderFieldsEqual compares the whole
    // header, address and type must already match the programmed model.
    const std::uint32_t h = from.Expanders[i].ExpanderHeader;
    auto& th = to.Expanders[i].ExpanderHeader;
    ExpanderHeaderBits::Address::assign(th, ExpanderHeaderBits::Address::get(h));
    ExpanderHeaderBits::ExpanderType::assign(th, ExpanderHeaderBits::ExpanderType::get(h));
    // The access code is four bytes long and is copied as it stands.
    std::memcpy(to.Expanders[i].AccessCode, from.Expanders[i].AccessCode, 4);
    to.ExpanderIdentity[i] = from.ExpanderIdentity[i];
    to.ExpanderSubtype[i] = from.ExpanderSubtype[i];
}

// Compares everything the image of expander i carries, field by field, naming the partition, relay
// or user at fault.
void expectExpanderFieldsEqual(const SystemModel& a, const SystemModel& b, int i) {
    const auto& ea = a.Expanders[i];
    const auto& eb = b.Expanders[i];
    EXPECT_EQ(eb.ExpanderHeader, ea.ExpanderHeader);
    for (int p = 0; p < kPartitionCount; ++p) {
        EXPECT_EQ(eb.Partitions[p].Word0, ea.Partitions[p].Word0) << "partition " << p;
        EXPECT_EQ(eb.Partitions[p].Word1, ea.Partitions[p].Word1) << "partition " << p;
    }
    for (int r = 0; r < kRelayCount; ++r) {
        EXPECT_EQ(eb.Relays[r].Word0, ea.Relays[r].Word0) << "relay " << r;
        EXPECT_EQ(eb.Relays[r].Delay, ea.Relays[r].Delay) << "relay " << r;
    }
    for (int u = 0; u < kUserCount; ++u) {
        EXPECT_EQ(eb.Users[u].Code, ea.Users[u].Code) << "user " << u;
        EXPECT_EQ(eb.Users[u].PartitionMask, ea.Users[u].PartitionMask) << "user " << u;
        EXPECT_EQ(eb.Users[u].Flags, ea.Users[u].Flags) << "user " << u;
    }
    // Only bit i of each option mask belongs to this expander's image; the other expanders' bits
    // are not compared.
    EXPECT_EQ((b.ExpanderOptionMaskA >> i) & 1, (a.ExpanderOptionMaskA >> i) & 1);
    EXPECT_EQ((b.ExpanderOptionMaskB >> i) & 1, (a.ExpanderOptionMaskB >> i) & 1);
    EXPECT_EQ(b.RelayTimeLimitOn[i], a.RelayTimeLimitOn[i]);
    EXPECT_EQ(b.RelayTimeLimits[i], a.RelayTimeLimits[i]);
    EXPECT_EQ(b.RelayGroups[i], a.RelayGroups[i]);
    EXPECT_EQ(b.AutoRearmMask[i], a.AutoRearmMask[i]);
    // Sixteen bytes, one per partition, as fillCarriedFields writes them.
    EXPECT_EQ(std::memcmp(b.AutoRearmTime[i], a.AutoRearmTime[i], 16), 0);
    EXPECT_EQ(std::memcmp(b.FireResetTime[i], a.FireResetTime[i], 16), 0);
}

// Only bytes 0-3 of each link code are compared; bytes 4-7 come from re-initialisation rather than
// from memory.
void expectLinkCodeHeadsEqual(const SystemModel& a, const SystemModel& b, int i) {
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(std::memcmp(b.Expanders[i].LinkCodes[c], a.Expanders[i].LinkCodes[c], 4), 0)
            << "code " << c;
    }
}

void expectCnFieldsEqual(const SystemModel& a, const SystemModel& b) {
    EXPECT_EQ(b.SystemCode, a.SystemCode);
    EXPECT_EQ(b.SystemCodeLow, a.SystemCodeLow);
    // The mask 0x2FFFC keeps bits 2-15 and bit 17, so bits 0-1 and 16 of the system flags are left
    // out of the comparison.
    EXPECT_EQ(b.SystemFlags & 0x2FFFCu, a.SystemFlags & 0x2FFFCu);  // channel, bits 7-15, routing
    // Only the two low option bits are compared, the ones fillCnFields sets to 0x3.
    EXPECT_EQ(b.SystemOptions & 3u, a.SystemOptions & 3u);
    EXPECT_EQ(b.JammingLevel, a.JammingLevel);
    EXPECT_EQ(b.JammingDuration, a.JammingDuration);
    // 32 bytes cover two code bytes for each global partition; the Sorvel numbers are one byte
    // each.
    EXPECT_EQ(std::memcmp(b.GlobalPartitionCodes, a.GlobalPartitionCodes, 32), 0);
    EXPECT_EQ(std::memcmp(b.SorvelPartitionNumbers, a.SorvelPartitionNumbers, 16), 0);
    EXPECT_EQ(b.CnOptions, a.CnOptions);
}

// Builds an image from one model and decodes it into a second model made with other arguments, so
// each compared value must survive the trip through memory.
class RoundTrip : public ::testing::Test {
protected:
    // Reads memory into a model of another system, so that every value has to come from the memory.
    std::unique_ptr<SystemModel> readBack(const SystemModel& programmed, int i, const RomImage& rom,
                                          ExpanderReadback how = {}, bool dynamicTarget = false) {
        // The first argument, 0, matches the last argument passed to DecodeExpanderImage below.
        // Tests that compare against makeModel(0, false, 4242) use it as the state of a model the
        // reading did not touch.
        auto target = makeModel(0, dynamicTarget, 4242);
        // These values differ from fillCnFields' 0xC3/0x5E. A CN read shows the code came from
        // memory, and a read of another expander shows 0x11 survives.
        target->SystemCode = 0x11;
        target->SystemCodeLow = 0x22;
        // Other expanders' images do not restore the system flags, so the programmed ones are
        // copied in. Otherwise header comparisons that depend on them would fail.
        if (i != 0) target->SystemFlags = programmed.SystemFlags;  // only the CN gives back the system flags
        keepReadValues(programmed, *target, i);
        // A fixed seed makes the re-initialisation draws repeatable;
        // WhatTheMemoryDoesNotHoldComesFromReinitialisation builds its expected model with the
        // same seed 99.
        CRandomSequence rnd(99);
        DecodeExpanderImage(*target, i, rom, how, rnd, 0);
        return target;
    }
};

TEST_F(RoundTrip, StaticTmekCnCarriesEveryField) {
    // A static model whose CN carries every field, plus expanders 1 and 4 at their own addresses,
    // so the CN's table of other expanders has entries to restore.
    auto m = makeModel(0, false);
    fillCnFields(*m);
    fillCarriedFields(*m, 0);
    addExpander(*m, 1, 0x100);
    addExpander(*m, 4, 0x157);
    const auto rom = writeImage(BuildExpanderImage(*m, 0, false));

    // The target is built dynamic while the programmed model is static, so a static result can
    // only come from the image.
    const auto back = readBack(*m, 0, rom, {}, true);
    expectCnFieldsEqual(*m, *back);
    expectExpanderFieldsEqual(*m, *back, 0);
    expectLinkCodeHeadsEqual(*m, *back, 0);
    EXPECT_FALSE(isDynamicRouting(*back));  // the routing mode comes from identity byte 2
    // From a static CN, each other expander's presence is read back, and so is the address of each
    // present one.
    for (int k = 1; k < kExpanderCount; ++k) {
        EXPECT_EQ(isExpanderPresent(*back, k), isExpanderPresent(*m, k)) << k;
        if (!isExpanderPresent(*m, k)) continue;
        EXPECT_EQ(ExpanderHeaderBits::Address::get(back->Expanders[k].ExpanderHeader),
                  ExpanderHeaderBits::Address::get(m->Expanders[k].ExpanderHeader));
    }
    // A completed reading leaves the CN marked as programmed and not as changed.
    EXPECT_TRUE(ExpanderStateBits::Programmed::test(back->Expanders[0].ExpanderState));
    EXPECT_FALSE(ExpanderStateBits::Changed::test(back->Expanders[0].ExpanderState));
}

TEST_F(RoundTrip, DynamicCnCarriesNodeCodesRoutersAndNumberedAddresses) {
    auto m = makeModel(0, true);
    fillCnFields(*m);
    fillCarriedFields(*m, 0);
    addExpander(*m, 6, dynamicAddress(6));
    addRouter(*m, 0);
    addRouter(*m, 9);
    const auto rom = writeImage(BuildExpanderImage(*m, 0, false));

    // With nodeCodesRead set, the node codes are taken from the image; the second read below
    // leaves it off.
    const auto back = readBack(*m, 0, rom, {.direct = true, .nodeCodesRead = true});
    EXPECT_TRUE(isDynamicRouting(*back));
    EXPECT_EQ(std::memcmp(back->NodeCodes, m->NodeCodes, sizeof m->NodeCodes), 0);
    expectCnFieldsEqual(*m, *back);
    expectExpanderFieldsEqual(*m, *back, 0);
    // The low 11 header bits hold the dynamic address with bit 10 (0x400) set.
    EXPECT_EQ(back->Expanders[6].ExpanderHeader & 0x7FFu, 0x400u | dynamicAddress(6));
    for (int r = 0; r < kRouterCount; ++r) {
        const bool present = r == 0 || r == 9;
        EXPECT_EQ(RouterFlagsBits::Present::test(back->Routers[r].RouterFlags), present) << r;
        if (!present) continue;
        // Router r sits at dynamicAddress(16 + r), so router 9 is at dynamicAddress(25).
        EXPECT_EQ(RouterFlagsBits::Address::get(back->Routers[r].RouterFlags), dynamicAddress(16 + r));
    }

    const auto withoutPart3 = readBack(*m, 0, rom, {.direct = true, .nodeCodesRead = false});
    const auto untouched = makeModel(0, false, 4242);
    // Without nodeCodesRead, the node codes stay as a model made with the same arguments has them.
    EXPECT_EQ(std::memcmp(withoutPart3->NodeCodes, untouched->NodeCodes, sizeof m->NodeCodes), 0);
}

TEST_F(RoundTrip, OtherExpanderCarriesItsOwnFieldsAndLeavesTheSystemAlone) {
    auto m = makeModel(0, false);
    addExpander(*m, 3, 0x2D0);
    fillCarriedFields(*m, 3);
    fillCnFields(*m);
    const auto rom = writeImage(BuildExpanderImage(*m, 3, false));

    const auto back = readBack(*m, 3, rom);
    expectExpanderFieldsEqual(*m, *back, 3);
    expectLinkCodeHeadsEqual(*m, *back, 3);
    const auto fresh = makeModel(0, false, 4242);
    // 0x11 is the value readBack put into the target, so the image of expander 3 left the system
    // code unchanged.
    EXPECT_EQ(back->SystemCode, 0x11);
    EXPECT_EQ(back->JammingLevel, fresh->JammingLevel);
    EXPECT_EQ(back->CnOptions, fresh->CnOptions);
    EXPECT_EQ(std::memcmp(back->GlobalPartitionCodes, fresh->GlobalPartitionCodes, 32), 0);
    EXPECT_EQ(std::memcmp(back->SorvelPartitionNumbers, fresh->SorvelPartitionNumbers, 16), 0);
}

TEST_F(RoundTrip, RemoteImageOverALocallyProgrammedMemoryKeepsOnlyTheLinkCodes) {
    auto m = makeModel(0, false);
    addExpander(*m, 3, 0x2D0);
    // The memory first holds a local image of the unchanged model. The remote image of the changed
    // model is then written over it.
    const auto before = writeImage(BuildExpanderImage(*m, 3, false));
    auto changed = std::make_unique<SystemModel>(*m);
    fillCarriedFields(*changed, 3);
    // Flipping byte 0 of each link code makes the heads of m and changed differ, which shows whose
    // heads survive.
    for (auto& code : changed->Expanders[3].LinkCodes) code[0] ^= 0xFF;
    const auto rom = writeImage(BuildExpanderImage(*changed, 3, true), before);

    // direct = false reads the memory as written from a distance.
    const auto back = readBack(*changed, 3, rom, {.direct = false});
    expectExpanderFieldsEqual(*changed, *back, 3);
    expectLinkCodeHeadsEqual(*m, *back, 3);  // a remote image does not write them
}

TEST_F(RoundTrip, SignalLineTablesOfTheCn) {
    auto m = makeModel(0, false);
    // The CN is added as type 1, which affects how the signal line tables are written.
    addExpander(*m, 0, 0, 1);
    // Each entry is 0x80 | a, so no two of the 64 entries are equal.
    for (int a = 0; a < 64; ++a) m->Lumeri2KTable[a] = static_cast<std::uint8_t>(0x80 | a);
    ModelFlagsBits::LoopSupervision::assign(m->ModelFlags, 8);
    auto back = readBack(*m, 0, writeImage(BuildExpanderImage(*m, 0, false)));
    EXPECT_EQ(std::memcmp(back->Lumeri2KTable, m->Lumeri2KTable, 64), 0);
    EXPECT_EQ(ModelFlagsBits::LoopSupervision::get(back->ModelFlags), 8u);

    // The Lumeri-240 table reads back as the expander holds it: device entries with their class codes.
    ExpanderHeaderBits::ExpanderType::assign(m->Expanders[0].ExpanderHeader, 2);
    // Device 5 of expander 2 is given type 6, which the address table refers to.
    DeviceWordBits::Type::assign(m->Expanders[2].Devices[5].DeviceWord, 6);
    m->Lumeri240Table[0] = 0x4408;  // expander 2, device 5
    m->Lumeri240Table[1] = 0x6000;
    m->Lumeri240Table[255] = 0x0042;
    back = readBack(*m, 0, writeImage(BuildExpanderImage(*m, 0, false)));
    const auto expected = BuildAddressTable(*m);
    // The entry comes back as 0x4448, that is 0x4408 with 0x40 added. BuildAddressTable produces
    // the same value, and the loop checks all 256 entries against it.
    EXPECT_EQ(back->Lumeri240Table[0], 0x4448);
    for (int n = 0; n < 256; ++n) ASSERT_EQ(back->Lumeri240Table[n], expected[n]) << n;
}

// ---------------------------------------------------------------- where reading deliberately differs

TEST_F(RoundTrip, OptionBitsReadBackOnlyFromKindsFourToSix) {
    // Identities 0x18 through 0x68 step by 0x10. Only those whose identityKind is 4 or more are
    // expected to give the option bits back.
    for (std::uint8_t identity : {0x18, 0x28, 0x38, 0x48, 0x58, 0x68}) {
        auto m = makeModel(0, false);
        addExpander(*m, 2, 0x200);
        m->ExpanderIdentity[2] = identity;
        // Bit 2 of each mask belongs to expander 2.
        m->ExpanderOptionMaskA = 0x0004;
        m->ExpanderOptionMaskB = 0x0004;
        const auto back = readBack(*m, 2, writeImage(BuildExpanderImage(*m, 2, false)));
        const bool written = identityKind(identity) >= 4;
        EXPECT_EQ(back->ExpanderOptionMaskA == 0x0004, written) << int(identity);
        EXPECT_EQ(back->ExpanderOptionMaskB == 0x0004, written) << int(identity);
    }
}

TEST_F(RoundTrip, PowerSupplyControlsReadBackOnlyFromTheTmekFamily) {
    // Only type 0 is expected to read back with both power controls on; types 1-3 read back with
    // both off.
    for (std::uint32_t type : {0u, 1u, 2u, 3u}) {
        auto m = makeModel(0, false);
        addExpander(*m, 2, 0x200, type);
        ExpanderHeaderBits::SecondaryPower::assign(m->Expanders[2].ExpanderHeader, 1);
        const auto back = readBack(*m, 2, writeImage(BuildExpanderImage(*m, 2, false)));
        const std::uint32_t h = back->Expanders[2].ExpanderHeader;
        // Other types hold 0x0F in byte 7, which reads back as both controls off.
        EXPECT_EQ(ExpanderHeaderBits::PrimaryPower::test(h), type == 0) << type;
        EXPECT_EQ(ExpanderHeaderBits::SecondaryPower::test(h), type == 0) << type;
    }
}

TEST_F(RoundTrip, WhatTheMemoryDoesNotHoldComesFromReinitialisation) {
    auto m = makeModel(0, false);
    addExpander(*m, 3, 0x2D0);
    fillCarriedFields(*m, 3);
    const auto rom = writeImage(BuildExpanderImage(*m, 3, false));

    // A target already holding values the image does not carry: access codes, a pending code
    // change, comments, names, identity and subtype.
    auto target = makeModel(0, false, 4242);
    keepReadValues(*m, *target, 3);
    storeAccessCode(target->Expanders[3].AccessCode, makeAccessCode(0x1357));
    storeAccessCode(target->Expanders[3].NewAccessCode, makeAccessCode(0x2468));
    ExpanderStateBits::CodeChangePending::assign(target->Expanders[3].ExpanderState, 1);
    std::strcpy(target->PartitionComments[3][0], "Hall");
    std::strcpy(target->UserNames[3][0], "Anna");
    std::strcpy(target->Comments[3][5], "Door");
    target->ExpanderIdentity[3] = 0x2B;
    target->ExpanderSubtype[3] = 0x20;
    // A copy re-initialised with the same seed and argument 0 yields the draws the decoding is
    // expected to make.
    auto expectedReinit = std::make_unique<SystemModel>(*target);
    CRandomSequence sameDraws(99);
    InitExpanderRecord(*expectedReinit, 3, sameDraws, 0);

    CRandomSequence rnd(99);
    DecodeExpanderImage(*target, 3, rom, {}, rnd, 0);
    EXPECT_EQ(accessCodeDigits(target->Expanders[3].AccessCode), "1357");  // kept
    // The new access code is replaced by the decoding, and the pending change is cleared.
    EXPECT_EQ(accessCodeDigits(target->Expanders[3].NewAccessCode), "4725");
    EXPECT_FALSE(ExpanderStateBits::CodeChangePending::test(target->Expanders[3].ExpanderState));
    // Comments, user names and device comments are emptied rather than kept.
    EXPECT_EQ(target->PartitionComments[3][0][0], 0);
    EXPECT_EQ(target->UserNames[3][0][0], 0);
    EXPECT_EQ(target->Comments[3][5][0], 0);
    // Identity and subtype stay as the target had them, even though the model built the image with
    // other values.
    EXPECT_EQ(target->ExpanderIdentity[3], 0x2B);
    EXPECT_EQ(target->ExpanderSubtype[3], 0x20u);
    // Bytes 4-7 of each link code are not in the memory: they are the re-initialisation's draws.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(std::memcmp(target->Expanders[3].LinkCodes[c] + 4,
                              expectedReinit->Expanders[3].LinkCodes[c] + 4, 4),
                  0);
    }
}

TEST_F(RoundTrip, SystemTablesAreTakenFromTheCnOnly) {
    auto m = makeModel(0, false);
    addExpander(*m, 3, 0x2D0, 0);
    addExpander(*m, 4, 0x300, 1);
    RomImage rom = writeImage(BuildExpanderImage(*m, 3, false));
    // Only the first eight bytes are non-zero; the same array is written into four system areas of
    // expander 3's memory.
    const std::uint8_t stale[64] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    rom.write(kRomGlobalPartitionCodes, std::span(stale, 32));
    rom.write(kRomSorvelPartitionNumbers, std::span(stale, 16));
    rom.write(kRomSignalLineTable, std::span(stale, 64));
    rom.write(kRomLoopSupervision, std::span(stale, 1));

    const auto fresh = makeModel(0, false, 4242);
    // Expander 3 (type 0) and expander 4 (type 1) are both read from this memory, and neither one
    // takes the stale tables.
    for (int i : {3, 4}) {
        const auto back = readBack(*m, i, rom);
        EXPECT_EQ(std::memcmp(back->GlobalPartitionCodes, fresh->GlobalPartitionCodes, 32), 0) << i;
        EXPECT_EQ(std::memcmp(back->SorvelPartitionNumbers, fresh->SorvelPartitionNumbers, 16), 0) << i;
        EXPECT_EQ(std::memcmp(back->Lumeri2KTable, fresh->Lumeri2KTable, 64), 0) << i;
        EXPECT_EQ(back->ModelFlags, fresh->ModelFlags) << i;
    }
}

// Expander 13's entry 00 16 gives address 0, the CN's own: no expander. Were it read as present, the CN's
// image built from the model would list it as absent (00 00) and still put its partitions, all on global
// partition 1 in a model whose new expanders join the first, into that partition's masks.
TEST_F(RoundTrip, StaticEntryOfAddressZeroListsNoExpander) {
    auto m = makeModel(0, false);
    addExpander(*m, 2, 0x100);
    // Partitions 0 and 15 of the CN are put on global partition 1, which gives byte 0 = 0x01 and
    // byte 1 = 0x80 in its mask.
    PartitionBits::GlobalPartition::assign(m->Expanders[0].Partitions[0].Word0, 1);
    PartitionBits::GlobalPartition::assign(m->Expanders[0].Partitions[15].Word0, 1);
    RomImage rom = writeImage(BuildExpanderImage(*m, 0, false));
    const std::uint8_t entry[] = {0x00, 0x16};
    // Each table entry is two bytes long, so expander 13's entry starts at byte 26.
    rom.write(kRomExpanderAddressTable + 2 * 13, entry);

    // This target adds new expanders to the first global partition, and the decoding is given the
    // same setting.
    auto target = makeModel(testing::kAddToFirstGlobal, false, 4242);
    keepReadValues(*m, *target, 0);
    CRandomSequence rnd(99);
    DecodeExpanderImage(*target, 0, rom, {}, rnd, testing::kAddToFirstGlobal);
    EXPECT_FALSE(isExpanderPresent(*target, 13));
    EXPECT_TRUE(isExpanderPresent(*target, 2));

    const auto again = writeImage(BuildExpanderImage(*target, 0, false));
    const auto area = [&again](std::uint32_t address) {
        const auto bytes = again.area<32>(address);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    std::vector<std::uint8_t> table(32, 0);
    // Expander 2's entry starts at byte 4 (2 × 2).
    table[4] = 0x40;  // expander 2 at 0x100
    EXPECT_EQ(area(kRomExpanderAddressTable), table);
    std::vector<std::uint8_t> firstMasks(32, 0);
    firstMasks[0] = 0x01;  // the CN: partitions 0 and 15
    firstMasks[1] = 0x80;
    firstMasks[4] = 0xFF;  // expander 2: the model's record, all its partitions on the first
    firstMasks[5] = 0xFF;
    EXPECT_EQ(area(kRomGlobalPartitionMasks), firstMasks);

    // What was read and written reads back as the same model, so the next image is the same.
    auto reread = makeModel(testing::kAddToFirstGlobal, false, 4242);
    keepReadValues(*m, *reread, 0);
    // The same rnd continues here, so the draws differ from the first decoding; the equality below
    // still holds.
    DecodeExpanderImage(*reread, 0, again, {}, rnd, testing::kAddToFirstGlobal);
    const auto third = writeImage(BuildExpanderImage(*reread, 0, false));
    // Byte-for-byte equality shows that decoding and rebuilding have reached a fixed point.
    EXPECT_TRUE(std::equal(third.bytes().begin(), third.bytes().end(), again.bytes().begin()));
}

TEST_F(RoundTrip, SystemDeviceAreasOfTheCnByMemorySize) {
    for (std::uint8_t identity : {0x18, 0x28, 0x58}) {
        auto m = makeModel(0, false);
        m->ExpanderIdentity[0] = identity;
        RomImage rom = writeImage(BuildExpanderImage(*m, 0, false));
        // The first four bytes fill the two system device slots with a type byte and a block byte
        // each.
        const std::uint8_t systemSlots[16] = {0x28, 0x21, 0x0C, 0x48};
        rom.write(kRomSystemDevices, systemSlots);
        std::uint8_t block[64];
        // Block k is filled with 0x40 + k, so block 0 holds 0x40 and block 21 holds 0x55. Block 0
        // lives at its own address, and block k at kRomSystemDeviceBlocks + 64k.
        for (int k = 0; k <= 21; ++k) {
            std::memset(block, 0x40 + k, sizeof block);
            rom.write(k == 0 ? kRomSystemDeviceBlock0 : kRomSystemDeviceBlocks + 64 * k, block);
        }
        const auto back = readBack(*m, 0, rom);
        SCOPED_TRACE(int(identity));
        EXPECT_EQ(back->SystemDevices[0].TypeByte, 0x28);
        EXPECT_EQ(back->SystemDevices[0].BlockByte, 0x21);
        EXPECT_EQ(back->SystemDevices[1].TypeByte, 0x0C);
        // Block 0 is read back from every memory size.
        EXPECT_EQ(back->SystemDeviceBlocks[0][63], 0x40);
        const bool large = identityKind(identity) >= 2;  // blocks 1-21 exist from kind 2 on
        EXPECT_EQ(back->SystemDeviceBlocks[1][0], large ? 0x41 : 0x00);
        EXPECT_EQ(back->SystemDeviceBlocks[21][63], large ? 0x55 : 0x00);
    }
}

TEST_F(RoundTrip, GlobalMirrorsOfAnotherExpanderReadBackAsTheirEntriesSay) {
    auto m = makeModel(0, false);
    addExpander(*m, 3, 0x2D0);
    auto& d = m->Expanders[3].Devices[50];
    std::uint32_t w = d.DeviceWord;
    DeviceWordBits::Present::assign(w, 1);
    DeviceWordBits::Type::assign(w, 4);
    DeviceWordBits::Partition::assign(w, 7);
    DeviceWordBits::SupervisionPeriod::assign(w, 2);
    d.DeviceWord = w;
    // Block byte 0xE3 comes back as 0x03 in the mirror, so its top three bits are not kept.
    d.DeviceOptions = 0x81;
    d.DeviceBlockByte = 0xE3;
    m->DeviceSubtypes[3][50] = 5;
    // The CN's global device data for entry 2 is filled here, but this image belongs to expander
    // 3, so it reads back as in a fresh model.
    std::memset(m->GlobalDeviceData[2], 0x77, 4);

    const auto back = readBack(*m, 3, writeImage(BuildExpanderImage(*m, 3, false)));
    const auto& r = back->Expanders[3].Devices[50];
    // The mirror carries the type alone and no partition; the expander then holds it as stored.
    EXPECT_EQ(DeviceWordBits::Type::get(r.DeviceWord), 4u);
    // Subtype 5 is not carried by the mirror and reads back as 0.
    EXPECT_EQ(back->DeviceSubtypes[3][50], 0);
    EXPECT_EQ(DeviceWordBits::Partition::get(r.DeviceWord), 0u);
    EXPECT_EQ(DeviceWordBits::SupervisionPeriod::get(r.DeviceWord), 2u);
    // A mirrored device reads back marked as stored.
    EXPECT_TRUE(DeviceWordBits::Stored::test(r.DeviceWord));
    EXPECT_EQ(r.DeviceOptions, 0x81);
    EXPECT_EQ(r.DeviceBlockByte, 0x03);
    const auto fresh = makeModel(0, false, 4242);
    EXPECT_EQ(std::memcmp(back->GlobalDeviceData, fresh->GlobalDeviceData, 64), 0);  // the CN's only
    // A slot that the memory leaves blank is emptied.
    EXPECT_FALSE(isDevicePresent(back->Expanders[3].Devices[49]));
}

// ---------------------------------------------------------------- device records

class DeviceRecord : public ::testing::Test {
protected:
    void SetUp() override {
        m = makeModel(0, false);
        // ext holds 0xA0..0xBF, so a copied block is easy to tell from an untouched one.
        for (int n = 0; n < 32; ++n) ext[n] = static_cast<std::uint8_t>(0xA0 + n);
    }
    std::unique_ptr<SystemModel> m;
    // Three radio setting bytes are passed to every decoded record.
    std::array<std::uint8_t, 3> radio = {0x0C, 0x21, 0x7E};
    std::array<std::uint8_t, 32> ext{};
};

TEST_F(DeviceRecord, EntryFieldsLandOnTheirBits) {
    // byte 0 = subtype 5 << 5 | type 4; byte 1 = supervision on | period 2 << 5 | bit 4 (ignored) | partition
    // 8
    const std::array<std::uint8_t, 8> entry = {0xA4, 0xD7, 0x81, 0xE6, 1, 2, 3, 4};
    // Byte 1's low nibble 7 becomes partition field 7 and bit 4 is dropped. Bytes 2 and 3 become
    // the options and the whole block byte. Bytes 4-7 go nowhere, since device 9 of expander 2 is
    // not a CN global slot.
    DecodeDeviceRecord(*m, 2, 9, entry, radio, 6, ext);
    const auto& d = m->Expanders[2].Devices[9];
    // address 9, present, stored, type 4 << 9, partition 7 << 14, period 2 << 18, supervision on; the radio
    // and programming marks cleared
    EXPECT_EQ(d.DeviceWord, 9u | 0x40 | 0x80 | 4u << 9 | 7u << 14 | 2u << 18 | 1u << 20);
    EXPECT_EQ(m->DeviceSubtypes[2][9], 5);
    EXPECT_EQ(d.DeviceOptions, 0x81);
    EXPECT_EQ(d.DeviceBlockByte, 0xE6);
    EXPECT_EQ(d.RadioSettings[0], 0x0C);
    EXPECT_EQ(d.RadioSettings[2], 0x7E);
    EXPECT_EQ(std::memcmp(m->Expanders[2].ExtBlocks[6].Bytes, ext.data(), 32), 0);  // type 4: a control unit
}

// Empty entries start with 0x00 or 0xFF, and both markers are tested with the same stale record.
TEST_F(DeviceRecord, EmptyEntriesClearOnlyAddressAndPresence) {
    for (std::uint8_t mark : {0x00, 0xFF}) {
        auto& d = m->Expanders[1].Devices[12];
        d.DeviceWord = 0x3FFFFF;
        d.DeviceOptions = 0x55;
        d.RadioSettings[1] = 0x66;
        const std::array<std::uint8_t, 8> entry = {mark, 0x01, 0x02, 0x03, 0, 0, 0, 0};
        DecodeDeviceRecord(*m, 1, 12, entry, radio, 3, ext);
        // 0x3FFFFF becomes 0x3FFF80. The address bits 0-5 and the presence bit 0x40 are cleared,
        // while the stored bit 0x80 and everything above it stay.
        EXPECT_EQ(d.DeviceWord, 0x3FFF80u) << int(mark);
        EXPECT_EQ(d.DeviceOptions, 0x55);
        EXPECT_EQ(d.RadioSettings[1], 0x66);
        // No extension block is copied for an empty entry: byte 31 is not ext's 0xBF.
        EXPECT_NE(m->Expanders[1].ExtBlocks[3].Bytes[31], ext[31]);
    }
}

TEST_F(DeviceRecord, ExtensionBlocksOnlyForControlUnits) {
    for (int type = 0; type < 32; ++type) {
        auto model = makeModel(0, false);
        const std::array<std::uint8_t, 8> entry = {std::uint8_t(type), 0, 0, 7, 0, 0, 0, 0};
        // The skip comes after the entry is built; type 0 would be read as an empty slot and tests
        // nothing.
        if (type == 0) continue;  // 0x00 is an empty slot
        DecodeDeviceRecord(*model, 0, 3, entry, radio, 7, ext);
        // Only 26 bytes are compared, because for some units the decoding rewrites bytes 26-29
        // (see the actuating block test).
        const bool copied = std::memcmp(model->Expanders[0].ExtBlocks[7].Bytes, ext.data(), 26) == 0;
        EXPECT_EQ(copied, IsControlUnitType(type)) << type;
    }
}

TEST_F(DeviceRecord, ActuatingBlockKeepsTheGroupsOfRegisteredKeysOnly) {
    // Group bytes 26-29 start at 0xFF, so only the registered keys' bits can survive.
    std::memset(ext.data() + 26, 0xFF, 4);
    // Bytes 30-31 form the 16-bit key mask, low byte first: 0x05, 0x00 gives 0x0005, stored as the
    // device's word.
    ext[30] = 0x05;  // keys 0 and 2
    ext[31] = 0x00;
    const std::array<std::uint8_t, 8> entry = {0x0E, 0x00, 0x00, 0x04, 0, 0, 0, 0};
    DecodeDeviceRecord(*m, 5, 20, entry, radio, 4, ext);
    EXPECT_EQ(m->DeviceWords[5][20], 0x0005u);
    const auto& b = m->Expanders[5].ExtBlocks[4].Bytes;
    // Each key has two group bits: key k sits in byte 26 + k/4 at bits 2*(k%4). Keys 0 and 2 give
    // 0x03 | 0x30 = 0x33.
    EXPECT_EQ(b[26], 0x33);  // key 0: bits 0-1, key 2: bits 4-5
    EXPECT_EQ(b[27], 0x00);
    EXPECT_EQ(b[28], 0x00);
    EXPECT_EQ(b[29], 0x00);

    ext[30] = 0x00;
    ext[31] = 0x80;  // key 15: bits 6-7 of byte 29
    DecodeDeviceRecord(*m, 5, 20, entry, radio, 4, ext);
    // The second decoding replaces the first: key 15 alone keeps bits 6-7 of byte 29 (0xC0), and
    // byte 26 is cleared.
    EXPECT_EQ(m->DeviceWords[5][20], 0x8000u);
    EXPECT_EQ(b[26], 0x00);
    EXPECT_EQ(b[29], 0xC0);
}

TEST_F(DeviceRecord, RadioIdentifiersOfTheCnsGlobalDevices) {
    const std::array<std::uint8_t, 8> entry = {0x02, 0x00, 0x00, 0x00, 0xCA, 0xFE, 0xBA, 0xBE};
    // Bytes 4-7 of an entry in CN slot 63 go to global device entry 15 (63 - 48).
    DecodeDeviceRecord(*m, 0, 63, entry, radio, 0, ext);
    EXPECT_EQ(m->GlobalDeviceData[15][0], 0xCA);
    EXPECT_EQ(m->GlobalDeviceData[15][3], 0xBE);
    DecodeDeviceRecord(*m, 0, 47, entry, radio, 0, ext);  // not a global slot
    DecodeDeviceRecord(*m, 4, 48, entry, radio, 0, ext);  // a mirror: not the CN
    // Slot 47 of the CN and slot 48 of expander 4 write nothing, so entry 0 stays at 0x00.
    EXPECT_EQ(m->GlobalDeviceData[0][0], 0x00);
}

// ---------------------------------------------------------------- routers

TEST(RouterReadBack, KeepsAddressKindCodeAndIdentityAndTakesThePowerControls) {
    auto m = makeModel(0, true);
    addRouter(*m, 5);
    auto& rec = m->Routers[5];
    RouterFlagsBits::Kind::assign(rec.RouterFlags, 3);
    RouterFlagsBits::ControlPeriod::assign(rec.RouterFlags, 2);
    RouterFlagsBits::CodeChangePending::assign(rec.RouterFlags, 1);
    storeAccessCode(rec.AccessCode, makeAccessCode(0x9876));
    rec.Identity = 0x38;
    // The identity block has byte 2 = 0x35, byte 6 = 0x05 and byte 7 = 0x07; the power controls
    // are taken from byte 7.
    DecodeRouterImage(*m, 5, IdentityBlock{0, 0, 0x35, 0, 0, 0, 0x05, 0x07});
    const std::uint32_t f = rec.RouterFlags;
    // Router 5's address is dynamicAddress(21), that is 16 + 5, as with the routers of the dynamic
    // CN.
    EXPECT_EQ(RouterFlagsBits::Address::get(f), dynamicAddress(21));
    EXPECT_EQ(RouterFlagsBits::Kind::get(f), 3u);
    EXPECT_TRUE(RouterFlagsBits::Present::test(f));
    EXPECT_TRUE(RouterFlagsBits::Programmed::test(f));
    EXPECT_FALSE(RouterFlagsBits::Changed::test(f));
    // Reading clears the pending code change and the changed mark, and sets present and
    // programmed.
    EXPECT_FALSE(RouterFlagsBits::CodeChangePending::test(f));
    EXPECT_EQ(RouterFlagsBits::ControlPeriod::get(f), 0u);  // 0x67A2 is not read back
    EXPECT_FALSE(RouterFlagsBits::PrimaryPower::test(f));   // byte 7 bit 2 set
    EXPECT_TRUE(RouterFlagsBits::SecondaryPower::test(f));
    // The access code and the identity stay as the model held them before the reading.
    EXPECT_EQ(accessCodeDigits(rec.AccessCode), "9876");
    EXPECT_EQ(rec.Identity, 0x38);
}

}  // namespace
}  // namespace vessari
