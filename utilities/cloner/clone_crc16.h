// The checksum of clone images: CRC-16 with polynomial 0x1021, start 0, no reflection, no final XOR.
#pragma once

#include <cstdint>
#include <span>

namespace vessari {

std::uint16_t CloneCrc16(std::span<const std::uint8_t> bytes);

}  // namespace vessari
