// The part of an expander's settings memory that cloning moves, and what its identity byte decides.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vessari {

constexpr std::uint16_t kCloneMemoryStart = 0x6000;
constexpr std::size_t kCloneImageSize = 8192;  // settings memory 0x6000-0x7FFF
constexpr std::size_t kCloneBlockCount = 128;

// The event log and what follows it up to 0x7600 are not copied: their blocks travel as 0xFF.
constexpr std::uint16_t kCloneSkippedStart = 0x6800;
constexpr std::uint16_t kCloneSkippedEnd = 0x7600;

constexpr bool isSkippedCloneBlock(std::uint32_t address) {
    return address >= kCloneSkippedStart && address < kCloneSkippedEnd;
}

// The kind nibble of the identity byte, kept in place (0x10, 0x20, ...).
constexpr std::uint8_t cloneKindNibble(std::uint8_t identity) {
    return identity & 0xF0;
}

// One past the last byte moved, by the kind nibble.
constexpr std::uint32_t cloneMemoryTop(std::uint8_t identity) {
    switch (cloneKindNibble(identity)) {
        case 0x20:
        case 0x30:
            return 0x7AC0;
        case 0x40:
        case 0x50:
        case 0x60:
            return 0x8000;
        default:
            return 0x78C0;
    }
}

// The newer kinds take a block write faster.
constexpr std::uint32_t cloneWriteWaitMs(std::uint8_t kindNibble) {
    return kindNibble >= 0x40 ? 40 : 100;
}

}  // namespace vessari
