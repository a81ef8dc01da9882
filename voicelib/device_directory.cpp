// Reading the voice device's directory entries.
#include "voicelib/device_directory.h"

#include "voicelib/voice_link.h"

namespace vessari::voice {
namespace {

std::uint32_t address(std::span<const std::uint8_t> b) {
    // The address is a 24-bit high-byte-first value: bytes 01 02 03 give 0x010203.
    return static_cast<std::uint32_t>(b[0] << 16 | b[1] << 8 | b[2]);
}

}  // namespace

DirectoryEntry DirectoryEntry::parse(std::span<const std::uint8_t> bytes) {
    // Byte 7 of the entry is not read.
    return {address(bytes.subspan(0, 3)), address(bytes.subspan(3, 3)), bytes[6]};
}

std::uint32_t DirectoryEntry::messageLength() const {
    // An empty entry, or one whose end comes before its start, returns before the subtraction, so
    // the subtraction can never wrap.
    if (secondsByte == 0 || endField < start) return 0;
    if (endField + kMessageStart > kMemoryEnd) return 0;
    return endField - start + kMessageStart;
}

Directory parseDirectory(std::span<const std::uint8_t> bytes) {
    Directory d;
    // The span must hold kSlots * 8 bytes; entry n starts at byte n * 8.
    for (int slot = 0; slot < kSlots; ++slot) d[slot] = DirectoryEntry::parse(bytes.subspan(slot * 8, 8));
    return d;
}

}  // namespace vessari::voice
