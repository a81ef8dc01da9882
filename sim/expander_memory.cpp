// Simulated expander memory with the range checks of the device.
#include "sim/expander_memory.h"

#include <algorithm>

#include "core/programming/settings_memory.h"

namespace vessari::sim {
namespace {

bool inRange(std::uint32_t address, std::size_t count, std::uint32_t start, std::uint32_t end) {
    return count > 0 && address >= start && address + count <= end;
}

}  // namespace

ExpanderMemory::ExpanderMemory() {
    clearSettings();
}

bool ExpanderMemory::readRam(std::uint32_t address, std::size_t count, std::vector<std::uint8_t>& out) const {
    if (!inRange(address, count, 0, kRamEnd)) return false;
    out.insert(out.end(), m_ram.begin() + address, m_ram.begin() + address + count);
    return true;
}

bool ExpanderMemory::writeRam(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    if (!inRange(address, bytes.size(), 0, kRamEnd)) return false;
    std::copy(bytes.begin(), bytes.end(), m_ram.begin() + address);
    return true;
}

bool ExpanderMemory::readRom(std::uint32_t address, std::size_t count, std::vector<std::uint8_t>& out) const {
    if (!inRange(address, count, kRomStart, romEnd())) return false;
    const auto first = m_rom.begin() + (address - kRomStart);
    out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(count));
    return true;
}

bool ExpanderMemory::writeRom(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    if (!inRange(address, bytes.size(), kRomStart, romEnd())) return false;
    std::copy(bytes.begin(), bytes.end(), m_rom.begin() + (address - kRomStart));
    return true;
}

std::uint32_t ExpanderMemory::romEnd() const {
    // Guess: the whole settings-memory window answers. The PC writes the extra block at 0x78C0 and the
    // fire reset times at 0x7A90 into kind-1 expanders, whose documented top is 0x78C0, so a real one
    // must take them; the kind's top only bounds what the PC reads and clones.
    return kRomEnd;
}

void ExpanderMemory::clearSettings() {
    // Guess: a new expander is blank the way the clearing leaves it; beyond the cleared areas the
    // settings memory is taken as erased (0xFF).
    m_rom.fill(0xFF);
    std::fill(m_rom.begin(), m_rom.begin() + 0x1000, 0x00);
    for (std::size_t j = 0; j < 64; ++j) m_rom[8 * j] = 0xFF;  // system code 0xFF00, empty device slots
    m_rom[7] = 0x08;
    for (std::size_t p = 0; p < 16; ++p) {
        const unsigned mask = 1u << p;
        m_rom[0x640 + 4 * p + 2] = static_cast<std::uint8_t>(mask & 0xFF);
        m_rom[0x640 + 4 * p + 3] = static_cast<std::uint8_t>(mask >> 8);
    }
    m_rom[0x7A4] = 0x28;
    m_rom[0x7A5] = 0x0A;
    std::fill(m_rom.begin() + 0x800, m_rom.begin() + 0x1000, 0xFF);     // event log
    std::fill(m_rom.begin() + 0x1600, m_rom.begin() + 0x1800, 0x00);    // global partition masks
    for (std::size_t k = 0; k < 4; ++k) m_rom[0x1000 + 64 * k] = 0x40;  // node codes
}

}  // namespace vessari::sim
