// The colour of each analyzer channel as the form's colour values give it: red in the low byte, blue in
// the high byte (33023 is orange).
#pragma once

#include <array>
#include <cstdint>

namespace vessari {

constexpr std::array<std::uint32_t, 13> kChannelColours = {
    0x0000FF,  // red
    0x008000,  // green
    0x00FFFF,  // yellow
    0xFF0000,  // blue
    0x00FF00,  // lime
    33023,     // orange
    0x000000,  // black
    0xFFFFFF,  // white
    0x808080,  // gray
    0xFF00FF,  // fuchsia
    0x808000,  // teal
    16777088,  // light sky blue
    16711808,  // violet
};

struct Rgb {
    int red, green, blue;
};

constexpr Rgb rgbOfColour(std::uint32_t colour) {
    return {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
            static_cast<int>((colour >> 16) & 0xFF)};
}

}  // namespace vessari
