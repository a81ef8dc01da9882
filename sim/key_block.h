// A simulated ZEF-R actuating block in a slot of an expander: the keys it holds and the work under way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vessari::sim {

struct KeyBlock {
    int slot = 0;
    std::uint16_t registered = 0;    // bit k: key k + 1 is registered
    bool keyHeld = false;            // someone holds a key to the block's reader
    std::optional<int> registering;  // the key number (1..16) a register command waits to give a key
};

// What an expander keeps for the block it holds: the block, its pending key command, and the records the
// block makes, which go to the log of the expander on the line.
struct KeyBlockSite {
    std::optional<KeyBlock> block;
    std::optional<std::uint64_t> commandTakenAt;
    std::vector<std::array<std::uint8_t, 5>> records;
};

}  // namespace vessari::sim
