// Chaining and enciphering of the clone image's blocks.
#include "utilities/cloner/clone_image.h"

#include <algorithm>
#include <stdexcept>

namespace vessari {
namespace {

// Every settings image has byte 4 = channel | channel << 4 and bits 0 and 1 of byte 7 set.
bool isProgrammedIdentity(std::span<const std::uint8_t> block) {
    return (block[4] >> 4) == (block[4] & 0x0F) && (block[7] & 0x03) == 0x03;
}

// A cleared expander: byte 7 is 0x0C as cloning leaves it, or 0x08 as the clearing leaves the first
// expander type and routers.
bool isClearedIdentity(std::span<const std::uint8_t> block) {
    static const CloneMemory blank = BuildBlankTemplate();
    if (!std::equal(block.begin(), block.begin() + 7, blank.begin())) return false;
    return block[7] == blank[7] || block[7] == 0x08;
}

}  // namespace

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
    if (o > 0) {
        for (std::size_t i = 0; i < kCloneBlockSize; ++i) block[i] ^= m_bytes[o - kCloneBlockSize + i];
    }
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
    if (o > 0) {
        for (std::size_t i = 0; i < kCloneBlockSize; ++i) block[i] ^= m_bytes[o - kCloneBlockSize + i];
    }
    return block;
}

bool CloneImage::holdsSettings(const CloneKey& key) const {
    const Block identity = plainBlock(kCloneMemoryStart, key);
    const std::span<const std::uint8_t> head(identity.data(), kIdentityBlockSize);
    if (!isProgrammedIdentity(head) && !isClearedIdentity(head)) return false;
    for (std::uint32_t a = kCloneSkippedStart; a < kCloneSkippedEnd; a += kCloneBlockSize) {
        const Block skipped = plainBlock(a, key);
        if (std::any_of(skipped.begin(), skipped.end(), [](std::uint8_t b) { return b != 0xFF; }))
            return false;
    }
    return true;
}

}  // namespace vessari
