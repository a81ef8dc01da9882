// The telephone digit codec: dial strings kept as 4-bit codes, two to a byte, low nibble first.
#include "editor/phone_digits.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/code_page.h"

namespace vessari {
namespace {

constexpr const char* kCodeCharacters = "1234567890tp+*#";  // codes 1..15
// The Cyrillic letters te and pe, as typed (UTF-8), lower and upper case.
constexpr const char* kCyrillicTe[] = {"\xD1\x82", "\xD0\xA2"};
constexpr const char* kCyrillicPe[] = {"\xD0\xBF", "\xD0\x9F"};

// The code of one character (0 when it is not a dial character).
int digitCodeOf(char c) {
    switch (c) {
        case 'g':
        case 't':
            return 11;
        case 'p':
        case 'w':
            return 12;
        case '0':
            return 10;
        case '+':
            return 13;
        case '*':
            return 14;
        case '#':
            return 15;
        default:
            return c >= '1' && c <= '9' ? c - '0' : 0;
    }
}

bool startsWithAny(const std::string& text, std::size_t at, const char* const (&options)[2]) {
    return std::any_of(std::begin(options), std::end(options),
                       [&](const char* o) { return text.compare(at, 2, o) == 0; });
}

// Removes the dashes, lowers the case and turns the Cyrillic te and pe into 't' and 'p' (one position each).
std::string normalised(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (startsWithAny(text, k, kCyrillicTe)) {
            out += 't';
            ++k;
        } else if (startsWithAny(text, k, kCyrillicPe)) {
            out += 'p';
            ++k;
        } else if (text[k] != '-') {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
        }
    }
    return out;
}

}  // namespace

int PhoneDigitCount(int mode) {
    return mode == 0 ? 16 : 14;
}

void PackPhoneDigits(int mode, std::string& text, std::span<std::uint8_t> destination) {
    const int n = PhoneDigitCount(mode);
    const auto bytes = static_cast<std::size_t>(n / 2);
    std::fill_n(destination.begin(), bytes, std::uint8_t{0});
    text = normalised(text);
    std::size_t k = 0;
    // Only the first n characters count, accepted or not.
    for (const char c : std::string_view(text).substr(0, static_cast<std::size_t>(n))) {
        const int code = digitCodeOf(c);
        if (code == 0) continue;
        std::uint8_t& b = destination[k / 2];
        b = k % 2 == 0 ? static_cast<std::uint8_t>(code) : static_cast<std::uint8_t>(b | code << 4);
        ++k;
    }
}

void PackPhoneDigitsCp1251(int mode, std::string_view text, std::span<std::uint8_t> destination) {
    // The dial set's Cyrillic te and pe are known in their typed (UTF-8) form.
    std::string typed = cp1251ToUtf8(text);
    PackPhoneDigits(mode, typed, destination);
}

std::string UnpackPhoneDigits(std::span<const std::uint8_t> source, int mode) {
    const auto bytes = static_cast<std::size_t>(PhoneDigitCount(mode) / 2);
    std::string text;
    for (std::size_t k = 0; k < bytes && k < source.size(); ++k) {
        for (const int code : {source[k] & 0x0F, source[k] >> 4}) {
            if (code == 0) return text;
            text += kCodeCharacters[code - 1];
        }
    }
    return text;
}

}  // namespace vessari
