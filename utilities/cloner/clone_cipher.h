// The block cipher of clone images: 16-bit words, a start table and four key words, 64-byte blocks.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "utilities/cloner/clone_key.h"

namespace vessari {

constexpr std::size_t kCloneBlockSize = 64;
using CloneBlock = std::span<std::uint8_t, kCloneBlockSize>;

// Fills S (2 x rounds + 2 words, as many as the start table holds) from the start table and the key
// words and mixes them.
void CloneKeySetup(std::span<std::uint16_t> S, std::span<const std::uint16_t> startTable,
                   const std::array<std::uint16_t, kCloneKeyWords>& key);
// The table of the default round count for `key`.
std::array<std::uint16_t, kCloneTableWords> CloneKeySetup(const CloneKey& key);

// In place; each 4-byte sub-block after the first is chained to the enciphered one before it.
void CloneEncrypt(CloneBlock block, std::span<const std::uint16_t> S);
void CloneDecrypt(CloneBlock block, std::span<const std::uint16_t> S);

}  // namespace vessari
