// Where each part of the model lies in the keypad's configuration image, shared by its builder and decoder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vessari::keypad_layout {

// Per expander i: device entries (slot j at +8j) and extension blocks (k at 0x200 + 32k).
constexpr std::size_t kExpanderArea = 0x600;
constexpr std::size_t kExtBlocksOffset = 0x200;
constexpr std::size_t deviceEntryAddress(int i, int j) {
    return kExpanderArea * static_cast<std::size_t>(i) + 8u * static_cast<std::size_t>(j);
}
constexpr std::size_t extBlockAddress(int i, int k) {
    return kExpanderArea * static_cast<std::size_t>(i) + kExtBlocksOffset + 32u * static_cast<std::size_t>(k);
}

// Device entry byte 7.
constexpr std::uint8_t kDeviceNotStored = 0x20;
constexpr std::uint8_t kDeviceNotProgrammed = 0x40;
constexpr std::uint8_t kDeviceRadioPending = 0x80;

// The CN's areas.
constexpr std::size_t kSignalLineTable = 0x6000;
constexpr std::size_t kSystemDeviceBlocks = 0x6200;
constexpr std::size_t kCnOptions = 0x6780;
constexpr std::size_t relayTimeLimitsAddress(int i) {
    return 0x6781 + 16u * static_cast<std::size_t>(i);
}
constexpr std::size_t relayGroupsAddress(int i) {
    return 0x6783 + 16u * static_cast<std::size_t>(i);
}
constexpr std::size_t kNodeCodes = 0x6900;

// Partitions: 5 setting bytes and an 11-byte name per partition p of expander i.
constexpr std::size_t partitionAddress(int i, int p) {
    return 0x7000 + 16u * static_cast<std::size_t>(16 * i + p);
}
constexpr std::size_t partitionNameAddress(int i, int p) {
    return partitionAddress(i, p) + 5;
}
constexpr std::size_t kPartitionNameSize = 11;
constexpr std::size_t kPartitionNameChars = 10;
constexpr std::uint8_t kNameEnd = 0xDA;
constexpr const char kDefaultPartitionName[] = "Partition";
// Partition byte 0 above its global-partition bits.
constexpr std::uint8_t kPartitionFireReset = 0x20;
constexpr std::uint8_t kPartitionGlobal = 0x40;
constexpr std::uint8_t kPartitionNoFireWarning = 0x80;

constexpr std::size_t globalPartitionAddress(int g) {
    return 0x8000 + 16u * static_cast<std::size_t>(g);
}

// The system block.
constexpr std::size_t kSystemDevices = 0x8108;
constexpr std::size_t kSlotWordsEnd = 0x8138;
constexpr std::size_t kNodeTable = 0x8140;
constexpr std::size_t kExpanderKinds = 0x8160;
constexpr std::size_t kSystemCodeHigh = 0x8170;
constexpr std::size_t kSystemCodeLow = 0x8171;
constexpr std::size_t kChannelCode = 0x8172;
constexpr std::size_t kJammingLevel = 0x8174;
constexpr std::size_t kJammingDuration = 0x8175;
constexpr std::size_t kAutoRearmMasks = 0x8180;
constexpr std::size_t kGlobalDeviceData = 0x81A0;
constexpr std::size_t linkCodesAddress(int i) {
    return 0x8200 + 16u * static_cast<std::size_t>(i);
}
constexpr std::size_t usersAddress(int i) {
    return 0x8300 + 120u * static_cast<std::size_t>(i);
}
// Node table byte 0 of the CN in dynamic routing: its address 0x80 >> 2.
constexpr std::uint8_t kDynamicMarkMask = 0xE0;
constexpr std::uint8_t kDynamicMark = 0x20;
constexpr std::uint8_t kImportedRouterIdentity = 0x59;

// Relay records.
constexpr std::size_t kRelayRecords = 0x8A80;
constexpr std::size_t kRelayRecordSize = 56;
constexpr std::size_t relayRecordAddress(int i) {
    return kRelayRecords + kRelayRecordSize * static_cast<std::size_t>(i);
}
constexpr int kRelayEventClasses = 6;
constexpr std::size_t kRelayFormats = 6;  // R1..LA, then SA and the format-4 flags
constexpr std::size_t kRelayCnFilters = 8;
constexpr std::size_t kRelayHeaderOwn = 14;
constexpr std::size_t kRelayDelays = 16;
constexpr std::size_t kRelayTimeLimitOn = 21;
constexpr std::size_t kRelayPartitionOwn = 24;
constexpr std::size_t kRelayPartitionCn = 40;
constexpr std::uint32_t kRelayFormatSwitchNc = 4;

// Expander rows.
constexpr std::size_t kExpanderRows = 0x8E00;
constexpr std::size_t kExpanderRowSize = 16;
constexpr std::size_t expanderRowAddress(int i) {
    return kExpanderRows + kExpanderRowSize * static_cast<std::size_t>(i);
}

}  // namespace vessari::keypad_layout
