// The blank image and blank areas written by clearing.
#include "core/programming/blank_image.h"

#include "core/programming/settings_memory.h"

namespace vessari {
namespace {

constexpr std::size_t offsetOf(std::uint16_t address) {
    return address - kRomStart;
}

constexpr std::size_t kPartitionRowSize = kPartitionTableSize / kPartitionCount;
constexpr std::size_t kLobbyMaskOffset = 2;  // bytes 2-3 of a partition's row
constexpr std::uint8_t kBlankJammingLevel = 0x28;
constexpr std::uint8_t kBlankJammingDuration = 0x0A;
constexpr std::uint8_t kNodeCodeBlockLead = 0x40;

}  // namespace

// Starts all zero, then marks the first byte of each of the 64 device entries 0xFF, so the image
// must be built in this order before the later fills.
BlankImage BuildBlankImage(bool plain) {
    BlankImage image{};
    for (std::size_t j = 0; j < 64; ++j) image[j * kDeviceEntrySize] = 0xFF;
    image[7] = plain ? kBlankOptionsPlain : kBlankOptionsOther;
    for (int p = 0; p < kPartitionCount; ++p) {
        const std::size_t row =
            offsetOf(kRomPartitionTable) + kPartitionRowSize * static_cast<std::size_t>(p);
        // Each partition's lobby mask holds only its own bit, little-endian: partition 3 gets 1 <<
        // 3 = 0x0008, stored as bytes 0x08, 0x00.
        putLe16(&image[row + kLobbyMaskOffset], static_cast<std::uint16_t>(1u << p));
    }
    image[offsetOf(kRomJamming)] = kBlankJammingLevel;
    image[offsetOf(kRomJamming) + 1] = kBlankJammingDuration;
    // Everything from the event log's start to the image's end reads 0xFF.
    for (std::size_t k = offsetOf(kRomEventLog); k < kBlankImageSize; ++k) image[k] = 0xFF;
    return image;
}

bool HasSignalLineTables(std::uint8_t identity) {
    const int kind = identityKind(identity);
    return kind == 2 || kind == 3 || kind == 4 || kind == 6;
}

bool HasNodeCodes(std::uint8_t identity) {
    return firmwareVersion(identity) > 7;
}

std::array<std::uint8_t, 64> BlankNodeCodeBlock() {
    std::array<std::uint8_t, 64> block{};
    block.fill(0xFF);
    // The lead byte is set after the fill, so only bytes 1 to 63 keep 0xFF.
    block[0] = kNodeCodeBlockLead;
    return block;
}

}  // namespace vessari
