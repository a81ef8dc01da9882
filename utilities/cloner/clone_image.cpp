// Chaining and enciphering of the clone image's blocks.
#include "utilities/cloner/clone_image.h"

#include <algorithm>
#include <stdexcept>

namespace vessari {
namespace {

// Also true for an empty span. storedTop uses this to find where the stored blocks end.
bool isZeroBlock(std::span<const std::uint8_t> block) {
    return std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

// Throws out_of_range for an address below the start, not a multiple of 64, or at or past the
// image's end; otherwise the byte offset, e.g. 0x6040 gives 64.
std::size_t CloneImage::blockOffset(std::uint32_t address) {
    if (address < kCloneMemoryStart || address % kCloneBlockSize != 0 ||
        address - kCloneMemoryStart >= kCloneImageSize) {
        throw std::out_of_range("clone block address");
    }
    return address - kCloneMemoryStart;
}

void CloneImage::storeBlock(std::uint32_t address, std::span<const std::uint8_t, kCloneBlockSize> plain,
                            const CloneKey& key) {
    const std::size_t o = blockOffset(address);
    Block block;
    std::copy(plain.begin(), plain.end(), block.begin());
    // Chaining: every block but the first is XORed with the already enciphered block below, so
    // that block must be stored first or the chain takes whatever bytes sit there.
    if (o > 0) {
        for (std::size_t i = 0; i < kCloneBlockSize; ++i) block[i] ^= m_bytes[o - kCloneBlockSize + i];
    }
    // The key schedule is rebuilt on every call.
    const auto S = CloneKeySetup(key);
    CloneEncrypt(block, S);
    std::copy(block.begin(), block.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(o));
}

CloneImage::Block CloneImage::plainBlock(std::uint32_t address, const CloneKey& key) const {
    const std::size_t o = blockOffset(address);
    Block block;
    std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(o), kCloneBlockSize, block.begin());
    const auto S = CloneKeySetup(key);
    CloneDecrypt(block, S);
    // Deciphering undoes the chaining with the stored block below, so any block reads back on its
    // own from just two stored blocks.
    if (o > 0) {
        for (std::size_t i = 0; i < kCloneBlockSize; ++i) block[i] ^= m_bytes[o - kCloneBlockSize + i];
    }
    return block;
}

bool CloneImage::holdsSettings(const CloneKey& key) const {
    for (std::uint32_t a = kCloneSkippedStart; a < kCloneSkippedEnd; a += kCloneBlockSize) {
        const Block skipped = plainBlock(a, key);
        // A single byte other than 0xFF in any skipped block rejects the key.
        if (std::any_of(skipped.begin(), skipped.end(), [](std::uint8_t b) { return b != 0xFF; }))
            return false;
    }
    return true;
}

std::optional<std::uint32_t> CloneImage::storedTop() const {
    const std::span<const std::uint8_t> bytes(m_bytes);
    std::size_t stored = 0;
    // Counts the leading non-zero blocks; then all the rest must be zero. With ten stored blocks
    // the top is 0x6000 + 640 = 0x6280. An all-zero image gives the start itself.
    while (stored < kCloneImageSize && !isZeroBlock(bytes.subspan(stored, kCloneBlockSize)))
        stored += kCloneBlockSize;
    for (std::size_t o = stored; o < kCloneImageSize; o += kCloneBlockSize) {
        if (!isZeroBlock(bytes.subspan(o, kCloneBlockSize))) return std::nullopt;
    }
    return static_cast<std::uint32_t>(kCloneMemoryStart + stored);
}

}  // namespace vessari
