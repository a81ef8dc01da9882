// The expander's settings memory (ROM 0x6000-0x7FFF): its map, and the codecs between its areas and the
// model.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/link/link_protocol.h"
#include "core/model/random_sequence.h"
#include "core/model/system_model.h"

namespace vessari {

// ---------------------------------------------------------------- RAM bytes the programming engine uses
// kRamIdentity (kind << 4 | firmware version) and kRamSubtype come with the link's protocol.
constexpr std::uint16_t kRamRegistration = 0x001A;        // device registration (with 0x0030-0x0034)
constexpr std::uint16_t kRamRegistrationArea = 0x0030;    // 5 bytes
constexpr std::uint16_t kRamLinkMask = 0x00BC;            // expanders the CN hears: bit n of the 16-bit mask
constexpr std::uint16_t kRamDeviceCommandBytes = 0x0240;  // + slot 1..63: a command waiting for the device
constexpr std::uint16_t kRamCommandMailbox = 0x03E0;
constexpr std::uint16_t kRamRadioAnswerBuffer = 0x0550;
constexpr std::uint16_t kRamRouterLinkMask = 0x0BFC;  // routers the CN hears (dynamic routing): bit r

// ---------------------------------------------------------------- command mailbox and radio answer buffer
constexpr std::size_t kMailboxSize = 16;  // also the size of the radio answer buffer
constexpr std::uint8_t MBX_CMD_CONTROL = 0x09;
constexpr std::uint8_t MBX_CMD_RADIO = 0x0A;        // also byte 0 of every echo and read answer
constexpr std::uint8_t kMailboxReadSubCode = 0x01;  // the control request that reads remote memory
constexpr std::size_t kRadioPacketBytes = 8;        // data bytes of one radio write or read answer
constexpr std::uint8_t kDynamicRoutingMark = 0x20;  // byte 2 of a dynamic-routing request, byte 1 of its echo

// ---------------------------------------------------------------- settings memory map
// kRomStart and kRomEnd (one past the last byte) come with the link's protocol.
constexpr std::size_t kRomSize = kRomEnd - kRomStart;

constexpr std::uint16_t kRomIdentityBlock = 0x6000;
constexpr std::uint16_t kRomDeviceEntries = 0x6000;        // slot j at +8j, j 1..63
constexpr std::uint16_t kRomGlobalDeviceEntries = 0x6180;  // slot 48 + k at +8k
constexpr std::uint16_t kRomExtBlocks = 0x6200;            // block k at +32k, k 0..31
constexpr std::uint16_t kRomRelayTable = 0x6608;
constexpr std::uint16_t kRomPartitionRelayMasks = 0x6620;
constexpr std::uint16_t kRomPartitionTable = 0x6640;
constexpr std::uint16_t kRomUserTableLow = 0x6684;   // users 0-14
constexpr std::uint16_t kRomUserTableHigh = 0x66C0;  // users 15-29
constexpr std::uint16_t kRomGlobalPartitionCodes = 0x6700;
constexpr std::uint16_t kRomSystemDeviceBlock0 = 0x6720;
constexpr std::uint16_t kRomLinkCodes = 0x6760;
constexpr std::uint16_t kRomExpanderAddressTable = 0x6780;
constexpr std::uint16_t kRomRelayLinks = 0x67A0;
constexpr std::uint16_t kRomHeaderOptions = 0x67A2;
constexpr std::uint16_t kRomLoopSupervision = 0x67A3;
constexpr std::uint16_t kRomJamming = 0x67A4;  // level, then duration
constexpr std::uint16_t kRomRelayTimeLimitOn = 0x67A6;
constexpr std::uint16_t kRomSorvelPartitionNumbers = 0x67A8;
constexpr std::uint16_t kRomAutoRearmMask = 0x67B8;
constexpr std::uint16_t kRomRelayOptions = 0x67BA;
constexpr std::uint16_t kRomAutoRearmTime = 0x67C0;
constexpr std::uint16_t kRomSystemDevices = 0x67D0;
constexpr std::uint16_t kRomEventLog = 0x6800;
constexpr std::uint16_t kRomNodeCodes = 0x7000;
constexpr std::uint16_t kRomGlobalPartitionMasks = 0x7600;  // global partition p + 1 at +32p
constexpr std::uint16_t kRomTechAlarmMasks = 0x7800;
constexpr std::uint16_t kRomRadioBytes = 0x7800;  // slot j at +3j, j 1..63
constexpr std::uint16_t kRomSignalLineTable = 0x78C0;
constexpr std::uint16_t kRomExtraBlock = 0x78C0;
constexpr std::uint16_t kRomFireResetTime = 0x7A90;
constexpr std::uint16_t kRomSystemDeviceBlocks = 0x7A80;  // block k at +64k, k 1..21

constexpr std::size_t kIdentityBlockSize = 8;
constexpr std::size_t kDeviceEntrySize = 8;
constexpr std::size_t kExtBlockSize = 32;
constexpr std::size_t kRadioBytesSize = 3;
constexpr std::size_t kRelayTableSize = 21;
constexpr std::size_t kPartitionRelayMasksSize = 32;
constexpr std::size_t kPartitionTableSize = 64;
constexpr std::size_t kUserTableSize = 120;  // both halves, 4 bytes per user
constexpr std::size_t kUserTableHalfSize = 60;
constexpr std::size_t kGlobalPartitionCodesSize = 32;
constexpr std::size_t kLinkCodesSize = 32;
constexpr std::size_t kExpanderAddressTableSize = 32;
constexpr std::size_t kRelayLinksSize = 2;
constexpr std::size_t kJammingSize = 2;
constexpr std::size_t kSorvelPartitionNumbersSize = 16;
constexpr std::size_t kAutoRearmMaskSize = 2;
constexpr std::size_t kRelayOptionsSize = 6;
constexpr std::size_t kAutoRearmTimeSize = 16;
constexpr std::size_t kSystemDevicesSize = 16;
constexpr std::size_t kNodeCodesSize = 256;
constexpr std::size_t kGlobalPartitionMaskSize = 32;
constexpr std::size_t kTechAlarmMasksSize = 3;
constexpr std::size_t kLumeri2KTableSize = 64;
constexpr std::size_t kLumeri240TableSize = 512;
constexpr std::size_t kFireResetTimeSize = 16;
constexpr std::size_t kSystemDeviceBlockSize = 64;
constexpr int kFirstRomSystemDeviceBlock = 1;  // blocks 1..21 live at 0x7AC0-0x7FFF
constexpr int kLastRomSystemDeviceBlock = 21;

// Read as byte 0 << 8 | byte 1 of the identity block, this marks a cleared expander.
constexpr std::uint16_t kClearedSystemCode = 0xFF00;

// Written to 0x78C0 after the image when the connected expander's identity byte is this value.
constexpr std::uint8_t kExtraBlockIdentity = 0x11;
constexpr std::array<std::uint8_t, 64> kExtraBlock = {
    0xC5, 0xEC, 0x21, 0xF0, 0x03, 0xEE, 0x00, 0xF0, 0x26, 0x50, 0x13, 0x0F, 0xE9, 0x26, 0xE9, 0x9E,
    0xEE, 0x50, 0x2D, 0x18, 0x13, 0x0E, 0xD8, 0xA4, 0xA3, 0xEF, 0x21, 0xF0, 0xE9, 0x9E, 0xEE, 0x50,
    0x2E, 0x18, 0x13, 0x0E, 0xD8, 0xA4, 0xA3, 0xEF, 0x21, 0xF0, 0xE9, 0x9E, 0xEE, 0x50, 0x2F, 0x18,
    0x13, 0x0E, 0xD8, 0xA4, 0xA3, 0xEF, 0x21, 0xF0, 0x81, 0x8E, 0x03, 0xEE, 0x00, 0xF0, 0x26, 0x50,
};

// ---------------------------------------------------------------- byte order helpers
constexpr std::uint16_t getBe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
constexpr std::uint16_t getLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
constexpr void putBe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v & 0xFF);
}
constexpr void putLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// ---------------------------------------------------------------- identity byte, memory size, remote offsets
constexpr int identityKind(std::uint8_t identity) {
    return identity >> 4;
}
constexpr int firmwareVersion(std::uint8_t identity) {
    return identity & 0x0F;
}

// One past the last settings-memory byte an expander of this identity has.
std::uint32_t settingsMemoryEnd(std::uint8_t identity);

// Through the CN a ROM address travels as a 12-bit offset: 0x000-0x7FF stand for 0x6000-0x67FF and
// 0x800-0xFFF for 0x7800-0x7FFF.
constexpr std::uint16_t remoteRomOffset(std::uint16_t address) {
    return static_cast<std::uint16_t>((address - kRomStart) & 0x0FFF);
}
constexpr std::uint16_t romAddressOfRemoteOffset(std::uint16_t offset) {
    offset &= 0x0FFF;
    return static_cast<std::uint16_t>(offset < 0x800 ? kRomStart + offset : 0x7000 + offset);
}

// ---------------------------------------------------------------- identity block
using IdentityBlock = std::array<std::uint8_t, kIdentityBlockSize>;
using IdentityBytes = std::span<const std::uint8_t, kIdentityBlockSize>;

// byte 0 << 8 | byte 1: the node's system code, or kClearedSystemCode.
constexpr std::uint16_t identitySystemCode(IdentityBytes block) {
    return getBe16(block.data());
}
// A router's byte 2 is 0x20 | number with number 0x10 or above.
constexpr bool isRouterIdentity(IdentityBytes block) {
    return (block[2] & 0xE0) == 0x20 && (block[2] & 0x1F) >= 0x10;
}
// Node number: expanders 0..15, routers 16..31.
constexpr int identityNodeNumber(IdentityBytes block) {
    return (block[6] & 0x0F) + (isRouterIdentity(block) ? kExpanderCount : 0);
}

IdentityBlock encodeExpanderIdentity(const SystemModel& m, int i);
IdentityBlock encodeRouterIdentity(const SystemModel& m, int r);

// What only the CN read directly gives back: system code, channel, long range and the routing mode.
void decodeCnDirectIdentity(IdentityBytes block, SystemModel& m);
// Bytes 6 and 7 of expander i (option masks, power-supply control); the CN's also carry system flags.
void decodeExpanderIdentityOptions(IdentityBytes block, SystemModel& m, int i);
// Byte 7 of a router: its power-supply control bits.
void decodeRouterIdentity(IdentityBytes block, RouterRecord& router);

// ---------------------------------------------------------------- device entries
// The mirror of global slot 48 + k that a non-CN expander gets: type alone, partition bits 0.
std::array<std::uint8_t, kDeviceEntrySize> encodeGlobalMirrorEntry(const SystemModel& m, int i, int k);

// ---------------------------------------------------------------- expander tables
std::array<std::uint8_t, kRelayTableSize> encodeRelayTable(const ExpanderRecord& e);
void decodeRelayTable(std::span<const std::uint8_t, kRelayTableSize> bytes, ExpanderRecord& e);

std::array<std::uint8_t, kPartitionRelayMasksSize> encodePartitionRelayMasks(const ExpanderRecord& e);
void decodePartitionRelayMasks(std::span<const std::uint8_t, kPartitionRelayMasksSize> bytes,
                               ExpanderRecord& e);

std::array<std::uint8_t, kPartitionTableSize> encodePartitionTable(const ExpanderRecord& e);
void decodePartitionTable(std::span<const std::uint8_t, kPartitionTableSize> bytes, ExpanderRecord& e);

// Codes most significant byte first, partition masks least significant byte first.
std::array<std::uint8_t, kUserTableSize> encodeUserTable(const ExpanderRecord& e);
void decodeUserTable(std::span<const std::uint8_t, kUserTableSize> bytes, ExpanderRecord& e);

// Only the first four bytes of each of the four codes are stored.
std::array<std::uint8_t, kLinkCodesSize> encodeLinkCodes(const ExpanderRecord& e);
void decodeLinkCodes(std::span<const std::uint8_t, kLinkCodesSize> bytes, ExpanderRecord& e);

std::array<std::uint8_t, kRelayLinksSize> encodeRelayLinks(const ExpanderRecord& e);
void decodeRelayLinks(std::span<const std::uint8_t, kRelayLinksSize> bytes, ExpanderRecord& e);

std::uint8_t encodeHeaderOptions(const ExpanderRecord& e);
void decodeHeaderOptions(std::uint8_t byte, ExpanderRecord& e);
std::uint8_t encodeRouterHeaderOptions(const RouterRecord& router);

std::array<std::uint8_t, kTechAlarmMasksSize> encodeTechAlarmMasks(const ExpanderRecord& e);
void decodeTechAlarmMasks(std::span<const std::uint8_t, kTechAlarmMasksSize> bytes, ExpanderRecord& e);

// ---------------------------------------------------------------- per-expander side arrays of the model
std::array<std::uint8_t, kRelayOptionsSize> encodeRelayOptions(const SystemModel& m, int i);
void decodeRelayOptions(std::span<const std::uint8_t, kRelayOptionsSize> bytes, SystemModel& m, int i);

// ---------------------------------------------------------------- system-wide areas (CN)
// Static routing: each present expander's address; dynamic: expander and router numbers.
std::array<std::uint8_t, kExpanderAddressTableSize> encodeExpanderAddressTable(const SystemModel& m);
// The address a static-routing entry gives: byte 0 << 2 | byte 1 >> 6 (the six low bits of byte 1 are
// written 0 and are no part of it).
constexpr std::uint32_t staticTableAddress(std::uint8_t first, std::uint8_t second) {
    return static_cast<std::uint32_t>(first) << 2 | static_cast<std::uint32_t>(second) >> 6;
}
// Whether a node's entry lists the node, the one rule for reading the CN and for asking it before a remote
// exchange. Static routing: the entry gives an address other than 0, the CN's own (an expander at 0 would be
// written back as an empty entry). Dynamic routing: `first` alone, the expander's byte 0 or the router's
// byte 1, is not 0; `second` is not looked at.
bool addressTableListsNode(bool dynamic, std::uint8_t first, std::uint8_t second);
// Expanders 1..15 (and routers in dynamic routing); an entry that lists no node re-initialises it as absent.
void decodeExpanderAddressTable(std::span<const std::uint8_t, kExpanderAddressTableSize> bytes,
                                SystemModel& m, CRandomSequence& rnd, std::uint32_t settingsFlags);

std::uint8_t encodeLoopSupervision(const SystemModel& m);
void decodeLoopSupervision(std::uint8_t byte, SystemModel& m);

// Masks of the local partitions of every present expander that belong to global partition p + 1.
std::array<std::uint8_t, kGlobalPartitionMaskSize> encodeGlobalPartitionMasks(const SystemModel& m, int p);

// The 256 entries, most significant byte first.
std::array<std::uint8_t, kLumeri240TableSize> encodeLumeri240Table(
    std::span<const std::uint16_t, 256> entries);
void decodeLumeri240Table(std::span<const std::uint8_t, kLumeri240TableSize> bytes,
                          std::span<std::uint16_t, 256> entries);

}  // namespace vessari
