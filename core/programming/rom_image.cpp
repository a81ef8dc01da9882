// A copy of an expander's settings memory.
#include "core/programming/rom_image.h"

#include <algorithm>

namespace vessari {

bool RomImage::write(std::uint32_t address, std::span<const std::uint8_t> data) {
    if (!contains(address, data.size())) return false;
    std::copy(data.begin(), data.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(address - kRomStart));
    return true;
}

}  // namespace vessari
