// The enciphered clone image as stage 2 takes it from a loaded file: the key check, the stored top and
// every block deciphered. Blocks stored by stage 1 come back as they went in, each at its own address.
#include <algorithm>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "utilities/cloner/clone_image.h"

using namespace vessari;

namespace {

// Stage 1 over a source whose memory is `plain` up to `top` (exclusive).
CloneImage stored(std::span<const std::uint8_t> plain, std::uint32_t top) {
    CloneImage image;
    for (std::uint32_t a = kCloneMemoryStart; a < top; a += kCloneBlockSize) {
        std::array<std::uint8_t, kCloneBlockSize> block{};
        std::copy_n(plain.begin() + (a - kCloneMemoryStart), kCloneBlockSize, block.begin());
        image.storeBlock(a, block, defaultCloneKey());
    }
    return image;
}

}  // namespace

std::vector<fuzz::Bytes> vessari::fuzz::seeds() {
    const CloneMemory blank = BuildBlankTemplate();
    const CloneImage whole = stored(blank, kCloneMemoryStart + kCloneImageSize);
    const CloneImage half = stored(blank, kCloneMemoryStart + kCloneImageSize / 2);
    return {Bytes(whole.bytes().begin(), whole.bytes().end()),
            Bytes(half.bytes().begin(), half.bytes().end())};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // As a file gives it: the image read whole, zeros behind a short input.
    CloneMemory bytes{};
    std::copy_n(data, std::min(size, bytes.size()), bytes.begin());
    CloneImage image;
    image.assign(bytes);
    image.holdsSettings(defaultCloneKey());
    const auto top = image.storedTop();
    for (std::uint32_t a = kCloneMemoryStart; a < top.value_or(kCloneMemoryStart); a += kCloneBlockSize)
        image.plainBlock(a, defaultCloneKey());

    // The input as a source's plain memory: what stage 1 stores, stage 2 gives back block by block.
    const std::uint32_t blocks = 1 + static_cast<std::uint32_t>(size) % (kCloneImageSize / kCloneBlockSize);
    const std::uint32_t end = kCloneMemoryStart + blocks * static_cast<std::uint32_t>(kCloneBlockSize);
    const CloneImage copy = stored(bytes, end);
    for (std::uint32_t a = kCloneMemoryStart; a < end; a += kCloneBlockSize) {
        const auto block = copy.plainBlock(a, defaultCloneKey());
        fuzz::require(std::memcmp(block.data(), bytes.data() + (a - kCloneMemoryStart), kCloneBlockSize) == 0,
                      "a stored block deciphers to what was stored at its address");
    }
    return 0;
}
