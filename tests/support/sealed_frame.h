// Frames written out by hand from a documented layout whose last byte is the XOR of all before it.
#pragma once

#include <cstdint>
#include <vector>

namespace vessari::test {

// A frame too long to write out whole: the bytes given, then their XOR.
inline std::vector<std::uint8_t> Sealed(std::vector<std::uint8_t> bytes) {
    std::uint8_t x = 0;
    for (const std::uint8_t b : bytes) x ^= b;
    bytes.push_back(x);
    return bytes;
}

}  // namespace vessari::test
