// The voice device's directory: three 8-byte entries at address 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vessari::voice {

constexpr int kSlots = 3;
constexpr int kMaxSeconds = 32;  // the three messages together

struct DirectoryEntry {
    std::uint32_t start = 0;
    std::uint32_t endField = 0;  // start + size - 1024
    std::uint8_t secondsByte = 0;

    // The entry's 8 bytes: start and end field high byte first, seconds, 0x80.
    static DirectoryEntry parse(std::span<const std::uint8_t> bytes);
    // A length above 32 counts as 0.
    int seconds() const { return secondsByte > kMaxSeconds ? 0 : secondsByte; }
    // The message's size in bytes; 0 for an empty slot, and for an entry ending before its start or
    // beyond the device memory (nothing is read from such an entry).
    std::uint32_t messageLength() const;
};

using Directory = std::array<DirectoryEntry, kSlots>;

Directory parseDirectory(std::span<const std::uint8_t> bytes);

}  // namespace vessari::voice
