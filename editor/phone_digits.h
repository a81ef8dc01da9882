// The telephone digit codec: dial strings kept as 4-bit codes, two to a byte, low nibble first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vessari {

// Digits a number holds: 16 for mode 0 (the autodialer), 14 for any other mode.
int PhoneDigitCount(int mode);

// Packs `text` into PhoneDigitCount(mode) / 2 bytes of `destination` (which must hold them). The text is
// normalised as a side effect: '-' removed, lower case. Characters outside the dial set take no position.
void PackPhoneDigits(int mode, std::string& text, std::span<std::uint8_t> destination);

// The same for a box's text as the pages keep it (Windows-1251, like every text of the model).
void PackPhoneDigitsCp1251(int mode, std::string_view text, std::span<std::uint8_t> destination);

// The text of PhoneDigitCount(mode) / 2 bytes of `source`, up to the first end code.
std::string UnpackPhoneDigits(std::span<const std::uint8_t> source, int mode);

}  // namespace vessari
