// The blank settings memory of a cleared expander.
#include "utilities/cloner/blank_template.h"

#include <algorithm>

namespace vessari {
namespace {

constexpr std::size_t offset(std::uint32_t address) {
    return address - kCloneMemoryStart;
}

void fill(CloneMemory& m, std::uint32_t from, std::uint32_t toInclusive, std::uint8_t value) {
    std::fill(m.begin() + static_cast<std::ptrdiff_t>(offset(from)),
              m.begin() + static_cast<std::ptrdiff_t>(offset(toInclusive) + 1), value);
}

}  // namespace

CloneMemory BuildBlankTemplate() {
    CloneMemory m{};
    // Device entries: an empty slot starts with 0xFF; the identity block reads FF 00 (cleared).
    fill(m, 0x6000, 0x61FF, 0x00);
    for (std::uint32_t a = 0x6000; a <= 0x61F8; a += 8) m[offset(a)] = 0xFF;
    m[offset(0x6007)] = 0x0C;
    fill(m, 0x6200, 0x65FF, 0xFF);
    fill(m, 0x6600, 0x67FF, 0x00);
    m[offset(0x67A4)] = 0x28;
    m[offset(0x67A5)] = 0x0A;
    fill(m, 0x6800, 0x7B00, 0xFF);
    fill(m, 0x7B01, 0x7FFF, 0x00);
    return m;
}

}  // namespace vessari
