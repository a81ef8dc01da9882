// Request frames out of a byte stream.
#include "sim/request_decoder.h"

namespace vessari::sim {

// Each pass parses from `pos`. NeedMore stops the loop and leaves the unfinished frame buffered
// for the next call. Garbage is consumed and dropped, and a BadChecksum frame is kept with
// checksumOk false.
std::vector<RequestDecoder::Decoded> RequestDecoder::feed(std::span<const std::uint8_t> bytes) {
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    std::vector<Decoded> frames;
    std::size_t pos = 0;
    while (pos < m_buffer.size()) {
        ParseResult r = parseRequest(std::span(m_buffer).subspan(pos));
        if (r.kind == ParseKind::NeedMore) break;
        pos += r.consumed;
        if (r.kind == ParseKind::Garbage) continue;
        frames.push_back({r.kind == ParseKind::Frame, std::move(r.frame)});
    }
    // The consumed prefix is erased once, after the loop, so the offsets taken during parsing stay
    // valid.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(pos));
    return frames;
}

}  // namespace vessari::sim
