// The simulated expander's RAM and settings memory.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/link/link_protocol.h"

namespace vessari::sim {

class ExpanderMemory {
public:
    // RAM zero, settings memory as a cleared expander holds it.
    ExpanderMemory();

    // False when the range lies outside the memory (the expander refuses such a request).
    bool readRam(std::uint32_t address, std::size_t count, std::vector<std::uint8_t>& out) const;
    bool writeRam(std::uint32_t address, std::span<const std::uint8_t> bytes);
    bool readRom(std::uint32_t address, std::size_t count, std::vector<std::uint8_t>& out) const;
    bool writeRom(std::uint32_t address, std::span<const std::uint8_t> bytes);

    std::uint8_t ram(std::uint32_t address) const { return m_ram.at(address); }
    void setRam(std::uint32_t address, std::uint8_t value) { m_ram.at(address) = value; }
    std::uint8_t rom(std::uint32_t address) const { return m_rom.at(address - kRomStart); }
    void setRom(std::uint32_t address, std::uint8_t value) { m_rom.at(address - kRomStart) = value; }

    // Settings memory ends earlier on the smaller expander kinds (identity byte in RAM).
    std::uint32_t romEnd() const;

    // The blank image the clearing writes, which a new expander is taken to hold as well.
    void clearSettings();

private:
    std::array<std::uint8_t, kRamEnd> m_ram{};
    std::array<std::uint8_t, kRomEnd - kRomStart> m_rom{};
};

}  // namespace vessari::sim
