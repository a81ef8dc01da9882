// The system model: the whole configured system as one flat record, byte for byte the payload of a system file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/model/bit_field.h"

namespace vessari {

// Lays out the system file payload as one packed record. SystemModel holds 16 expander records,
// each with 64 child device slots, 16 partitions, 5 relays, 30 users and 32 extension blocks.
// These are followed by side arrays indexed by expander and slot, the router records and the map
// positions. The bit-field namespaces name the fields packed into its 32-bit words, and
// static_asserts pin every size and offset. The inline accessors read and set single fields
// through those same names.
constexpr int kExpanderCount = 16;
constexpr int kRouterCount = 16;
// Node numbers 0..31 index NodeCodes and feed dynamicAddress, which masks them to 5 bits, so 32
// wraps to 0.
constexpr int kNodeCount = 32;  // expanders 0..15, routers 16..31
constexpr int kDeviceSlots = 64;
constexpr int kFirstGlobalSlot = 48;  // slots 48..63 are global devices the CN holds and every expander mirrors
constexpr int kPartitionCount = 16;
// The relay index is also its bit in the OwnRelays and CnRelays masks, so R3 is 0x04.
constexpr int kRelayCount = 5;  // R1, R2, R3, LA, SA
constexpr int kUserCount = 30;
constexpr int kExtBlockCount = 32;
constexpr int kSystemDeviceSlotCount = 8;
constexpr int kSystemDeviceBlockCount = 22;
constexpr int kGlobalPartitionCount = 16;

// The character '0', byte 0x30, which NewSystemModel writes at offset 0.
constexpr std::uint8_t kModelFormatTag = '0';
// The DeviceWordBits::Type value that RecalcPartitionMasks treats as an actuating block.
constexpr int kDeviceTypeActuatingBlock = 14;

// 4 bytes: two packed hexadecimal digit pairs, then the suite's two fixed bytes (see access_code.h).
using AccessCodeBytes = std::uint8_t[4];

// ---------------------------------------------------------------- child device
namespace DeviceWordBits {
using Address = BitField<0, 6>;
using Present = Flag<6>;
using Stored = Flag<7>;             // stored in the expander
using RadioPending = Flag<8>;       // radio settings not yet delivered to the device
using Type = BitField<9, 5>;
using Partition = BitField<14, 4>;  // local partition - 1
using SupervisionPeriod = BitField<18, 2>;
using Supervision = Flag<20>;
using NotProgrammed = Flag<21>;
}  // namespace DeviceWordBits

namespace DeviceBlockByteBits {
using ExtBlock = BitField<0, 5>;
using OutputGroup = BitField<5, 3>;  // output-module group number - 1
}  // namespace DeviceBlockByteBits

constexpr std::uint8_t kDeviceOptionGlobal = 0x01;  // DeviceOptions bit 0 of control units

// Each slot takes 16 bytes; the reserved bytes keep each field at the offset the file uses.
struct ChildDeviceRecord {
    std::uint32_t DeviceWord;
    std::uint8_t DeviceOptions;
    std::uint8_t Reserved5[3];
    std::uint8_t DeviceBlockByte;
    std::uint8_t Reserved9[3];
    std::uint8_t RadioSettings[3];
    std::uint8_t Reserved15;
};
// These asserts, like those below, pin sizes and offsets, so reordering or resizing a field fails
// to compile instead of shifting every later byte of a file.
static_assert(sizeof(ChildDeviceRecord) == 16);
static_assert(offsetof(ChildDeviceRecord, DeviceOptions) == 4);
static_assert(offsetof(ChildDeviceRecord, DeviceBlockByte) == 8);
static_assert(offsetof(ChildDeviceRecord, RadioSettings) == 12);

// ---------------------------------------------------------------- partition, relay, user, ext block
namespace PartitionBits {  // dword 0
using OwnRelays = BitField<0, 5>;
using CnRelays = BitField<5, 5>;
using LobbyMask = BitField<10, 16>;
using GlobalPartition = BitField<26, 5>;  // 1..16, 0 = none
}  // namespace PartitionBits
namespace PartitionBits1 {  // dword 1
using ArmingDelay = BitField<0, 4>;
using DisarmingDelay = BitField<4, 4>;
using FireWarningOnOne = Flag<8>;
using FireResetOnDisarm = Flag<9>;
using TechnologicalAlarms = Flag<10>;
}  // namespace PartitionBits1

// Word0's fields cover bits 0-30 and Word1's named fields bits 0-10; bits outside them keep
// whatever the file holds.
struct PartitionRecord {
    std::uint32_t Word0;
    std::uint32_t Word1;
};
static_assert(sizeof(PartitionRecord) == 8);

namespace RelayBits {
using OwnFilter = BitField<0, 6>;  // alarms, fires, faults, tampers, disarmings, duresses
using CnFilter = BitField<6, 6>;
using Format = BitField<12, 3>;  // 0 N.C., 1 N.O., 2 imp., 3 swtch, 4 swtch+NC
}  // namespace RelayBits

// Format and filters live in Word0; Delay is the byte at offset 4.
struct RelayRecord {
    std::uint32_t Word0;
    std::uint8_t Delay;
    std::uint8_t Reserved5[3];
};
static_assert(sizeof(RelayRecord) == 8);
static_assert(offsetof(RelayRecord, Delay) == 4);

// A Code of 0xFFFF marks a free user slot; the defaults also clear its registered bit.
constexpr std::uint16_t kNoUser = 0xFFFF;
constexpr std::uint32_t kUserRegistered = 0x1;

// Following the Code note, digits 1, 2, 3, 4 are stored as 0x1234.
struct UserRecord {
    std::uint16_t Code;  // four hexadecimal digits, first two in the high byte
    std::uint16_t PartitionMask;
    std::uint32_t Flags;  // bit 0: registered
};
static_assert(sizeof(UserRecord) == 8);
static_assert(offsetof(UserRecord, PartitionMask) == 2);
static_assert(offsetof(UserRecord, Flags) == 4);

// An actuating block's partitions are read from the nibbles of bytes 3 and 4 of its block.
struct DeviceExtBlock {
    std::uint8_t Bytes[32];
};
static_assert(sizeof(DeviceExtBlock) == 32);

// ---------------------------------------------------------------- expander
namespace ExpanderStateBits {
using CodeChangePending = Flag<0>;
using Programmed = Flag<1>;
using Changed = Flag<2>;
}  // namespace ExpanderStateBits

namespace ExpanderHeaderBits {
using Address = BitField<0, 10>;
using Present = Flag<10>;
using ControlPeriod = BitField<11, 2>;      // "12 sec", "32 sec", "1 min", "2 min"
using SupervisionPeriod = BitField<13, 2>;  // "1.5 min", "3 min", "9 min", "15 min"
using PrimaryPower = Flag<15>;
using SecondaryPower = Flag<16>;
using NoArmOnTamper = Flag<17>;
using NoArmOnFault = Flag<18>;
using ExpanderType = BitField<19, 2>;  // 0 TMEK family, 1 NKV-TL, 2 TMEF-240 (3 named like 2)
using OwnRelays = BitField<21, 5>;
using CnRelays = BitField<26, 5>;
}  // namespace ExpanderHeaderBits

// Each record is 2508 bytes: the first 16 bytes hold four 4-byte fields, then come 1024 bytes of
// device slots, 128 of partitions, 40 of relays, 240 of users, 1024 of extension blocks, 32 of
// link codes and the 4-byte header, in that order.
struct ExpanderRecord {
    std::uint32_t TreeItem;  // run-time tree item; meaningless in a file
    AccessCodeBytes AccessCode;
    AccessCodeBytes NewAccessCode;
    std::uint32_t ExpanderState;
    ChildDeviceRecord Devices[kDeviceSlots];
    PartitionRecord Partitions[kPartitionCount];
    RelayRecord Relays[kRelayCount];
    UserRecord Users[kUserCount];
    DeviceExtBlock ExtBlocks[kExtBlockCount];
    // Four codes of eight bytes each, all drawn at random for a new expander.
    std::uint8_t LinkCodes[4][8];
    std::uint32_t ExpanderHeader;
};
static_assert(sizeof(ExpanderRecord) == 2508);
static_assert(offsetof(ExpanderRecord, AccessCode) == 4);
static_assert(offsetof(ExpanderRecord, NewAccessCode) == 8);
static_assert(offsetof(ExpanderRecord, ExpanderState) == 12);
static_assert(offsetof(ExpanderRecord, Devices) == 16);
static_assert(offsetof(ExpanderRecord, Partitions) == 1040);
static_assert(offsetof(ExpanderRecord, Relays) == 1168);
static_assert(offsetof(ExpanderRecord, Users) == 1208);
static_assert(offsetof(ExpanderRecord, ExtBlocks) == 1448);
static_assert(offsetof(ExpanderRecord, LinkCodes) == 2472);
static_assert(offsetof(ExpanderRecord, ExpanderHeader) == 2504);

// ---------------------------------------------------------------- router
namespace RouterFlagsBits {
using CodeChangePending = Flag<0>;
using Programmed = Flag<1>;
using Changed = Flag<2>;
using Address = BitField<3, 10>;
using Present = Flag<13>;
using ControlPeriod = BitField<14, 2>;
using PrimaryPower = Flag<16>;
using SecondaryPower = Flag<17>;
using Kind = BitField<18, 4>;
}  // namespace RouterFlagsBits

// Each record is 20 bytes. Unlike in the expander record, the state bits, address and presence all
// share the single RouterFlags word.
struct RouterRecord {
    std::uint32_t TreeItem;
    AccessCodeBytes AccessCode;
    AccessCodeBytes NewAccessCode;
    std::uint32_t RouterFlags;
    std::uint8_t Identity;
    std::uint8_t Reserved17[3];
};
static_assert(sizeof(RouterRecord) == 20);
static_assert(offsetof(RouterRecord, AccessCode) == 4);
static_assert(offsetof(RouterRecord, NewAccessCode) == 8);
static_assert(offsetof(RouterRecord, RouterFlags) == 12);
static_assert(offsetof(RouterRecord, Identity) == 16);

// ---------------------------------------------------------------- system device slot
struct SystemDeviceSlot {
    std::uint8_t TypeByte;   // bits 0-4 type (0 and 31 empty), bits 5-7 subtype
    std::uint8_t BlockByte;  // bits 0-4 first data block, bits 5-7 number of blocks
};
// Type and subtype share TypeByte, while first block and count share BlockByte, so FirstBlock and
// Type use the same bit range of different bytes.
static_assert(sizeof(SystemDeviceSlot) == 2);
namespace SystemDeviceBits {
using Type = BitField<0, 5>;
using Subtype = BitField<5, 3>;
using FirstBlock = BitField<0, 5>;
using BlockCount = BitField<5, 3>;
}  // namespace SystemDeviceBits

// ---------------------------------------------------------------- system-wide bit fields
namespace SystemFlagsBits {
using KeyfobSetting = BitField<0, 2>;
using ChannelCode = BitField<2, 5>;  // 434 MHz channels 1..6 are 1..6, 868 MHz channels 1..7 are 8..14
using SorvelSupport = Flag<7>;
using SorvelBase = BitField<8, 6>;
using AutonomousMode = Flag<14>;
using FireResetWithoutPassword = Flag<15>;
using Unused16 = Flag<16>;
using DynamicRouting = Flag<17>;
}  // namespace SystemFlagsBits

namespace ModelFlagsBits {
using LoopSupervision = BitField<0, 4>;
using Unused4 = Flag<4>;
using Saved = Flag<5>;
}  // namespace ModelFlagsBits

namespace SystemOptionsBits {
using GlobalSupervisionFromKeypads = Flag<0>;
using LongRange = Flag<1>;
}  // namespace SystemOptionsBits

// ---------------------------------------------------------------- the model
struct SystemModel {
    std::uint8_t FormatTag;
    std::uint8_t Reserved1[3];
    // The low bits hold keyfob, channel and Sorvel settings; bit 17 selects dynamic routing, which
    // decides how device addresses and expander identities are formed.
    std::uint32_t SystemFlags;
    std::uint8_t Lumeri2KTable[64];
    std::uint32_t ModelFlags;
    // The two bytes of the 16-bit system code; a new system never gets 0x0000, 0xFFFF, 0xFF00 or
    // 0x00FF.
    std::uint8_t SystemCodeLow;
    std::uint8_t SystemCode;
    std::uint8_t Reserved78[2];
    // The array starts at offset 80; 16 records of 2508 bytes end at 40208, where the reserved
    // block begins.
    ExpanderRecord Expanders[kExpanderCount];
    std::uint8_t Reserved40208[404];
    std::uint8_t GlobalDeviceData[16][4];
    std::uint8_t JammingLevel;
    std::uint8_t JammingDuration;
    std::uint16_t Lumeri240Table[256];
    // The comments take 16 × 64 × 32 = 32768 bytes and end at 73958, where RelayTimeLimitOn
    // starts.
    char Comments[kExpanderCount][kDeviceSlots][32];
    std::uint8_t RelayTimeLimitOn[kExpanderCount];
    std::uint8_t GlobalPartitionCodes[kGlobalPartitionCount][2];
    std::uint8_t SorvelPartitionNumbers[kGlobalPartitionCount];
    std::uint16_t AutoRearmMask[kExpanderCount];
    std::uint8_t AutoRearmTime[kExpanderCount][kPartitionCount];
    std::uint16_t ExpanderOptionMaskA;
    std::uint16_t ExpanderOptionMaskB;
    // Two bytes that move SystemOptions from 74314 up to the 4-byte boundary at 74316.
    std::uint16_t Reserved74314;
    std::uint32_t SystemOptions;
    std::uint8_t ExpanderIdentity[kExpanderCount];
    std::uint8_t DeviceSubtypes[kExpanderCount][kDeviceSlots];
    SystemDeviceSlot SystemDevices[kSystemDeviceSlotCount];
    std::uint8_t Reserved75376[32];
    std::uint8_t SystemDeviceBlocks[kSystemDeviceBlockCount][64];
    char PartitionComments[kExpanderCount][kPartitionCount][16];
    char UserNames[kExpanderCount][kUserCount][16];
    std::uint32_t RelayTimeLimits[kExpanderCount];
    std::uint32_t RelayGroups[kExpanderCount];
    // CnOptions at 88720 plus 8 × 512 extra bytes reach 92817; the three reserved bytes after them
    // bring DeviceWords to 92820.
    std::uint8_t CnOptions;
    std::uint8_t SystemDeviceExtra[kSystemDeviceSlotCount][512];
    std::uint8_t Reserved92817[3];
    std::uint32_t DeviceWords[kExpanderCount][kDeviceSlots];
    // Each slot gets 256 bytes, 262144 in all, ending at NodeCodes' offset 359060.
    std::uint8_t DeviceBlocks[kExpanderCount][kDeviceSlots][256];
    std::uint8_t NodeCodes[kNodeCount][8];
    RouterRecord Routers[kRouterCount];
    // The 16 router records end at 359636; these four bytes place the doubles at 359640, a
    // multiple of 8.
    std::uint8_t Reserved359636[4];
    // The positions are doubles, zeroed by the defaults, kept in separate X and Y arrays for
    // expanders and routers.
    double ExpanderPosX[kExpanderCount];
    double RouterPosX[kRouterCount];
    double ExpanderPosY[kExpanderCount];
    double RouterPosY[kRouterCount];
    std::uint8_t FireResetTime[kExpanderCount][kPartitionCount];
    std::uint32_t ExpanderSubtype[kExpanderCount];
    std::uint32_t RouterSubtype[kRouterCount];
    std::uint8_t RouterExtra[kRouterCount][32];
    // A 131072-byte tail that brings the record to its full 492120 bytes.
    std::uint8_t Reserved361048[131072];
};

static_assert(sizeof(SystemModel) == 492120);
static_assert(offsetof(SystemModel, FormatTag) == 0);
static_assert(offsetof(SystemModel, SystemFlags) == 4);
static_assert(offsetof(SystemModel, Lumeri2KTable) == 8);
static_assert(offsetof(SystemModel, ModelFlags) == 72);
static_assert(offsetof(SystemModel, SystemCodeLow) == 76);
static_assert(offsetof(SystemModel, SystemCode) == 77);
static_assert(offsetof(SystemModel, Expanders) == 80);
static_assert(offsetof(SystemModel, Reserved40208) == 40208);
static_assert(offsetof(SystemModel, GlobalDeviceData) == 40612);
static_assert(offsetof(SystemModel, JammingLevel) == 40676);
static_assert(offsetof(SystemModel, JammingDuration) == 40677);
static_assert(offsetof(SystemModel, Lumeri240Table) == 40678);
static_assert(offsetof(SystemModel, Comments) == 41190);
static_assert(offsetof(SystemModel, RelayTimeLimitOn) == 73958);
static_assert(offsetof(SystemModel, GlobalPartitionCodes) == 73974);
static_assert(offsetof(SystemModel, SorvelPartitionNumbers) == 74006);
static_assert(offsetof(SystemModel, AutoRearmMask) == 74022);
static_assert(offsetof(SystemModel, AutoRearmTime) == 74054);
static_assert(offsetof(SystemModel, ExpanderOptionMaskA) == 74310);
static_assert(offsetof(SystemModel, ExpanderOptionMaskB) == 74312);
static_assert(offsetof(SystemModel, SystemOptions) == 74316);
static_assert(offsetof(SystemModel, ExpanderIdentity) == 74320);
static_assert(offsetof(SystemModel, DeviceSubtypes) == 74336);
static_assert(offsetof(SystemModel, SystemDevices) == 75360);
static_assert(offsetof(SystemModel, Reserved75376) == 75376);
static_assert(offsetof(SystemModel, SystemDeviceBlocks) == 75408);
static_assert(offsetof(SystemModel, PartitionComments) == 76816);
static_assert(offsetof(SystemModel, UserNames) == 80912);
static_assert(offsetof(SystemModel, RelayTimeLimits) == 88592);
static_assert(offsetof(SystemModel, RelayGroups) == 88656);
static_assert(offsetof(SystemModel, CnOptions) == 88720);
static_assert(offsetof(SystemModel, SystemDeviceExtra) == 88721);
static_assert(offsetof(SystemModel, DeviceWords) == 92820);
static_assert(offsetof(SystemModel, DeviceBlocks) == 96916);
static_assert(offsetof(SystemModel, NodeCodes) == 359060);
static_assert(offsetof(SystemModel, Routers) == 359316);
static_assert(offsetof(SystemModel, ExpanderPosX) == 359640);
static_assert(offsetof(SystemModel, RouterPosX) == 359768);
static_assert(offsetof(SystemModel, ExpanderPosY) == 359896);
static_assert(offsetof(SystemModel, RouterPosY) == 360024);
static_assert(offsetof(SystemModel, FireResetTime) == 360152);
static_assert(offsetof(SystemModel, ExpanderSubtype) == 360408);
static_assert(offsetof(SystemModel, RouterSubtype) == 360472);
static_assert(offsetof(SystemModel, RouterExtra) == 360536);
static_assert(offsetof(SystemModel, Reserved361048) == 361048);

// ---------------------------------------------------------------- small accessors
inline bool isDynamicRouting(const SystemModel& m) { return SystemFlagsBits::DynamicRouting::test(m.SystemFlags); }
// The Saved flag is bit 5 of ModelFlags, and NewSystemModel clears it.
inline bool isSaved(const SystemModel& m) { return ModelFlagsBits::Saved::test(m.ModelFlags); }
inline void setSaved(SystemModel& m, bool saved) { ModelFlagsBits::Saved::assign(m.ModelFlags, saved ? 1 : 0); }
// SystemCode is the high byte: SystemCode 0x57 with SystemCodeLow 0x81 gives 0x5781.
inline std::uint16_t systemCode16(const SystemModel& m) {
    return static_cast<std::uint16_t>(m.SystemCode << 8 | m.SystemCodeLow);
}
// Presence is bit 10 of the header, which the defaults leave clear for new expanders.
inline bool isExpanderPresent(const SystemModel& m, int i) {
    return ExpanderHeaderBits::Present::test(m.Expanders[i].ExpanderHeader);
}
inline int expanderTypeOf(const SystemModel& m, int i) {
    return static_cast<int>(ExpanderHeaderBits::ExpanderType::get(m.Expanders[i].ExpanderHeader));
}
inline std::uint32_t expanderAddressOf(const SystemModel& m, int i) {
    return ExpanderHeaderBits::Address::get(m.Expanders[i].ExpanderHeader);
}
// Present is bit 6 of the device word; new slots leave it clear.
inline bool isDevicePresent(const ChildDeviceRecord& d) { return DeviceWordBits::Present::test(d.DeviceWord); }
inline int deviceType(const ChildDeviceRecord& d) { return static_cast<int>(DeviceWordBits::Type::get(d.DeviceWord)); }

// ---------------------------------------------------------------- topology addresses
// Dynamic form: 0x80 | number << 2 (expanders 0..15, routers 16..31).
constexpr bool isDynamicAddress(std::uint32_t address) { return (address & 0x380u) == 0x80u; }
// Node 17 gives 0x80 | 17 << 2 = 0xC4. isDynamicAddress(0xC4) holds because 0xC4 & 0x380 is 0x80,
// and dynamicNodeNumber(0xC4) returns 17 again.
constexpr std::uint32_t dynamicAddress(int nodeNumber) {
    return 0x80u | (static_cast<std::uint32_t>(nodeNumber & 0x1F) << 2);
}
constexpr int dynamicNodeNumber(std::uint32_t address) { return static_cast<int>((address >> 2) & 0x1F); }

// Static form: digit 4 (bits 8-9) is the level just below the CN, digit 0 bits 0-1.
constexpr int staticDigit(std::uint32_t address, int digit) { return static_cast<int>((address >> (2 * digit)) & 3u); }
// Number of non-zero digits counted from the top.
int staticDepth(std::uint32_t address);

// "%d.%d.%d.%d.%d" from bits 8-9 down to bits 0-1.
std::string formatStaticAddress(std::uint32_t address);
// A child device: "%d.%d.%d.%d.%d:%d" (static) or "%d:%d" (dynamic: expander number, device address).
std::string formatDeviceAddress(const SystemModel& m, int expander, int slot);

}  // namespace vessari
