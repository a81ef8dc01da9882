// Frames as an expander sees them: parsing the PC's requests and building its answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vessari::sim {

struct RequestFrame {
    std::uint8_t header = 0;
    std::vector<std::uint8_t> data;  // command first
    std::vector<std::uint8_t> raw;   // the frame as it came over the line
};

enum class ParseKind {
    NeedMore,     // a frame has begun but is not complete yet
    Frame,        // a well-formed frame
    BadChecksum,  // a complete frame by its length whose checksum is wrong
    Garbage,      // bytes before the next possible header; skip them
};

struct ParseResult {
    ParseKind kind = ParseKind::NeedMore;
    std::size_t consumed = 0;  // bytes to drop from the front of the buffer
    RequestFrame frame;        // for Frame and BadChecksum
};

// Looks at the front of `bytes`. Only the expander and keypad headers start a frame; anything else
// is skipped up to the next byte that could.
ParseResult parseRequest(std::span<const std::uint8_t> bytes);

// An answer frame to a request with `requestHeader`: swapped header, N, data (status first), XOR.
std::vector<std::uint8_t> encodeAnswer(std::uint8_t requestHeader, std::span<const std::uint8_t> data);

}  // namespace vessari::sim
