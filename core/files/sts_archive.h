// The system file container: "sts", mode, payload length, Adler-32, then the zlib stream.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vessari {

constexpr char g_StsSignature[] = "sts";
constexpr std::size_t kStsHeaderSize = 12;
constexpr std::size_t kStsMaxFileSize = 1048576;  // also the largest payload a header may announce

enum class StsMode : std::uint8_t { Plain = 1, Scrambled = 3 };

// Why a container did not load; each has its own message.
enum class StsError {
    None,
    LengthTooLarge,  // header announces more than the limit
    ChecksumMode3,   // Adler-32 mismatch of a scrambled stream
    Damaged,         // Adler-32 mismatch, a cut-off header or a stream that does not inflate
};

struct StsLoadResult {
    StsError error = StsError::None;
    bool container = false;             // false: the image is a raw model
    std::vector<std::uint8_t> payload;  // what the container or raw image holds
};

class StsArchive {
public:
    // Decodes a file image; a raw image (no signature) is returned as the payload.
    static StsLoadResult Load(std::span<const std::uint8_t> image, const std::string& key);
    // Builds the container of a payload: mode 1 for the empty key, else 3.
    static std::vector<std::uint8_t> Store(std::span<const std::uint8_t> payload, const std::string& key);
    // XORs every byte with every key character in turn; false for an empty key.
    static bool XorWithKey(std::span<std::uint8_t> bytes, const std::string& key);
};

// Derives the key string from the built-in table; the derived key is empty.
std::string BuildStsKey();

// The message a load error shows, with its icon (no icon for two of them).
struct StsErrorMessage {
    const char* text;
    bool errorIcon;
};
StsErrorMessage stsErrorMessage(StsError error);

}  // namespace vessari
