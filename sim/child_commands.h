// Command bytes waiting for child devices (RAM 0x0240 + slot) and their delivery on the clock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/expander_state.h"

namespace vessari::sim {

// A write that reached command bytes: a non-zero byte starts its delivery, a zero cancels it.
void noteCommandWrite(ExpanderState& state, std::uint32_t address, std::size_t count, std::uint64_t now);

// Clears the command bytes whose delivery has come due; the device keeps what it received. Guess: a slot
// without a device (its entry's type byte 0x00 or 0xFF) never picks its command up, so the byte stays set.
void deliverDueCommands(ExpanderState& state, std::uint64_t now);

}  // namespace vessari::sim
