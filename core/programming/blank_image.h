// What clearing writes: the blank settings-memory image and the further blank areas by identity.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vessari {

// The blank image covers 0x6000-0x6FFF.
constexpr std::size_t kBlankImageSize = 4096;
using BlankImage = std::array<std::uint8_t, kBlankImageSize>;

// Identity block byte 7 of a blank image: expanders of ExpanderType 0 and routers, and the other types.
constexpr std::uint8_t kBlankOptionsPlain = 0x08;
constexpr std::uint8_t kBlankOptionsOther = 0x0C;

// Every device entry empty, the identity block reading as cleared, each partition its own lobby, the
// jamming defaults, and an empty event log. `plain`: an expander of ExpanderType 0 or a router.
BlankImage BuildBlankImage(bool plain);

// The signal-line address tables (0x78C0-0x7ABF, all 0xFF) exist on expanders of kinds 2, 3, 4 and 6.
bool HasSignalLineTables(std::uint8_t identity);
// The node codes (0x7000-0x70FF) exist from firmware version 8 on.
bool HasNodeCodes(std::uint8_t identity);

// One cleared block of the node codes: 0x40, then 63 bytes 0xFF.
std::array<std::uint8_t, 64> BlankNodeCodeBlock();

}  // namespace vessari
