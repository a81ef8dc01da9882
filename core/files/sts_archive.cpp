// System file container.
#include "core/files/sts_archive.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace vessari {
namespace {

// Little-endian: the bytes 01 02 03 04 give 0x04030201.
std::uint32_t readLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Writes the low byte first, matching readLe32.
void writeLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// An empty span returns the starting value, so the checksum of an empty stream is 1.
std::uint32_t adler(std::span<const std::uint8_t> bytes) {
    uLong a = adler32(0L, Z_NULL, 0);  // starting value 1
    if (!bytes.empty()) a = adler32(a, bytes.data(), static_cast<uInt>(bytes.size()));
    return static_cast<std::uint32_t>(a);
}

// Any table serves: the derivation leaves byte 0 of the key buffer zero, so the key string is empty.
constexpr std::array<std::int8_t, 64> kKeyTable = {
    0x21, 0x4B, 0x13, 0x7A, 0x05, 0x3C, 0x66, 0x1F, 0x48, 0x2D, 0x71, 0x0E, 0x59, 0x34, 0x62, 0x17,
    0x2A, 0x45, 0x0B, 0x7C, 0x36, 0x51, 0x1D, 0x68, 0x03, 0x4F, 0x27, 0x7E, 0x12, 0x5B, 0x39, 0x64,
    0x08, 0x43, 0x2F, 0x76, 0x1A, 0x55, 0x31, 0x6C, 0x0D, 0x4A, 0x22, 0x79, 0x15, 0x5E, 0x3A, 0x61,
    0x06, 0x47, 0x2B, 0x73, 0x1C, 0x58, 0x35, 0x6F, 0x0A, 0x4D, 0x25, 0x7B, 0x11, 0x5C, 0x3E, 0x67,
};

}  // namespace

std::string BuildStsKey() {
    char buffer[64] = {};
    // Each buffer byte from 1 to 63 comes from the sum of two neighbouring table entries. The sum
    // lies between -256 and 254, and the double modulo maps it into 0 to 254, so -3 becomes 252.
    for (int k = 0; k < 63; ++k) {
        const int sum = kKeyTable[static_cast<std::size_t>(k)] + kKeyTable[static_cast<std::size_t>(k) + 1];
        buffer[k + 1] = static_cast<char>(((sum % 255) + 255) % 255);
    }
    // strnlen stops at the first zero byte of the buffer, so the key ends there.
    return std::string(buffer, ::strnlen(buffer, sizeof buffer));
}

bool StsArchive::XorWithKey(std::span<std::uint8_t> bytes, const std::string& key) {
    if (key.empty()) return false;
    for (auto& b : bytes) {
        // Each byte is XORed with the key characters one after another, so applying the same key
        // twice restores the bytes.
        for (char c : key) b ^= static_cast<std::uint8_t>(c);
    }
    return true;
}

StsLoadResult StsArchive::Load(std::span<const std::uint8_t> image, const std::string& key) {
    StsLoadResult result;
    std::uint8_t header[kStsHeaderSize] = {};
    // Copies at most the 12 header bytes; any header bytes the image lacks stay zero.
    std::copy_n(image.begin(), std::min(image.size(), kStsHeaderSize),
                header);  // an empty image copies nothing
    // A raw model's bytes 4 to 7 are model data, not a length.
    if (std::memcmp(header, g_StsSignature, 3) != 0) {
        result.payload.assign(image.begin(), image.end());
        return result;
    }
    result.container = true;
    // The length is checked before the image size, so an image cut off inside the header but with
    // a too-large length reports LengthTooLarge rather than Damaged.
    const std::uint32_t length = readLe32(header + 4);
    if (length > kStsMaxFileSize) {
        result.error = StsError::LengthTooLarge;
        return result;
    }
    if (image.size() < kStsHeaderSize) {
        result.error = StsError::Damaged;
        return result;
    }
    std::vector<std::uint8_t> stream(image.begin() + kStsHeaderSize, image.end());
    // Only mode 3 is unscrambled. The checksum is compared over the unscrambled stream, as Store
    // computes it before scrambling.
    const bool scrambled = header[3] == static_cast<std::uint8_t>(StsMode::Scrambled);
    if (scrambled) XorWithKey(stream, key);
    if (adler(stream) != readLe32(header + 8)) {
        result.error = scrambled ? StsError::ChecksumMode3 : StsError::Damaged;
        return result;
    }
    // A header may announce fewer bytes than the stream holds: those are the payload, and the caller's length
    // check warns. One byte of room at least tells that apart from a stream that does not inflate.
    std::vector<std::uint8_t> inflated(std::max<std::size_t>(length, 1));
    uLongf outLength = inflated.size();
    const int rc = uncompress(inflated.data(), &outLength, stream.data(), static_cast<uLong>(stream.size()));
    // If the stream holds more than the announced length, zlib fills the buffer and returns
    // Z_BUF_ERROR. That case is accepted, while a short Z_BUF_ERROR from a cut-off stream is not.
    const bool filled = rc == Z_BUF_ERROR && outLength == inflated.size();
    if (rc != Z_OK && !filled) {
        // A checksum that matches over a stream that does not inflate is a damaged file too.
        result.error = StsError::Damaged;
        return result;
    }
    // For example, length 100 with a stream that inflates to 150 bytes keeps the first 100. Length
    // 0 with a non-empty stream fills the one spare byte and keeps none.
    inflated.resize(std::min<std::size_t>(outLength, length));
    result.payload = std::move(inflated);
    return result;
}

std::vector<std::uint8_t> StsArchive::Store(std::span<const std::uint8_t> payload, const std::string& key) {
    // The buffer is sized for the worst-case compressed size after the header, then cut to what
    // compress wrote; a compress failure returns an empty vector.
    uLongf compressedLength = compressBound(static_cast<uLong>(payload.size()));
    std::vector<std::uint8_t> out(kStsHeaderSize + compressedLength);
    const int rc = compress(out.data() + kStsHeaderSize, &compressedLength, payload.data(),
                            static_cast<uLong>(payload.size()));
    if (rc != Z_OK) return {};
    out.resize(kStsHeaderSize + compressedLength);
    std::span<std::uint8_t> stream(out.data() + kStsHeaderSize, compressedLength);
    // The checksum is taken before scrambling, so Load checks it after unscrambling.
    const std::uint32_t checksum = adler(stream);
    XorWithKey(stream, key);
    std::memcpy(out.data(), g_StsSignature, 3);
    out[3] = static_cast<std::uint8_t>(key.empty() ? StsMode::Plain : StsMode::Scrambled);
    // The header stores the uncompressed payload length, which is the size Load inflates into.
    writeLe32(out.data() + 4, static_cast<std::uint32_t>(payload.size()));
    writeLe32(out.data() + 8, checksum);
    return out;
}

// Only Damaged carries the error icon; None gives an empty text.
StsErrorMessage stsErrorMessage(StsError error) {
    switch (error) {
        case StsError::LengthTooLarge:
            return {"Невозможно открыть файл.\nОшибка в файле.", false};
        case StsError::ChecksumMode3:
            return {"Невозможно открыть файл !\n\nФайл повреждён или имеет неизвестный формат.", false};
        case StsError::Damaged:
            return {"Невозможно открыть файл !\nФайл повреждён или имеет неизвестный формат.", true};
        case StsError::None:
            break;
    }
    return {"", false};
}

}  // namespace vessari
