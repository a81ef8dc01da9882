// A copy of an expander's settings memory 0x6000-0x7FFF, as read from it or as programming leaves it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "core/programming/settings_memory.h"

namespace vessari {

class RomImage {
public:
    // Bytes never read or written stay 0.
    RomImage() : m_bytes{} {}

    // Copies data to a settings-memory address; false (and nothing written) when the range leaves the memory.
    bool write(std::uint32_t address, std::span<const std::uint8_t> data);

    std::uint8_t at(std::uint32_t address) const { return m_bytes[offsetOf(address, 1)]; }

    // The N bytes from a settings-memory address; throws std::out_of_range when they leave the memory.
    template <std::size_t N>
    std::span<const std::uint8_t, N> area(std::uint32_t address) const {
        return std::span<const std::uint8_t, N>(m_bytes.data() + offsetOf(address, N), N);
    }

    std::span<const std::uint8_t, kRomSize> bytes() const { return m_bytes; }

private:
    static bool contains(std::uint32_t address, std::size_t count) {
        return address >= kRomStart && address <= kRomEnd && count <= kRomEnd - address;
    }
    static std::size_t offsetOf(std::uint32_t address, std::size_t count) {
        if (!contains(address, count)) throw std::out_of_range("address outside the settings memory");
        return address - kRomStart;
    }

    std::array<std::uint8_t, kRomSize> m_bytes;
};

}  // namespace vessari
