// The keypad's configuration image: the bytes a hand-built model gives, and what an import takes back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/model/model_defaults.h"
#include "core/programming/keypad_image.h"
#include "tests/core/programming/image_fixtures.h"
#include "tests/editor/test_models.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::repeat;

// Copies bytes [address, address + count) of the image for comparison. Addresses are offsets into
// the 0x8F00-byte image.
Bytes at(const KeypadImage& image, std::size_t address, std::size_t count) {
    return {image.begin() + static_cast<std::ptrdiff_t>(address),
            image.begin() + static_cast<std::ptrdiff_t>(address + count)};
}

Bytes text(const char* s) {
    // The string's bytes without the terminator.
    return {s, s + std::strlen(s)};
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void setPartitionName(SystemModel& m, int i, int p, const char* name) {
    // Zeroing the whole field first leaves zeros after a short name, and the import reads the name
    // back up to the first zero.
    std::memset(m.PartitionComments[i][p], 0, sizeof m.PartitionComments[i][p]);
    std::memcpy(m.PartitionComments[i][p], name, std::strlen(name));
}

// A static-routing system, code 0x5A3C on channel 3: the CN (a TMEK, programmed as kind 0x58) and expander 2
// at 0.0.0.1.2 (never programmed), with a device, partitions, users, relays and codes worth reading back.
std::unique_ptr<SystemModel> handBuiltModel() {
    auto m = test::emptyModel();
    m->SystemCode = 0x5A;
    m->SystemCodeLow = 0x3C;
    SystemFlagsBits::ChannelCode::assign(m->SystemFlags, 3);
    SystemFlagsBits::SorvelBase::assign(m->SystemFlags, 0x15);
    SystemFlagsBits::SorvelSupport::assign(m->SystemFlags, 1);
    SystemOptionsBits::LongRange::assign(m->SystemOptions, 1);
    m->JammingLevel = 0x21;
    m->JammingDuration = 0x09;
    // The CN at expander 0. Expander 2 follows at 0x006; the test expects its kind byte at 0x8160
    // + 2 to be 0x11.
    test::addExpander(*m, 0, 0);
    m->ExpanderIdentity[0] = 0x58;
    test::addExpander(*m, 2, 0x006, 0, false);
    // Expected back from an import unchanged, and shown as mask A in expander 2's row at 0x8E20.
    m->ExpanderOptionMaskA = 0x0004;  // expander 2
    auto& cn = m->Expanders[0];
    // Primary power supervised, secondary not; control period 2, supervision period 1, no arming on a fault.
    cn.ExpanderHeader |=
        ExpanderHeaderBits::PrimaryPower::kMask | ExpanderHeaderBits::ControlPeriod::set(0, 2) |
        ExpanderHeaderBits::SupervisionPeriod::set(0, 1) | ExpanderHeaderBits::NoArmOnFault::kMask |
        ExpanderHeaderBits::OwnRelays::set(0, 0x05) | ExpanderHeaderBits::CnRelays::set(0, 0x12);
    const std::uint8_t code[4] = {0x12, 0x34, 0xA5, 0x5A};
    const std::uint8_t newCode[4] = {0x43, 0x21, 0xA5, 0x5A};
    std::memcpy(cn.AccessCode, code, 4);
    std::memcpy(cn.NewAccessCode, newCode, 4);
    // With the change pending, the CN row at 0x8E00 carries both the current code (bytes 8-11) and
    // the new one (bytes 12-15).
    ExpanderStateBits::CodeChangePending::assign(cn.ExpanderState, 1);

    // Slot 3: type 2, subtype 5, partition 4, supervision period 2 and on; not stored, not programmed, radio
    // pending.
    auto& d = test::addDevice(*m, 0, 3, 2, 5,
                              DeviceWordBits::NotProgrammed::kMask | DeviceWordBits::RadioPending::kMask |
                                  DeviceWordBits::Partition::set(0, 3) |
                                  DeviceWordBits::SupervisionPeriod::set(0, 2) |
                                  DeviceWordBits::Supervision::kMask);
    d.DeviceOptions = 0x11;
    d.DeviceBlockByte = 0x22;
    d.RadioSettings[0] = 0x33;
    d.RadioSettings[1] = 0x44;
    d.RadioSettings[2] = 0x55;
    // Extension block 1 of the CN holds 1..32 and is expected at 0x0200 + 32 * 1 = 0x0220.
    for (int k = 0; k < 32; ++k) cn.ExtBlocks[1].Bytes[k] = static_cast<std::uint8_t>(k + 1);

    // Partition 0: global partition 3, fire reset on disarming, fire warning on one; delays 5 and 7; lobby
    // 0x1234; a name of 15 characters.
    cn.Partitions[0].Word0 = PartitionBits::GlobalPartition::set(0, 3) |
                             PartitionBits::LobbyMask::set(0, 0x1234) |
                             PartitionBits::OwnRelays::set(0, 0x03) | PartitionBits::CnRelays::set(0, 0x11);
    cn.Partitions[0].Word1 =
        PartitionBits1::ArmingDelay::set(0, 5) | PartitionBits1::DisarmingDelay::set(0, 7) |
        PartitionBits1::FireResetOnDisarm::kMask | PartitionBits1::FireWarningOnOne::kMask;
    m->AutoRearmTime[0][0] = 9;
    // 15 characters, of which the image keeps the first 10.
    setPartitionName(*m, 0, 0, "Warehouse-North");
    setPartitionName(*m, 0, 2, "Hall");

    // Code 0x1234 is written high byte first and mask 0x0003 low byte first: 12 34 03 00 at
    // 0x8300.
    cn.Users[0] = {0x1234, 0x0003, kUserRegistered};
    cn.Users[1] = {kNoUser, 0, 0};
    // R1: own alarms and faults, CN fires; format 1. LA: format 4. SA: format 2.
    cn.Relays[0].Word0 =
        RelayBits::OwnFilter::set(0, 0x05) | RelayBits::CnFilter::set(0, 0x02) | RelayBits::Format::set(0, 1);
    cn.Relays[0].Delay = 30;
    cn.Relays[3].Word0 = RelayBits::Format::set(0, 4);
    cn.Relays[4].Word0 = RelayBits::Format::set(0, 2) | RelayBits::OwnFilter::set(0, 0x20);
    // 0xE3 goes into the image, but the import gives back only 0x03.
    m->RelayTimeLimitOn[0] = 0xE3;
    m->RelayTimeLimits[0] = 0x0102;
    m->RelayGroups[0] = 0x030405;
    m->CnOptions = 0x1B;
    // Eight bytes per channel, of which only LinkCodes[c][0..3] appear at 0x8200 + 4 * c.
    for (int c = 0; c < 4; ++c) {
        for (int n = 0; n < 8; ++n) cn.LinkCodes[c][n] = static_cast<std::uint8_t>(0x10 * c + n);
    }
    m->AutoRearmMask[0] = 0x8001;
    m->GlobalPartitionCodes[2][0] = 0x77;
    m->GlobalPartitionCodes[2][1] = 0x66;
    m->SorvelPartitionNumbers[2] = 0x05;
    m->GlobalDeviceData[1][2] = 0xAB;
    // TypeByte 0x2D and the next byte 0x23 appear at 0x810A.
    m->SystemDevices[1] = {0x2D, 0x23};
    m->SystemDeviceBlocks[3][0] = 0xC4;
    return m;
}

// A keypad bound to this system in slot 1, its long-range bit clear, name style with the 0xDA mark.
KeypadReadout boundReadout() {
    // The system code matches the model, so the keypad counts as bound here. The slot word is
    // copied into bytes 4-7 of the 32 bytes at 0x8118.
    KeypadReadout r;
    r.identity = {0x08, 0x09, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    r.systemCode = {0x5A, 0x3C};
    r.slotWord = {0xD1, 0xD2, 0xD3, 0xD4};
    return r;
}

TEST(KeypadImage, DeviceEntriesAndExtensionBlocks) {
    const auto m = handBuiltModel();
    const KeypadImage image = BuildKeypadImage(*m, boundReadout());
    // 0x8F00 bytes; the import accepts only this size (kKeypadImageSize).
    ASSERT_EQ(image.size(), 0x8F00u);
    // 8 bytes per device slot, so slot 3 starts at 3 * 8 = 0x18 and slot 4 at 0x20.
    EXPECT_EQ(at(image, 0x0018, 8), (Bytes{0xA2, 0xC3, 0x11, 0x22, 0x33, 0x44, 0x55, 0xE0}));
    EXPECT_EQ(at(image, 0x0020, 8), repeat(0xFF, 8));  // an empty slot
    Bytes block1;
    for (int k = 0; k < 32; ++k) block1.push_back(static_cast<std::uint8_t>(k + 1));
    EXPECT_EQ(at(image, 0x0220, 32), block1);
    // Every expander's blocks go, present or not.
    EXPECT_EQ(at(image, 0x0600 * 5 + 0x200, 32), repeat(0x00, 32));
}

TEST(KeypadImage, PartitionsWithTheirNames) {
    const auto m = handBuiltModel();
    const KeypadImage image = BuildKeypadImage(*m, boundReadout());
    // Cut to 10 characters and marked.
    EXPECT_EQ(at(image, 0x7000, 16), join({{0x62, 0x57, 0x34, 0x12, 0x09}, text("Warehouse-"), {0xDA}}));
    // No global partition: its low bits are 0x0F; no fire warning on one: 0x80. The default name with its
    // mark.
    EXPECT_EQ(at(image, 0x7010, 16), join({{0x8F, 0x00, 0x00, 0x00, 0x00}, text("Partition"), {0xDA, 0xFF}}));
    // Partition 2's name area starts 5 bytes into its record, at 0x7025.
    EXPECT_EQ(at(image, 0x7025, 11), join({text("Hall"), {0xDA}, repeat(0, 6)}));
    // Expander 15's last partition.
    EXPECT_EQ(at(image, 0x7FF0, 16), join({{0x8F, 0x00, 0x00, 0x00, 0x00}, text("Partition"), {0xDA, 0xFF}}));

    // A keypad whose style leaves the mark off.
    KeypadReadout plain = boundReadout();
    // Setting bit 1 of identity byte 0 selects the style without the mark.
    plain.identity[0] |= 0x02;
    const KeypadImage image2 = BuildKeypadImage(*m, plain);
    // The default name is padded with FF in place of the mark, while the 10-character name at
    // 0x7005 still ends in 0xDA.
    EXPECT_EQ(at(image2, 0x7015, 11), join({text("Partition"), {0xFF, 0xFF}}));
    EXPECT_EQ(at(image2, 0x7005, 11), join({text("Warehouse-"), {0xDA}}));

    // Both GlobalPartitionCodes[2] bytes, then FF FF, then SorvelPartitionNumbers[2].
    EXPECT_EQ(at(image, 0x8020, 5), (Bytes{0x77, 0x66, 0xFF, 0xFF, 0x05}));
}

TEST(KeypadImage, IdentityBoundOrNot) {
    const auto m = handBuiltModel();
    struct Case {
        const char* name;
        std::uint8_t byte1;
        std::array<std::uint8_t, 2> heldCode;
        Bytes identity;
        Bytes slotWords;
    };
    // Only a keypad bound here gets its slot word back, in bytes 4-7 of the 32.
    const Bytes ownSlot = join({repeat(0, 4), {0xD1, 0xD2, 0xD3, 0xD4}, repeat(0, 24)});
    // Byte 1 gets long range (bit 4) from the model; byte 4 the CN's Sorvel base.
    const Case cases[] = {
        {"bound here", 0x09, {0x5A, 0x3C}, {0x08, 0x19, 0x33, 0x44, 0x15, 0x66, 0x77, 0x88}, ownSlot},
        {"bound elsewhere",
         0x09,
         {0x5A, 0x3D},
         {0x00, 0x10, 0x33, 0x44, 0x15, 0x66, 0x77, 0x88},
         repeat(0, 32)},
        {"not bound", 0x01, {0x5A, 0x3C}, {0x00, 0x10, 0x33, 0x44, 0x15, 0x66, 0x77, 0x88}, repeat(0, 32)},
        {"long range dropped", 0xF9, {0x5A, 0x3C}, {0x08, 0xF9, 0x33, 0x44, 0x15, 0x66, 0x77, 0x88}, ownSlot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeypadReadout r = boundReadout();
        r.identity[1] = c.byte1;
        r.systemCode = c.heldCode;
        auto model = handBuiltModel();
        // Only the last case clears long range in the model. Its byte 1 then goes from 0xF9 to
        // 0xE9, with bit 4 cleared.
        if (c.byte1 == 0xF9) SystemOptionsBits::LongRange::assign(model->SystemOptions, 0);
        const KeypadImage image = BuildKeypadImage(*model, r);
        Bytes expected = c.identity;
        if (c.byte1 == 0xF9) expected[1] = 0xE9;
        EXPECT_EQ(at(image, 0x8100, 8), expected);
        EXPECT_EQ(at(image, 0x8118, 32), c.slotWords);
    }
}

TEST(KeypadImage, SystemRowsAndTables) {
    const auto m = handBuiltModel();
    const KeypadImage image = BuildKeypadImage(*m, boundReadout());
    // SystemDevices[1] lands at bytes 2-3 of 0x8108.
    EXPECT_EQ(at(image, 0x8108, 16), join({{0x00, 0x00, 0x2D, 0x23}, repeat(0, 12)}));
    // Static routing: the CN at 0, expander 2 at 0x006; kinds: programmed CN, unprogrammed TMEK.
    EXPECT_EQ(at(image, 0x8140, 6), (Bytes{0x00, 0x00, 0x00, 0x00, 0x01, 0x80}));
    EXPECT_EQ(at(image, 0x8160, 4), (Bytes{0x58, 0x00, 0x11, 0x00}));
    // System code, channel 3, FF, then the jamming level 0x21 and duration 0x09.
    EXPECT_EQ(at(image, 0x8170, 16), join({{0x5A, 0x3C, 0x03, 0xFF, 0x21, 0x09}, repeat(0xFF, 10)}));
    EXPECT_EQ(at(image, 0x8180, 4), (Bytes{0x01, 0x80, 0x00, 0x00}));
    // Rows of 4 bytes: GlobalDeviceData[1] starts at 0x81A4, so its byte 2 is at 0x81A6.
    EXPECT_EQ(at(image, 0x81A0 + 4, 4), (Bytes{0x00, 0x00, 0xAB, 0x00}));
    EXPECT_EQ(at(image, 0x8200, 16), (Bytes{0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22,
                                            0x23, 0x30, 0x31, 0x32, 0x33}));
    // 16 bytes per expander, so expander 1's link codes start at 0x8210.
    EXPECT_EQ(at(image, 0x8210, 16), repeat(0xFF, 16));  // expander 1 is absent
    EXPECT_EQ(at(image, 0x8300, 8), (Bytes{0x12, 0x34, 0x03, 0x00, 0xFF, 0xFF, 0x00, 0x00}));
    // 4 bytes per user, so 120 is user 30, which is empty.
    EXPECT_EQ(at(image, 0x8300 + 120, 4), repeat(0xFF, 4));
    // SystemDeviceBlocks rows are 64 bytes apart.
    EXPECT_EQ(at(image, 0x6200 + 3 * 64, 2), (Bytes{0xC4, 0x00}));
    // CnOptions, then RelayTimeLimits[0] 0x0102 low byte first, then RelayGroups[0] 0x030405 low
    // byte first.
    EXPECT_EQ(at(image, 0x6780, 6), (Bytes{0x1B, 0x02, 0x01, 0x05, 0x04, 0x03}));
    // 256 bytes: 8 for each of 32 nodes.
    EXPECT_EQ(at(image, 0x6900, 256), repeat(0xFF, 256));  // node codes only with dynamic routing
}

TEST(KeypadImage, RelayRecordAndExpanderRow) {
    const auto m = handBuiltModel();
    const KeypadImage image = BuildKeypadImage(*m, boundReadout());
    // Own filters by class (R1 alarms and faults, SA duresses), formats R1 1 / LA 3 with its flag, SA 2;
    // CN filters (R1 fires); header relays; delays; the limit switch; partition 0's relays.
    const Bytes relay = join({{0x01, 0x00, 0x01, 0x00, 0x00, 0x10},
                              {0xC1, 0x22},
                              {0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
                              {0x05, 0x12},
                              {30, 0, 0, 0, 0},
                              {0x03, 0x00, 0x00},
                              {0x03},
                              repeat(0, 15),
                              {0x11},
                              repeat(0, 15)});
    EXPECT_EQ(at(image, 0x8A80, 56), relay);
    // CN row: TMEK 0x03, secondary power unsupervised 0x08, Sorvel 0x10, fire reset needs a code 0x40;
    // header options; code and the pending new code.
    EXPECT_EQ(at(image, 0x8E00, 16),
              (Bytes{0x5B, 0x00, 0x94, 0, 0, 0, 0, 0, 0x12, 0x34, 0xA5, 0x5A, 0x43, 0x21, 0xA5, 0x5A}));
    // Expander rows are 16 bytes apart, so expander 2's starts at 0x8E00 + 2 * 16.
    EXPECT_EQ(at(image, 0x8E20, 2), (Bytes{0x0F, 0x80}));  // expander 2: both supplies unsupervised, mask A
}

TEST(KeypadImage, SignalLineTablesFollowTheCnType) {
    auto m = handBuiltModel();
    for (int n = 0; n < 64; ++n) m->Lumeri2KTable[n] = static_cast<std::uint8_t>(n);
    ModelFlagsBits::LoopSupervision::assign(m->ModelFlags, 3);
    // A type-1 CN puts the 64-entry Lumeri-2K table at 0x6000..0x603F.
    ExpanderHeaderBits::ExpanderType::assign(m->Expanders[0].ExpanderHeader, 1);
    KeypadImage image = BuildKeypadImage(*m, boundReadout());
    EXPECT_EQ(image[0x6000 + 63], 63);
    EXPECT_EQ(image[0x6040], 0xFF);
    // Loop supervision 3 is written as 2, as the expander image writes 4 as 3.
    EXPECT_EQ(at(image, 0x8103, 2), (Bytes{0x02, 0x55}));  // loop supervision; byte 4 as the keypad had it
    EXPECT_EQ(image[0x8E00], 0x5F);                        // not the TMEK family: 0x0F

    // Type 3: no table, and a CN never programmed has kind 0.
    ExpanderHeaderBits::ExpanderType::assign(m->Expanders[0].ExpanderHeader, 3);
    // A CN that is not programmed gets a kind byte of 0.
    ExpanderStateBits::Programmed::assign(m->Expanders[0].ExpanderState, 0);
    image = BuildKeypadImage(*m, boundReadout());
    // 0x200 bytes of FF, as with no table at all.
    EXPECT_EQ(at(image, 0x6000, 0x200), repeat(0xFF, 0x200));
    EXPECT_EQ(image[0x8160], 0x00);
    EXPECT_EQ(at(image, 0x8103, 2), (Bytes{0x44, 0x55}));
    EXPECT_EQ(at(image, 0x8A80, 6), repeat(0, 6));  // no own-event filters outside the TMEK family
}

TEST(KeypadImage, DynamicRoutingNodeTableAndCodes) {
    auto m = handBuiltModel();
    test::setDynamic(*m, true);
    ExpanderHeaderBits::Address::assign(m->Expanders[0].ExpanderHeader, dynamicAddress(0));
    ExpanderHeaderBits::Address::assign(m->Expanders[2].ExpanderHeader, dynamicAddress(2));
    test::addRouter(*m, 1);
    // 8 bytes per node: node 17's byte 7 lands at 0x6900 + 136 + 7.
    m->NodeCodes[17][7] = 0x99;
    const KeypadImage image = BuildKeypadImage(*m, boundReadout());
    EXPECT_EQ(at(image, 0x8140, 6), (Bytes{0x20, 0x00, 0x00, 0x31, 0x22, 0x00}));
    EXPECT_EQ(image[0x6900 + 17 * 8 + 7], 0x99);
    EXPECT_EQ(image[0x6900], 0x00);
}

// ---------------------------------------------------------------- import

std::unique_ptr<SystemModel> newSystem() {
    // A different, randomly seeded model, so every field the import gives back has to come from
    // the image.
    auto m = std::make_unique<SystemModel>();
    CRandomSequence random(3);
    MonitorState monitor;
    NewSystemModel(*m, random, 0, monitor);
    return m;
}

TEST(KeypadImage, ImportGivesTheCarriedFieldsBack) {
    const auto source = handBuiltModel();
    const KeypadImage image = BuildKeypadImage(*source, boundReadout());
    auto m = newSystem();
    // ASSERT: without a successful decode the comparisons below mean nothing.
    ASSERT_TRUE(DecodeKeypadImage(image, *m));

    EXPECT_FALSE(isDynamicRouting(*m));
    EXPECT_EQ(m->SystemCode, 0x5A);
    EXPECT_EQ(m->SystemCodeLow, 0x3C);
    EXPECT_EQ(SystemFlagsBits::ChannelCode::get(m->SystemFlags), 3u);
    EXPECT_EQ(SystemFlagsBits::SorvelBase::get(m->SystemFlags), 0x15u);
    EXPECT_TRUE(SystemFlagsBits::SorvelSupport::test(m->SystemFlags));
    EXPECT_TRUE(SystemOptionsBits::LongRange::test(m->SystemOptions));
    EXPECT_EQ(m->JammingLevel, 0x21);
    EXPECT_EQ(m->JammingDuration, 0x09);
    EXPECT_EQ(m->ExpanderOptionMaskA, 0x0004);

    // The nodes: present, programmed, kind as identity; the rest absent.
    const auto& cn = m->Expanders[0];
    const auto& e2 = m->Expanders[2];
    EXPECT_TRUE(isExpanderPresent(*m, 0));
    EXPECT_TRUE(isExpanderPresent(*m, 2));
    EXPECT_FALSE(isExpanderPresent(*m, 1));
    EXPECT_EQ(ExpanderHeaderBits::Address::get(e2.ExpanderHeader), 0x006u);
    EXPECT_EQ(m->ExpanderIdentity[2], 0x11);
    EXPECT_TRUE(ExpanderStateBits::Programmed::test(e2.ExpanderState));
    // Only these header fields have to survive the round trip; any other header bits may differ.
    const std::uint32_t headerMask =
        ExpanderHeaderBits::PrimaryPower::kMask | ExpanderHeaderBits::SecondaryPower::kMask |
        ExpanderHeaderBits::ControlPeriod::kMask | ExpanderHeaderBits::SupervisionPeriod::kMask |
        ExpanderHeaderBits::NoArmOnFault::kMask | ExpanderHeaderBits::NoArmOnTamper::kMask |
        ExpanderHeaderBits::OwnRelays::kMask | ExpanderHeaderBits::CnRelays::kMask |
        ExpanderHeaderBits::Address::kMask | ExpanderHeaderBits::Present::kMask;
    EXPECT_EQ(cn.ExpanderHeader & headerMask, source->Expanders[0].ExpanderHeader & headerMask);
    EXPECT_EQ(std::memcmp(cn.AccessCode, source->Expanders[0].AccessCode, 4), 0);
    EXPECT_EQ(std::memcmp(cn.NewAccessCode, source->Expanders[0].NewAccessCode, 4), 0);
    EXPECT_TRUE(ExpanderStateBits::CodeChangePending::test(cn.ExpanderState));
    EXPECT_FALSE(ExpanderStateBits::CodeChangePending::test(e2.ExpanderState));

    // The device of subtype 5, with its marks; its extension block.
    const auto& d = cn.Devices[3];
    // The address bits are left out of the comparison; every other device-word bit must come back.
    EXPECT_EQ(d.DeviceWord & ~DeviceWordBits::Address::kMask,
              source->Expanders[0].Devices[3].DeviceWord & ~DeviceWordBits::Address::kMask);
    EXPECT_EQ(m->DeviceSubtypes[0][3], 5);
    EXPECT_EQ(d.DeviceOptions, 0x11);
    EXPECT_EQ(d.DeviceBlockByte, 0x22);
    EXPECT_EQ(d.RadioSettings[2], 0x55);
    EXPECT_FALSE(isDevicePresent(cn.Devices[4]));
    EXPECT_EQ(std::memcmp(cn.ExtBlocks[1].Bytes, source->Expanders[0].ExtBlocks[1].Bytes, 32), 0);

    // Partitions, their names: cut, short, and the default one back to empty.
    EXPECT_EQ(cn.Partitions[0].Word0, source->Expanders[0].Partitions[0].Word0);
    // Only the low 10 bits of Word1 are compared.
    EXPECT_EQ(cn.Partitions[0].Word1 & 0x3FFu, source->Expanders[0].Partitions[0].Word1 & 0x3FFu);
    EXPECT_EQ(m->AutoRearmTime[0][0], 9);
    // The name cut to 10 characters comes back as 10. The default name with its mark comes back
    // empty, as do names never set, such as expander 7's partition 15.
    EXPECT_EQ(std::string(m->PartitionComments[0][0]), "Warehouse-");
    EXPECT_EQ(std::string(m->PartitionComments[0][2]), "Hall");
    EXPECT_EQ(std::string(m->PartitionComments[0][1]), "");
    EXPECT_EQ(std::string(m->PartitionComments[7][15]), "");

    // Users, relays, tables.
    EXPECT_EQ(cn.Users[0].Code, 0x1234);
    EXPECT_EQ(cn.Users[0].PartitionMask, 0x0003);
    EXPECT_TRUE(cn.Users[0].Flags & kUserRegistered);
    for (int r = 0; r < kRelayCount; ++r) {
        const std::uint32_t mask =
            RelayBits::OwnFilter::kMask | RelayBits::CnFilter::kMask | RelayBits::Format::kMask;
        EXPECT_EQ(cn.Relays[r].Word0 & mask, source->Expanders[0].Relays[r].Word0 & mask) << r;
        EXPECT_EQ(cn.Relays[r].Delay, source->Expanders[0].Relays[r].Delay) << r;
    }
    // Of the 0xE3 written, only 0x03 comes back.
    EXPECT_EQ(m->RelayTimeLimitOn[0], 0x03);
    EXPECT_EQ(m->RelayTimeLimits[0], 0x0102u);
    EXPECT_EQ(m->RelayGroups[0], 0x030405u);
    EXPECT_EQ(m->CnOptions, 0x1B);
    EXPECT_EQ(cn.LinkCodes[3][3], 0x33);
    EXPECT_EQ(m->AutoRearmMask[0], 0x8001);
    EXPECT_EQ(m->GlobalPartitionCodes[2][0], 0x77);
    EXPECT_EQ(m->SorvelPartitionNumbers[2], 0x05);
    EXPECT_EQ(m->GlobalDeviceData[1][2], 0xAB);
    EXPECT_EQ(m->SystemDevices[1].TypeByte, 0x2D);
    EXPECT_EQ(m->SystemDeviceBlocks[3][0], 0xC4);
}

TEST(KeypadImage, ImportOfADynamicSystemMarksRoutersAndLumeri2KTable) {
    auto source = handBuiltModel();
    test::setDynamic(*source, true);
    ExpanderHeaderBits::Address::assign(source->Expanders[0].ExpanderHeader, dynamicAddress(0));
    ExpanderHeaderBits::Address::assign(source->Expanders[2].ExpanderHeader, dynamicAddress(2));
    ExpanderHeaderBits::ExpanderType::assign(source->Expanders[0].ExpanderHeader, 1);
    source->ExpanderIdentity[0] = 0x28;
    for (int n = 0; n < 64; ++n) source->Lumeri2KTable[n] = static_cast<std::uint8_t>(0x40 + n);
    ModelFlagsBits::LoopSupervision::assign(source->ModelFlags, 5);
    test::addRouter(*source, 1, false);
    source->NodeCodes[3][0] = 0x5C;
    const KeypadImage image = BuildKeypadImage(*source, boundReadout());

    auto m = newSystem();
    // The target starts static, so dynamic routing can only come from the image.
    test::setDynamic(*m, false);
    ASSERT_TRUE(DecodeKeypadImage(image, *m));
    EXPECT_TRUE(isDynamicRouting(*m));
    EXPECT_EQ(ExpanderHeaderBits::Address::get(m->Expanders[2].ExpanderHeader), dynamicAddress(2));
    EXPECT_EQ(ExpanderHeaderBits::ExpanderType::get(m->Expanders[0].ExpanderHeader), 1u);
    const auto& router = m->Routers[1];
    EXPECT_TRUE(RouterFlagsBits::Present::test(router.RouterFlags));
    // An imported router counts as present and programmed but not changed, at node 17 with
    // identity 0x59; router 2 stays absent.
    EXPECT_TRUE(RouterFlagsBits::Programmed::test(router.RouterFlags));
    EXPECT_FALSE(RouterFlagsBits::Changed::test(router.RouterFlags));
    EXPECT_EQ(RouterFlagsBits::Address::get(router.RouterFlags), dynamicAddress(17));
    EXPECT_EQ(router.Identity, 0x59);
    EXPECT_FALSE(RouterFlagsBits::Present::test(m->Routers[2].RouterFlags));
    EXPECT_EQ(m->NodeCodes[3][0], 0x5C);
    // 0x40 + 63 = 0x7F; the table comes back whole.
    EXPECT_EQ(m->Lumeri2KTable[63], 0x7F);
    EXPECT_EQ(ModelFlagsBits::LoopSupervision::get(m->ModelFlags), 5u);
}

TEST(KeypadImage, AnImageOfAnotherSizeChangesNothing) {
    auto m = newSystem();
    auto before = std::make_unique<SystemModel>(*m);
    // One byte short of kKeypadImageSize.
    const KeypadImage shortImage(kKeypadImageSize - 1, 0);
    EXPECT_FALSE(DecodeKeypadImage(shortImage, *m));
    // Decoding fails and the model stays byte for byte as it was.
    EXPECT_EQ(std::memcmp(m.get(), before.get(), sizeof(SystemModel)), 0);
}

}  // namespace
}  // namespace vessari
