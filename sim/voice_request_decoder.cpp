// Framing of the voice device's requests: D7 block frames, E5 short frames, the version query.
#include "sim/voice_request_decoder.h"

namespace vessari::sim {
namespace {

constexpr std::uint8_t kBlockHeader = 0xD7;
constexpr std::uint8_t kShortHeader = 0xE5;
constexpr std::uint8_t kVersionHeader = 0x7D;
constexpr std::uint8_t kBlockWriteCmd = 0x8A;

// Bytes of the frame that starts the buffer: 0 when more must come first, none (SIZE_MAX) when its
// first byte starts no frame.
std::size_t frameLength(const std::vector<std::uint8_t>& b) {
    switch (b[0]) {
        case kShortHeader:
            return 3;
        case kVersionHeader:
            return 4;
        case kBlockHeader:
            if (b.size() < 3) return 0;
            // The length byte counts the command and its bytes less one, modulo 256, so the 256-byte
            // block write (3) is told apart by its command.
            return b[2] == kBlockWriteCmd ? 263 : static_cast<std::size_t>(b[1]) + 4;
        default:
            return SIZE_MAX;
    }
}

VoiceRequest::Kind kindOf(std::uint8_t header) {
    if (header == kShortHeader) return VoiceRequest::Kind::Short;
    if (header == kVersionHeader) return VoiceRequest::Kind::Version;
    return VoiceRequest::Kind::Block;
}

}  // namespace

std::vector<VoiceRequest> VoiceRequestDecoder::feed(std::span<const std::uint8_t> bytes) {
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    std::vector<VoiceRequest> out;
    while (!m_buffer.empty()) {
        const std::size_t length = frameLength(m_buffer);
        if (length == SIZE_MAX) {
            m_buffer.erase(m_buffer.begin());
            continue;
        }
        if (length == 0 || m_buffer.size() < length) break;
        VoiceRequest r;
        r.kind = kindOf(m_buffer[0]);
        r.raw.assign(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(length));
        std::uint8_t x = 0;
        for (auto b : r.raw) x ^= b;
        r.checksumOk = x == 0;
        out.push_back(std::move(r));
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return out;
}

}  // namespace vessari::sim
