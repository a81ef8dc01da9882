// Frame checksum of the expander link.
#include "core/link/link_protocol.h"

namespace vessari {

std::uint8_t XorChecksum(const std::uint8_t* bytes, std::size_t count) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < count; ++i) x ^= bytes[i];
    return x;
}

}  // namespace vessari
