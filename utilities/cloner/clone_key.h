// The key material of the clone cipher: the start table of S and the four key words, and its setting form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vessari {

constexpr int kCloneRounds = 12;
constexpr std::size_t kCloneTableWords = 2 * kCloneRounds + 2;  // 26
constexpr std::size_t kCloneKeyWords = 4;

struct CloneKey {
    std::array<std::uint16_t, kCloneTableWords> startTable{};
    std::array<std::uint16_t, kCloneKeyWords> key{};

    bool operator==(const CloneKey&) const = default;
};

// The built-in key material; clone files move only between programs that use the same.
const CloneKey& defaultCloneKey();

// The setting's text: the 52 start-table bytes and the 8 key bytes, each word little-endian, as 120
// hexadecimal digits.
std::string formatCloneKey(const CloneKey& key);
// Nothing when the text is not exactly that form.
std::optional<CloneKey> parseCloneKey(std::string_view text);

}  // namespace vessari
