// Inputs of the image targets: patches over an image our builder made, so the fuzzer reaches every part
// of a large image with short inputs. Each patch is an offset (two bytes, low first), a count and the bytes.
#pragma once

#include <span>

#include "fuzz/fuzz_support.h"

namespace vessari::fuzz {

inline void applyPatches(std::span<const std::uint8_t> input, std::span<std::uint8_t> image) {
    InputReader in(input);
    while (!in.empty()) {
        const std::size_t at = in.word() % image.size();
        const auto bytes = in.take(in.byte());
        for (std::size_t k = 0; k < bytes.size() && at + k < image.size(); ++k) image[at + k] = bytes[k];
    }
}

}  // namespace vessari::fuzz
