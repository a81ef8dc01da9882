// Counting the characters of a UTF-8 text, for the views and logs that align text in columns.
#pragma once

#include <cstddef>
#include <string_view>

namespace vessari {

// Every byte that is not a continuation byte starts a character.
inline std::size_t utf8Characters(std::string_view utf8) {
    std::size_t n = 0;
    for (const char ch : utf8) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return n;
}

}  // namespace vessari
