// The part of an expander's settings memory that cloning moves, and what its identity byte decides.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/programming/settings_memory.h"

namespace vessari {

constexpr std::uint16_t kCloneMemoryStart = kRomStart;
constexpr std::size_t kCloneImageSize = kRomSize;  // settings memory 0x6000-0x7FFF

// The event log and what follows it up to the global partition masks are not copied: their blocks
// travel as 0xFF.
constexpr std::uint16_t kCloneSkippedStart = kRomEventLog;
constexpr std::uint16_t kCloneSkippedEnd = kRomGlobalPartitionMasks;

constexpr bool isSkippedCloneBlock(std::uint32_t address) {
    return address >= kCloneSkippedStart && address < kCloneSkippedEnd;
}

// One past the last byte moved: the end of the expander's settings memory.
inline std::uint32_t cloneMemoryTop(std::uint8_t identity) {
    return settingsMemoryEnd(identity);
}

// The newer kinds (4 and above) take a block write faster.
constexpr std::uint32_t cloneWriteWaitMs(std::uint8_t identity) {
    return identityKind(identity) >= 4 ? 40 : 100;
}

}  // namespace vessari
