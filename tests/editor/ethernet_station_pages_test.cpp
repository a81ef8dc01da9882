// The Ethernet terminal's and the station filter's tables: what each control writes, in the device's byte
// order, and the filter's partition columns.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "editor/pages/event_class_checks.h"
#include "editor/pages/qv10_page.h"
#include "editor/pages/station_filter_page.h"

namespace vessari {
namespace {

using TerminalBlock = std::array<std::uint8_t, 64>;
using Bytes = std::vector<std::uint8_t>;

// Copies `count` bytes starting at `from`; every call here stays inside the 64-byte block.
Bytes bytes(const TerminalBlock& b, int from, int count) {
    return Bytes(b.begin() + from, b.begin() + from + count);
}

// Address 1 is all 0xFF in bytes 4-7, and the port 0x1389 = 5001 sits high byte first in bytes
// 12-13. The object address 1 is in bytes 14-15, and byte 48 holds 0x09, which loads as Ethernet
// period 1 and GSM period 2.
TerminalBlock newTerminal() {
    TerminalBlock b{};
    for (int i = 4; i < 8; ++i) b[i] = 0xFF;
    b[12] = 0x13;
    b[13] = 0x89;
    b[15] = 0x01;
    b[48] = 0x09;
    return b;
}

TEST(Qv10Page, NewTerminalShowsItsDefaultsAndStoresThemUnchanged) {
    TerminalBlock block = newTerminal();
    PageBinder binder(kQv10Page, {.block = block.data()});
    binder.load();
    EXPECT_EQ(binder.value(kQv10PortId), 5001);
    EXPECT_EQ(binder.value(kQv10ObjectAddressId), 1);
    EXPECT_EQ(binder.value(kQv10EthernetPeriodId), 1);  // "10 sec"
    EXPECT_EQ(binder.value(kQv10GsmPeriodId), 2);       // "1 hour"
    for (int id : kQv10PhoneIds) EXPECT_EQ(binder.text(id), "") << id;
    EXPECT_EQ(Qv10Address(block.data(), 0), 0u);
    EXPECT_EQ(Qv10Address(block.data(), 1), 0xFFFFFFFFu);
    binder.store();
    EXPECT_EQ(block, newTerminal());
}

// Bytes no control owns: they stay as they were.
constexpr int kFreeTerminalBytes[] = {23, 31, 39, 47, 49, 55, 63};

// Port 0x1234 lands as 0x12, 0x34 and address 65535 as 0xFF, 0xFF. Byte 48 ends as 0x03 for
// periods 3 and 0; with 0x09 above, this fits the Ethernet period in bits 0-1 and the GSM period
// in bits 2-3. The two empty phones store seven zero bytes each.
TEST(Qv10Page, ControlsWriteTheirBytesHighByteFirst) {
    TerminalBlock block = newTerminal();
    for (int i : kFreeTerminalBytes) block[i] = 0x5A;
    block[48] = 0xF9;  // bits the byte does not hold go
    PageBinder binder(kQv10Page, {.block = block.data()});
    binder.load();
    binder.userSet(kQv10PortId, 0x1234);
    binder.userSet(kQv10ObjectAddressId, 65535);
    binder.userSetText(kQv10PhoneIds[0], "+7-812-1234567");
    binder.userSetText(kQv10PhoneIds[3], "102");
    binder.userSet(kQv10EthernetPeriodId, 3);  // "60 sec"
    binder.userSet(kQv10GsmPeriodId, 0);       // "10 min"
    binder.store();
    EXPECT_EQ(bytes(block, 12, 4), (Bytes{0x12, 0x34, 0xFF, 0xFF}));
    EXPECT_EQ(bytes(block, 16, 7), (Bytes{0x7D, 0x18, 0x12, 0x32, 0x54, 0x76, 0x00}));
    EXPECT_EQ(bytes(block, 24, 7), Bytes(7, 0x00));
    EXPECT_EQ(bytes(block, 32, 7), Bytes(7, 0x00));
    EXPECT_EQ(bytes(block, 40, 7), (Bytes{0xA1, 0x02, 0, 0, 0, 0, 0}));
    EXPECT_EQ(block[48], 0x03);
    for (int i : kFreeTerminalBytes) EXPECT_EQ(block[i], 0x5A) << i;
}

// Each address takes four bytes, first octet first: 0xC0A8010A is stored as C0 A8 01 0A at index
// 0, and index 2 starts at byte 8.
TEST(Qv10Page, AddressesKeepTheirFirstOctetInTheFirstByte) {
    TerminalBlock block{};
    SetQv10Address(block.data(), 0, 0xC0A8010A);
    SetQv10Address(block.data(), 2, 0x0A000001);
    EXPECT_EQ(bytes(block, 0, 12), (Bytes{0xC0, 0xA8, 0x01, 0x0A, 0, 0, 0, 0, 0x0A, 0x00, 0x00, 0x01}));
    EXPECT_EQ(Qv10Address(block.data(), 2), 0x0A000001u);
}

// An object address of 0 loads as no value, and the store then leaves bytes 14-15 as 00 00 rather
// than writing one.
TEST(Qv10Page, AStoredAddressOutOfRangeShowsNothingAndStays) {
    TerminalBlock block = newTerminal();
    block[15] = 0x00;  // object address 0
    PageBinder binder(kQv10Page, {.block = block.data()});
    binder.load();
    EXPECT_EQ(binder.value(kQv10ObjectAddressId), PageBinder::kNoValue);
    binder.store();
    EXPECT_EQ(bytes(block, 14, 2), (Bytes{0x00, 0x00}));
}

// From bytes 0x01, 0x00, 0xFF, every event class check loads as set. With only Tampers left, byte
// 2 becomes 0xA0: 0x80 together with bit 5 (0x20). Bytes 3-63 keep 0x5A.
TEST(StationFilterPage, StoresTheChecksWithBitFiveSet) {
    TerminalBlock block;
    block.fill(0x5A);
    block[0] = 0x01;
    block[1] = 0x00;
    block[2] = 0xFF;
    PageBinder binder(kStationFilterPage, {.block = block.data()});
    binder.load();
    for (int id : kEventClassIds) EXPECT_EQ(binder.value(id), 1) << id;
    for (int id : kEventClassIds) binder.userSet(id, 0);
    binder.userSet(kEventClassIds[6], 1);  // "Tampers"
    binder.store();
    EXPECT_EQ(bytes(block, 0, 3), (Bytes{0x01, 0x00, 0xA0}));
    EXPECT_EQ(bytes(block, 3, 61), Bytes(61, 0x5A));
}

// Columns are the union of in-use partitions and the mask, numbered from 1 by bit: 0x0004 gives 3,
// and 0x8001 gives 1 and 16. The mask is stored low byte first, so partition 16 is 0x80 in byte 1.
// Toggling 1 twice clears it, and 17 changes nothing.
TEST(StationFilterPage, ColumnsAreThePartitionsInUseOrInTheMask) {
    EXPECT_EQ(FilterPartitionColumns(0x0004, 0x8001), (std::vector<int>{1, 3, 16}));
    EXPECT_EQ(FilterPartitionColumns(0, 0), std::vector<int>{});
    TerminalBlock block{};
    ToggleFilterPartition(block.data(), 16);
    ToggleFilterPartition(block.data(), 1);
    EXPECT_EQ(FilterPartitionMask(block.data()), 0x8001);
    ToggleFilterPartition(block.data(), 1);
    ToggleFilterPartition(block.data(), 17);  // no such partition
    EXPECT_EQ(bytes(block, 0, 3), (Bytes{0x00, 0x80, 0x00}));
}

}  // namespace
}  // namespace vessari
