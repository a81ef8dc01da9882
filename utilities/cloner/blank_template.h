// What the source expander's settings memory holds once cloning has cleared it.
#pragma once

#include <array>
#include <cstdint>

#include "utilities/cloner/clone_memory.h"

namespace vessari {

using CloneMemory = std::array<std::uint8_t, kCloneImageSize>;

// Indexed like the clone image (address - 0x6000).
CloneMemory BuildBlankTemplate();

}  // namespace vessari
