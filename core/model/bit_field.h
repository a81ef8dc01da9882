// Named bit fields over 32-bit words; the records use these instead of C++ bit-fields.
#pragma once

#include <cstdint>

namespace vessari {

template <unsigned Lo, unsigned Width>
struct BitField {
    static_assert(Width >= 1 && Lo + Width <= 32);
    static constexpr std::uint32_t kLow = Lo;
    static constexpr std::uint32_t kMax = Width == 32 ? 0xFFFFFFFFu : ((1u << Width) - 1u);
    static constexpr std::uint32_t kMask = kMax << Lo;

    static constexpr std::uint32_t get(std::uint32_t word) { return (word >> Lo) & kMax; }
    static constexpr std::uint32_t set(std::uint32_t word, std::uint32_t value) {
        return (word & ~kMask) | ((value & kMax) << Lo);
    }
    static constexpr void assign(std::uint32_t& word, std::uint32_t value) { word = set(word, value); }
    static constexpr bool test(std::uint32_t word) { return (word & kMask) != 0; }
};

template <unsigned Bit>
using Flag = BitField<Bit, 1>;

// The low eight bits of a value, as one byte of a device's memory or a frame.
constexpr std::uint8_t LowByte(std::uint32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Whether bit `bit` (0..31) of `word` is set.
constexpr bool isBitSet(std::uint32_t word, int bit) {
    return ((word >> bit) & 1u) != 0;
}

}  // namespace vessari
