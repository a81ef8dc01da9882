// The built-in clone key and its text form.
#include "utilities/cloner/clone_key.h"

#include <cstdio>

namespace vessari {
namespace {

// The start table follows the usual rule for 16-bit words (odd constants from e and the golden ratio),
// so it carries no accidental structure; the key words are our own.
CloneKey makeDefaultKey() {
    CloneKey k;
    std::uint16_t word = 0xB7E1;
    for (auto& s : k.startTable) {
        s = word;
        word = static_cast<std::uint16_t>(word + 0x9E37);
    }
    k.key = {0x5A3C, 0x96E1, 0x0F7B, 0xC248};
    return k;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void appendWord(std::string& text, std::uint16_t word) {
    char bytes[5];
    std::snprintf(bytes, sizeof bytes, "%02X%02X", word & 0xFF, word >> 8);
    text += bytes;
}

// A little-endian word from four hexadecimal digits at `pos`, or -1.
int wordAt(std::string_view text, std::size_t pos) {
    int digits[4];
    for (int i = 0; i < 4; ++i) {
        digits[i] = hexValue(text[pos + static_cast<std::size_t>(i)]);
        if (digits[i] < 0) return -1;
    }
    return (digits[0] << 4 | digits[1]) | (digits[2] << 4 | digits[3]) << 8;
}

}  // namespace

const CloneKey& defaultCloneKey() {
    static const CloneKey key = makeDefaultKey();
    return key;
}

std::string formatCloneKey(const CloneKey& key) {
    std::string text;
    for (auto s : key.startTable) appendWord(text, s);
    for (auto l : key.key) appendWord(text, l);
    return text;
}

std::optional<CloneKey> parseCloneKey(std::string_view text) {
    constexpr std::size_t kDigits = 4 * (kCloneTableWords + kCloneKeyWords);
    if (text.size() != kDigits) return std::nullopt;
    CloneKey key;
    std::size_t pos = 0;
    for (auto& s : key.startTable) {
        const int w = wordAt(text, pos);
        if (w < 0) return std::nullopt;
        s = static_cast<std::uint16_t>(w);
        pos += 4;
    }
    for (auto& l : key.key) {
        const int w = wordAt(text, pos);
        if (w < 0) return std::nullopt;
        l = static_cast<std::uint16_t>(w);
        pos += 4;
    }
    return key;
}

}  // namespace vessari
