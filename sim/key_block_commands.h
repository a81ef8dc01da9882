// The expander's side of an actuating block's keys: the key command at RAM 0x0895, the block's answers to
// the commands it picks up, and the records it makes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/expander_state.h"

namespace vessari::sim {

constexpr std::uint32_t kRamKeyCommandArea = 0x0895;  // device address, key code
constexpr std::uint32_t kRamKeyReplyArea = 0x0BE0;    // device address, 24-bit key field
// Guess: how long the expander takes to pick up a key command written at 0x0895.
constexpr std::uint32_t kKeyCommandTakeMs = 200;

// A ZEF-R in `slot` of this expander; its settings-memory entry names type 14 unless a device is there.
void placeKeyBlock(ExpanderState& s, int slot);

// A RAM write that reached the key command area: the expander takes the command a moment later.
void noteKeyCommandWrite(ExpanderState& s, std::uint32_t address, std::size_t count, std::uint64_t now);

// What has come due by `now`: a key command taken (byte 0 cleared, the key code handed to the block's
// slot as its command byte), and a key registered once one is held to a block that waits for it.
void runKeyBlock(ExpanderState& s, std::uint64_t now);

// The device in `slot` has picked up `command`; the block acts on it when it is the block's.
void deliverToKeyBlock(ExpanderState& s, int slot, std::uint8_t command);

// The records the block of `from` made, into the log of `line`, the expander on the line (which may be
// `from` itself).
void moveKeyBlockRecords(ExpanderState& from, ExpanderState& line);

}  // namespace vessari::sim
