// Data that a device's memory can hold and that look like their own answer's start: each answer that carries
// them is whole and good, and taking it for two answers spliced at a cut would refuse it for good.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vessari::test {

struct LookalikeData {
    std::string what;
    std::vector<std::uint8_t> data;
};

// For an answer of `size` data bytes that begins with `start` (header, count, status) and ends with one
// check byte that makes the XOR of the whole answer 0: data that begin with `start`, end with it, are filled
// with it, hold nothing but the header; and, when the answer's length is even, data that make the whole
// answer its own first half twice, as a splice at its middle would be (AD 04 80 AD 04 80 01 01 for 4 bytes).
inline std::vector<LookalikeData> lookalikeData(std::array<std::uint8_t, 3> start, std::size_t size) {
    std::vector<LookalikeData> rows;
    auto filler = [](std::size_t i) { return static_cast<std::uint8_t>(0x01 + (i + 4) % 7); };
    std::vector<std::uint8_t> begins(size), ends(size), filled(size), header(size, start[0]);
    for (std::size_t i = 0; i < size; ++i) {
        begins[i] = i < 3 ? start[i] : filler(i);
        ends[i] = i + 3 >= size ? start[i + 3 - size] : filler(i);
        filled[i] = start[i % 3];
    }
    rows.push_back({"data beginning with the answer's start", begins});
    rows.push_back({"data ending with the answer's start", ends});
    rows.push_back({"data filled with the answer's start", filled});
    rows.push_back({"data all the answer's header", header});
    const std::size_t length = size + 4;
    if (length % 2 == 0) {
        const std::size_t half = length / 2;
        std::vector<std::uint8_t> frame(start.begin(), start.end());
        for (std::size_t i = 3; i < half; ++i) frame.push_back(filler(i));
        for (std::size_t i = half; i < length; ++i) frame.push_back(frame[i - half]);
        rows.push_back({"data that make the answer its first half twice",
                        std::vector<std::uint8_t>(frame.begin() + 3, frame.end() - 1)});
    }
    return rows;
}

}  // namespace vessari::test
