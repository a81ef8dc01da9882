// The clone cipher's key setup and its 64-byte block transforms.
#include "utilities/cloner/clone_cipher.h"

#include <algorithm>
#include <bit>

namespace vessari {
namespace {

// Enciphers 64-byte blocks as sixteen 4-byte sub-blocks, each made of two little-endian 16-bit
// words. CloneKeySetup copies the start table into S and mixes it with the key words. The
// resulting S feeds CloneEncrypt and CloneDecrypt, which take their round count from S's length.
// Encryption walks the sub-blocks upward, XORing each with the already enciphered one before it.
// Decryption walks downward, so that earlier sub-block is still enciphered when it is needed.
constexpr std::size_t kSubBlocks = kCloneBlockSize / 4;

std::uint16_t rotl(std::uint16_t v, unsigned n) {
    // Only the low four bits of the count matter, so a rotation by 19 equals one by 3.
    return std::rotl(v, static_cast<int>(n % 16));
}
std::uint16_t rotr(std::uint16_t v, unsigned n) {
    return std::rotr(v, static_cast<int>(n % 16));
}

std::uint16_t wordAt(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
void putWord(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

int roundsOf(std::span<const std::uint16_t> S) {
    // S holds two whitening words plus two per round: 18 words give 8 rounds.
    return static_cast<int>(S.size() / 2) - 1;
}

void xorSubBlock(std::uint8_t* sub, const std::uint8_t* previous) {
    for (int i = 0; i < 4; ++i) sub[i] ^= previous[i];
}

}  // namespace

void CloneKeySetup(std::span<std::uint16_t> S, std::span<const std::uint16_t> startTable,
                   const std::array<std::uint16_t, kCloneKeyWords>& key) {
    // When S is longer than the start table, only its first n words are set and mixed, and the
    // rest keep what they held.
    const std::size_t n = std::min(S.size(), startTable.size());
    for (std::size_t i = 0; i < n; ++i) S[i] = startTable[i];
    auto L = key;
    std::uint16_t A = 0;
    std::uint16_t B = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    // The loop makes three passes over the n table words, while j wraps over the key words
    // independently of i.
    for (std::size_t step = 0; step < 3 * n; ++step) {
        A = S[i] = rotl(static_cast<std::uint16_t>(S[i] + A + B), 3);
        // rotl takes the rotation count A + B modulo 16.
        B = L[j] = rotl(static_cast<std::uint16_t>(L[j] + A + B), static_cast<unsigned>((A + B) & 0xFFFF));
        i = (i + 1) % n;
        j = (j + 1) % L.size();
    }
}

std::array<std::uint16_t, kCloneTableWords> CloneKeySetup(const CloneKey& key) {
    std::array<std::uint16_t, kCloneTableWords> S{};
    CloneKeySetup(S, key.startTable, key.key);
    return S;
}

void CloneEncrypt(CloneBlock block, std::span<const std::uint16_t> S) {
    const int rounds = roundsOf(S);
    for (std::size_t k = 0; k < kSubBlocks; ++k) {
        std::uint8_t* sub = block.data() + 4 * k;
        // Chaining comes before whitening: this sub-block's plaintext is XORed with the previous
        // sub-block's ciphertext.
        if (k > 0) xorSubBlock(sub, sub - 4);
        auto A = static_cast<std::uint16_t>(wordAt(sub) + S[0]);
        auto B = static_cast<std::uint16_t>(wordAt(sub + 2) + S[1]);
        for (int r = 1; r <= rounds; ++r) {
            A = static_cast<std::uint16_t>(rotl(A ^ B, B) + S[2 * r]);
            B = static_cast<std::uint16_t>(rotl(B ^ A, A) + S[2 * r + 1]);
        }
        putWord(sub, A);
        putWord(sub + 2, B);
    }
}

void CloneDecrypt(CloneBlock block, std::span<const std::uint16_t> S) {
    const int rounds = roundsOf(S);
    for (std::size_t k = kSubBlocks; k-- > 0;) {
        std::uint8_t* sub = block.data() + 4 * k;
        auto A = wordAt(sub);
        auto B = wordAt(sub + 2);
        for (int r = rounds; r >= 1; --r) {
            // Undoes one encryption round in reverse order: subtract the round word, rotate right
            // by the other half, then XOR with it.
            B = static_cast<std::uint16_t>(rotr(static_cast<std::uint16_t>(B - S[2 * r + 1]), A) ^ A);
            A = static_cast<std::uint16_t>(rotr(static_cast<std::uint16_t>(A - S[2 * r]), B) ^ B);
        }
        putWord(sub, static_cast<std::uint16_t>(A - S[0]));
        putWord(sub + 2, static_cast<std::uint16_t>(B - S[1]));
        // The sub-block before is still enciphered here, as the walk goes downwards.
        if (k > 0) xorSubBlock(sub, sub - 4);
    }
}

}  // namespace vessari
