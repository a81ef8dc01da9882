// Programming images of expanders and routers, record by record, and the Lumeri-240 address table.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "core/programming/expander_image.h"
#include "core/programming/settings_memory.h"
#include "tests/core/programming/image_fixtures.h"

namespace vessari {
namespace {

using testing::addExpander;
using testing::addRouter;
using testing::bytesOf;
using testing::concat;
using testing::makeModel;
using testing::repeat;

using Bytes = std::vector<std::uint8_t>;
// One expected record: the ROM address a block must carry and the exact bytes it must hold,
// compared by expectRecords.
struct Record {
    std::uint16_t address;
    Bytes bytes;
};

// Keeps the images' own order, so comparing the whole vector checks both which records exist and
// the order they come in.
std::vector<std::uint16_t> addressesOf(const ExpanderImage& image) {
    std::vector<std::uint16_t> out;
    for (const auto& b : image) out.push_back(b.address);
    return out;
}

// The size is asserted first because ASSERT ends the test on a mismatch, so the loop never indexes
// past the image. SCOPED_TRACE tags each failure with the record index and its expected hex
// address.
void expectRecords(const ExpanderImage& image, const std::vector<Record>& expected) {
    ASSERT_EQ(addressesOf(image).size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        SCOPED_TRACE(::testing::Message() << "record " << n << " at 0x" << std::hex << expected[n].address);
        EXPECT_EQ(image[n].address, expected[n].address);
        EXPECT_EQ(bytesOf(image[n]), expected[n].bytes);
    }
}

// Builds the 32 bytes expected at 0x6760. Each of the four channels takes 8 bytes, but only
// LinkCodes[c][0..3] are copied, and the other four stay zero. For example, channel 1 fills
// b[8..11] and leaves b[12..15] at 0.
Bytes linkCodeBytes(const ExpanderRecord& e) {
    Bytes b(32, 0);
    for (int c = 0; c < 4; ++c) {
        for (int n = 0; n < 4; ++n) b[8 * c + n] = e.LinkCodes[c][n];
    }
    return b;
}

// Eight bytes per node, concatenated for nodes first .. first+count-1. A count of 8 gives the 64
// bytes of one node-code record, so first = 8 covers nodes 8..15.
Bytes nodeCodeBytes(const SystemModel& m, int first, int count) {
    Bytes b;
    for (int n = first; n < first + count; ++n) b.insert(b.end(), m.NodeCodes[n], m.NodeCodes[n] + 8);
    return b;
}

// Four bytes per new partition p: first byte, no delays, lobby mask 1 << p low byte first.
Bytes newPartitionTable(std::uint8_t first) {
    Bytes b;
    for (int p = 0; p < kPartitionCount; ++p) {
        // For p = 0 the entry is {first, 0, 0x01, 0x00}, and for p = 9 it is {first, 0, 0x00,
        // 0x02}. The table is 4 * kPartitionCount bytes long.
        const unsigned lobby = 1u << p;
        b.insert(b.end(), {first, 0x00, std::uint8_t(lobby & 0xFF), std::uint8_t(lobby >> 8)});
    }
    return b;
}

Bytes emptyUsers() {
    Bytes b;
    // 15 entries of 4 bytes, so 60 bytes per user record.
    for (int u = 0; u < 15; ++u) b.insert(b.end(), {0xFF, 0xFF, 0x00, 0x00});
    return b;
}

Bytes oneToSixteen() {
    Bytes b;
    // The values 1..16, expected at 0x67A8.
    for (int g = 1; g <= 16; ++g) b.push_back(static_cast<std::uint8_t>(g));
    return b;
}

// ---------------------------------------------------------------- the central node

struct NewCnCase {
    const char* name;
    // Handed to makeModel, which passes them to NewSystemModel.
    std::uint32_t settingsFlags;
    std::uint8_t partitionFirstByte;  // 0x40 | 0x20 | 0x80 in global partition 1, else 0x20 | 0x80
    // Expected contents of the records at 0x6608, 0x67A0, 0x6620 and 0x7600, in that order.
    Bytes relayTable, relayLinks, partitionRelayMasks, firstGlobalMask;
};

// Builds the static-routing CN (expander 0) for local programming and compares every record byte
// for byte against the case's settings.
TEST(ExpanderImage, NewStaticTmekCnProgrammedLocallyGives35Records) {
    // 21 bytes each, the whole 0x6608 record. Only the settings flags decide which of the two
    // tables applies.
    const Bytes linkedRelays = {0x19, 0x12, 0x04, 0x01, 0x00, 0x01, 0xC0, 0x01, 0x19, 0x12, 0x04,
                                0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes unlinkedRelays = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55, 0x01, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const NewCnCase cases[] = {
        // Settings Flags bits 9 and 10: every partition in global partition 1 and linked with all relays;
        // the header links own R3 and the CN's R3 (bit 2 of each byte); the CN's mask of global partition 1
        // is 0xFFFF.
        {"partitions global and relays linked",
         testing::kAddToFirstGlobal | testing::kLinkAllRelays,
         0xE0,
         linkedRelays,
         {0x04, 0x04},
         repeat(0x1F, 32),
         concat({{0xFF, 0xFF}, repeat(0, 30)})},
        {"plain settings", 0, 0xA0, unlinkedRelays, {0x00, 0x00}, repeat(0x00, 32), repeat(0, 32)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = makeModel(c.settingsFlags, false);
        // Expander index 0 and remote = false give the local image.
        const auto image = BuildExpanderImage(*m, 0, false);
        // 17 fixed records come first; the 16 global-partition masks, the link codes and 0x7800
        // follow, which makes 35.
        std::vector<Record> expected = {
            // system code 5A 3C; address 0; channel 3 twice; no Sorvel base; kind 1: no option bits;
            // byte 7: 0x03 | NOT primary (on) << 2 | NOT secondary (off) << 3 | NOT fire reset (clear) << 6
            {0x6000, {0x5A, 0x3C, 0x00, 0x00, 0x33, 0x00, 0x00, 0x4B}},
            {0x67A2, {0x38}},  // supervision index 3 << 4 | tamper prohibition << 3
            {0x67A4, {30, 5}},
            {0x6780, repeat(0, 32)},  // the CN at address 0, nobody else present
            {0x6640, newPartitionTable(c.partitionFirstByte)},
            {0x6684, emptyUsers()},  // 15 users: code FF FF, mask 00 00
            {0x66C0, emptyUsers()},
            {0x6700, repeat(0xFF, 32)},
            {0x67A8, oneToSixteen()},
            {0x6608, c.relayTable},
            {0x67A6, {0x00}},
            {0x67BA, repeat(0, 6)},
            {0x67A0, c.relayLinks},
            {0x6620, c.partitionRelayMasks},
            {0x67B8, {0x00, 0x00}},
            {0x67C0, repeat(120, 16)},
            {0x7A90, repeat(0, 16)},
        };
        // Only the first global partition's mask depends on the settings flags.
        expected.push_back({0x7600, c.firstGlobalMask});
        // 32 bytes apart, so p = 15 lands at 0x7600 + 0x1E0 = 0x77E0.
        for (int p = 1; p < 16; ++p)
            expected.push_back({static_cast<std::uint16_t>(0x7600 + 32 * p), repeat(0, 32)});
        expected.push_back({0x6760, linkCodeBytes(m->Expanders[0])});
        expected.push_back({0x7800, {0x00, 0x00, 0x00}});
        // Checks the expected list itself, so a slip in building it shows here rather than as a
        // confusing record mismatch.
        ASSERT_EQ(expected.size(), 35u);
        expectRecords(image, expected);
    }
}

TEST(ExpanderImage, DynamicRoutingCnWritesNodeCodesInsteadOfLinkCodes) {
    // makeModel with dynamic = true also sets the CN's header address to 0x80.
    const auto m = makeModel(0, true);
    const auto image = BuildExpanderImage(*m, 0, false);
    std::vector<std::uint16_t> expected = {0x6000, 0x67A2, 0x67A4, 0x6780, 0x6640, 0x6684,
                                           0x66C0, 0x6700, 0x67A8, 0x6608, 0x67A6, 0x67BA,
                                           0x67A0, 0x6620, 0x67B8, 0x67C0, 0x7A90};
    for (int p = 0; p < 16; ++p) expected.push_back(static_cast<std::uint16_t>(0x7600 + 32 * p));
    // The four 64-byte node-code records take the place of the single link-code record at 0x6760
    // used in static routing.
    expected.insert(expected.end(), {0x7000, 0x7040, 0x7080, 0x70C0, 0x7800});
    // The 17 fixed records plus 16 masks put the node-code records at image[33..36].
    EXPECT_EQ(addressesOf(image), expected);
    EXPECT_EQ(bytesOf(image[0])[2], 0x20);  // 0x20 | number 0
    EXPECT_EQ(bytesOf(image[0])[3], 0x00);
    EXPECT_EQ(bytesOf(image[3])[0], 0x20);  // address table: the CN present as number 0
    // NodeCodes: 8 bytes per node 0..31 in node order, 64 bytes (8 nodes) per record
    for (int k = 0; k < 4; ++k) EXPECT_EQ(bytesOf(image[33 + k]), nodeCodeBytes(*m, 8 * k, 8)) << k;
}

// ---------------------------------------------------------------- other expanders

class OtherExpander : public ::testing::Test {
protected:
    // Each test gets a fresh static model holding expander 3 with devices in slots 48 and 63. The
    // 4 bytes in GlobalDeviceData[15] are expected back in bytes 4-7 of the slot 63 record.
    void SetUp() override {
        m = makeModel(0, false);
        addExpander(*m, 3, 0x2D0);  // 2.3.1.0.0
        presentGlobal(48, 2);
        presentGlobal(63, 11);
        // Copies 4 characters and leaves out the literal's terminator.
        std::copy_n("\x01\x02\x03\x04", 4, m->GlobalDeviceData[15]);
    }
    void presentGlobal(int slot, int type) {
        // Marks a slot of expander 3 present and sets its type. Every other field keeps the value
        // NewSystemModel gave it.
        auto& w = m->Expanders[3].Devices[slot].DeviceWord;
        DeviceWordBits::Present::assign(w, 1);
        DeviceWordBits::Type::assign(w, static_cast<std::uint32_t>(type));
    }
    std::unique_ptr<SystemModel> m;
};

TEST_F(OtherExpander, LocalImageHasLinkCodesAndMirrorsButNoCnAreas) {
    // An expander other than the CN gets no 0x6780, 0x6700, 0x67A8 or 0x7600 records. Its device
    // records follow the link codes at 0x6000 + 8 * slot: slot 48 gives 0x6180 and slot 63 gives
    // 0x61F8.
    const auto image = BuildExpanderImage(*m, 3, false);
    const std::vector<std::uint16_t> expected = {0x6000, 0x67A2, 0x67A4, 0x6640, 0x6684, 0x66C0,
                                                 0x6608, 0x67A6, 0x67BA, 0x67A0, 0x6620, 0x67B8,
                                                 0x67C0, 0x7A90, 0x6760, 0x6180, 0x61F8, 0x7800};
    EXPECT_EQ(addressesOf(image), expected);
    // number 3 in byte 6; byte 7 without the CN's system bits: 0x0B
    EXPECT_EQ(bytesOf(image[0]), (Bytes{0x5A, 0x3C, 0xB4, 0x00, 0x33, 0x00, 0x03, 0x0B}));
    // slot 48: type 2; period index 3 << 5 | supervision on << 7 (new device defaults); no radio identifier
    EXPECT_EQ(bytesOf(image[15]), (Bytes{0x02, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // Slot 63: type 11 (0x0B) and the same defaults, with bytes 4-7 taken from
    // GlobalDeviceData[15].
    EXPECT_EQ(bytesOf(image[16]), (Bytes{0x0B, 0xE0, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04}));
}

TEST_F(OtherExpander, RemoteImageCarriesTheOffsetsTheCnForwards) {
    // Each expected offset is the low 12 bits of the matching local address, for example 0x7A90 to
    // 0xA90. The 0x6760 link-code record has no remote counterpart, so 17 offsets remain of the 18
    // local records.
    const auto image = BuildExpanderImage(*m, 3, true);
    std::vector<std::uint16_t> offsets;
    for (const auto& b : image) {
        const std::uint16_t offset = remoteRomOffset(b.address);
        // Mapping the offset back must give the record's own address, so no two records share an
        // offset.
        EXPECT_EQ(romAddressOfRemoteOffset(offset), b.address) << "no record may alias through the offset";
        offsets.push_back(offset);
    }
    // identity bytes 5-7 only, neither link codes nor node codes
    const std::vector<std::uint16_t> expected = {0x005, 0x7A2, 0x7A4, 0x640, 0x684, 0x6C0,
                                                 0x608, 0x7A6, 0x7BA, 0x7A0, 0x620, 0x7B8,
                                                 0x7C0, 0xA90, 0x180, 0x1F8, 0x800};
    EXPECT_EQ(offsets, expected);
    // The local identity bytes 5-7, 00 03 0B, are all the remote record carries.
    EXPECT_EQ(bytesOf(image[0]), (Bytes{0x00, 0x03, 0x0B}));
}

TEST_F(OtherExpander, DynamicRoutingExpanderGetsNodeCodesLocallyOnly) {
    SystemFlagsBits::DynamicRouting::assign(m->SystemFlags, 1);
    // In dynamic routing the expander's header address is dynamicAddress(3), and identity byte 2
    // becomes 0x23 instead of the static 0xB4.
    ExpanderHeaderBits::Address::assign(m->Expanders[3].ExpanderHeader, dynamicAddress(3));
    const auto local = BuildExpanderImage(*m, 3, false);
    EXPECT_EQ(bytesOf(local[0])[2], 0x23);
    const auto addresses = addressesOf(local);
    // The four node-code records go before the two device records and 0x7800.
    EXPECT_EQ(std::vector<std::uint16_t>(addresses.end() - 7, addresses.end()),
              (std::vector<std::uint16_t>{0x7000, 0x7040, 0x7080, 0x70C0, 0x6180, 0x61F8, 0x7800}));
    // Masking with 0xFF00 catches any address from 0x7000 to 0x70FF, which covers all four
    // node-code records.
    for (const auto& b : BuildExpanderImage(*m, 3, true)) EXPECT_NE(b.address & 0xFF00, 0x7000);
}

TEST_F(OtherExpander, BuildingChangesNothingInTheModel) {
    // A full copy taken before building, compared byte by byte with memcmp after building local,
    // remote and CN images.
    const auto before = std::make_unique<SystemModel>(*m);
    BuildExpanderImage(*m, 3, false);
    BuildExpanderImage(*m, 3, true);
    BuildExpanderImage(*m, 0, false);
    EXPECT_EQ(std::memcmp(before.get(), m.get(), sizeof *m), 0);
    // A separate check of the Stored bit of slot 48, so that a failure names that bit directly.
    EXPECT_FALSE(DeviceWordBits::Stored::test(m->Expanders[3].Devices[48].DeviceWord));
}

// ---------------------------------------------------------------- expander types

TEST(ExpanderImage, WhatEachExpanderTypeAdds) {
    // Start of a CN image that has an expander type set: the user, relay and mask records of the
    // TMEK images above do not appear between 0x6640 and the tail.
    const std::vector<std::uint16_t> cnHead = {0x6000, 0x67A2, 0x67A4, 0x6780, 0x6640};
    std::vector<std::uint16_t> cnTail;
    // The 16 global-partition masks, from 0x7600 up to 0x77E0, then the link codes and 0x7800.
    for (int p = 0; p < 16; ++p) cnTail.push_back(static_cast<std::uint16_t>(0x7600 + 32 * p));
    cnTail.insert(cnTail.end(), {0x6760, 0x7800});
    const std::vector<std::uint16_t> otherHead = {0x6000, 0x67A2, 0x67A4, 0x6640};
    const std::vector<std::uint16_t> otherTail = {0x6760, 0x7800};
    // The records each case adds between the head and the tail. Type 1 adds two 32-byte Lumeri-2K
    // halves and 0x67A3. Type 2 adds 0x78C0 and seven records 0x40 apart up to 0x7A80, which is 8
    // * 64 = 512 bytes for 256 two-byte entries. Type 3, and any type on expander 5, adds nothing.
    const struct {
        std::uint32_t type;
        int expander;
        std::vector<std::uint16_t> middle;
    } cases[] = {
        {1, 0, {0x78C0, 0x78E0, 0x67A3}},
        {2, 0, {0x78C0, 0x7900, 0x7940, 0x7980, 0x79C0, 0x7A00, 0x7A40, 0x7A80}},
        {3, 0, {}},
        {1, 5, {}},
        {2, 5, {}},
        {3, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " expander " << c.expander);
        auto m = makeModel(0, false);
        // The CN sits at address 0 and expander 5 at 0x100.
        addExpander(*m, c.expander, c.expander == 0 ? 0 : 0x100, c.type);
        const bool cn = c.expander == 0;
        auto expected = cn ? cnHead : otherHead;
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        const auto& tail = cn ? cnTail : otherTail;
        expected.insert(expected.end(), tail.begin(), tail.end());
        const auto image = BuildExpanderImage(*m, c.expander, false);
        EXPECT_EQ(addressesOf(image), expected);
        // The TMEK images above have 0x0B in these low bits.
        EXPECT_EQ(bytesOf(image[0])[7] & 0x0F, 0x0F);  // not the TMEK family
    }
}

TEST(ExpanderImage, Lumeri2KTableAndLoopSupervisionOfATypeOneCn) {
    auto m = makeModel(0, false);
    addExpander(*m, 0, 0, 1);
    // Entry a holds the value a, so each half record can be checked against a plain count.
    for (int a = 0; a < 64; ++a) m->Lumeri2KTable[a] = static_cast<std::uint8_t>(a);
    ModelFlagsBits::LoopSupervision::assign(m->ModelFlags, 4);
    const auto image = BuildExpanderImage(*m, 0, false);
    // Entries 0..31 go to 0x78C0 (image[5]) and entries 32..63 to 0x78E0 (image[6]).
    Bytes first(32), second(32);
    for (int a = 0; a < 32; ++a) {
        first[a] = static_cast<std::uint8_t>(a);
        second[a] = static_cast<std::uint8_t>(32 + a);
    }
    EXPECT_EQ(bytesOf(image[5]), first);
    EXPECT_EQ(bytesOf(image[6]), second);
    EXPECT_EQ(bytesOf(image[7]), Bytes{0x03});  // address 4 is written as 3
}

TEST(ExpanderImage, Lumeri240TableOfATypeTwoCnIsTheAddressTableHighByteFirst) {
    auto m = makeModel(0, false);
    addExpander(*m, 0, 0, 2);
    auto& d = m->Expanders[1].Devices[4];
    DeviceWordBits::Type::assign(d.DeviceWord, 3);
    // 0x2308 >> 13 is expander 1, and bits 8-12 hold 3, which is slot 4. The low byte 0x08 is
    // replaced by the class code, so the entry is written as 23 19.
    m->Lumeri240Table[0] = 0x2308;    // expander 1, device 4: type 3 gives class 0x19
    // The low byte 0 marks an entry for an expander, so it passes through as 40 00.
    m->Lumeri240Table[1] = 0x4000;    // expander 2 itself
    m->Lumeri240Table[255] = 0x00C4;  // base address
    const auto image = BuildExpanderImage(*m, 0, false);
    const Bytes head = bytesOf(image[5]);
    // Entry 2 was never set and reads FF FF. Each entry takes two bytes, high byte first.
    EXPECT_EQ(Bytes(head.begin(), head.begin() + 6), (Bytes{0x23, 0x19, 0x40, 0x00, 0xFF, 0xFF}));
    const Bytes last = bytesOf(image[12]);
    ASSERT_EQ(image[12].address, 0x7A80);
    // The last four bytes are entry 254 (FF FF) and entry 255, the base address 00 C4.
    EXPECT_EQ(Bytes(last.end() - 4, last.end()), (Bytes{0xFF, 0xFF, 0x00, 0xC4}));
}

// ---------------------------------------------------------------- routers

TEST(RouterImage, LocalAndRemote) {
    // Dynamic routing, with router 2 placed at dynamicAddress(kExpanderCount + 2).
    auto m = makeModel(0, true);
    addRouter(*m, 2);
    RouterFlagsBits::ControlPeriod::assign(m->Routers[2].RouterFlags, 2);
    const auto local = BuildRouterImage(*m, 2, false);
    // The local router image has the identity, 0x67A2 and 0x67A4, then all 32 node codes in four
    // 64-byte records.
    expectRecords(local, {
                             {0x6000, {0x5A, 0x3C, 0x32, 0x00, 0x33, 0x00, 0x02, 0x0B}},
                             {0x67A2, {0x80}},  // control period 2 << 6
                             {0x67A4, {30, 5}},
                             {0x7000, nodeCodeBytes(*m, 0, 8)},
                             {0x7040, nodeCodeBytes(*m, 8, 8)},
                             {0x7080, nodeCodeBytes(*m, 16, 8)},
                             {0x70C0, nodeCodeBytes(*m, 24, 8)},
                         });
    // The remote image keeps only identity bytes 6-7, at 0x6006, and carries no node codes.
    expectRecords(BuildRouterImage(*m, 2, true), {
                                                     {0x6006, {0x02, 0x0B}},
                                                     {0x67A2, {0x80}},
                                                     {0x67A4, {30, 5}},
                                                 });
}

// ---------------------------------------------------------------- the Lumeri-240 address table

TEST(AddressTable, ClassCodesByTypeAndSubtype) {
    auto m = makeModel(0, false);
    // radio14 is written to RadioSettings[2]. classCode is the low byte expected in that device's
    // table entry.
    struct Device {
        int slot, type, subtype;
        std::uint8_t radio14;
        std::uint8_t classCode;
    };
    // Type 2 subtypes 2 and 4 give 0x11. Subtype 3 gives 0x10 | (radio & 0x06), and subtype 0
    // gives 0x10 | (radio & 0x07). Types 3, 4, 5, 6, 11 and 13 have fixed codes, and types 7 and 0
    // give 0x00.
    const Device devices[] = {
        {1, 2, 2, 0xFF, 0x11},     {2, 2, 4, 0xFF, 0x11}, {3, 2, 3, 0xFF, 0x16},  // 0x10 | (0xFF & 0x06)
        {4, 2, 0, 0xFD, 0x15},                                                    // 0x10 | (0xFD & 0x07)
        {5, 3, 0, 0, 0x19},        {6, 4, 0, 0, 0x20},    {7, 5, 0, 0, 0x18},    {8, 6, 0, 0, 0x48},
        {9, 11, 0, 0, 0x40},       {10, 13, 0, 0, 0x43},  {11, 7, 0, 0, 0x00},   {12, 0, 0, 0, 0x00},
        {13, 2, 0xAB, 0xFF, 0x16},  // subtype from a damaged file: only its 3 bits count (3)
        {32, 2, 1, 0x01, 0x11},     // the last slot a table entry can name
    };
    // Entries 0..254 start at 0xFFFF so untouched entries have a known value. Entry 255 is set
    // separately.
    for (int n = 0; n < 255; ++n) m->Lumeri240Table[n] = 0xFFFF;
    int n = 0;
    for (const auto& d : devices) {
        auto& rec = m->Expanders[7].Devices[d.slot];
        DeviceWordBits::Type::assign(rec.DeviceWord, static_cast<std::uint32_t>(d.type));
        m->DeviceSubtypes[7][d.slot] = static_cast<std::uint8_t>(d.subtype);
        rec.RadioSettings[2] = d.radio14;
        // Expander 7 in the top 3 bits, slot - 1 in bits 8-12 and a low byte of 8. Slot 1 gives
        // 0xE008 and slot 32 gives 0xFF08; slot - 1 must fit 5 bits, so 32 is the highest slot.
        m->Lumeri240Table[n++] = static_cast<std::uint16_t>(7 << 13 | (d.slot - 1) << 8 | 8);
    }
    m->Lumeri240Table[100] = 0x4000;  // expander 2
    // 0x5F07 >> 13 is 2, and the expected result 0x4000 keeps only those top three bits.
    m->Lumeri240Table[101] = 0x5F07;  // low byte without bits 3-7: an expander entry, high bits kept
    m->Lumeri240Table[255] = 0x0123;

    const auto table = BuildAddressTable(*m);
    n = 0;
    for (const auto& d : devices) {
        EXPECT_EQ(table[n++], static_cast<std::uint16_t>(7 << 13 | (d.slot - 1) << 8 | d.classCode))
            << d.slot;
    }
    // The 14 devices fill entries 0..13, so entry 14 stays 0xFFFF.
    EXPECT_EQ(table[14], 0xFFFF);
    EXPECT_EQ(table[100], 0x4000);
    EXPECT_EQ(table[101], 0x4000);
    EXPECT_EQ(table[255], 0x0123);
    // A device without a class code reads back as an expander entry: a second pass keeps only the expander.
    auto again = makeModel(0, false);
    std::copy(table.begin(), table.end(), again->Lumeri240Table);
    // Entry 10 is slot 11 of type 7, giving 0xE000 | 10 << 8 | 0x00 = 0xEA00. Its zero low byte
    // looks like an expander entry on the second pass, which keeps only 0xE000.
    EXPECT_EQ(table[10], 0xEA00);
    EXPECT_EQ(BuildAddressTable(*again)[10], 0xE000);
}

TEST(ImageBlock, BytesAreTheCountedPart) {
    const auto m = makeModel(0, false);
    // ASSERT stops at the first block whose count falls outside 1..64.
    for (const auto& b : BuildExpanderImage(*m, 0, false)) {
        ASSERT_GE(b.count, 1);
        ASSERT_LE(b.count, 64);
        EXPECT_EQ(b.bytes().size(), b.count);
    }
}

}  // namespace
}  // namespace vessari
