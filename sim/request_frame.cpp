// Request parsing with resynchronisation, and answer encoding.
#include "sim/request_frame.h"

#include <algorithm>

#include "core/link/link_protocol.h"

namespace vessari::sim {
namespace {

bool isHeader(std::uint8_t b) {
    return b == LINK_HDR_EXPANDER || b == LINK_HDR_KEYPAD;
}

}  // namespace

ParseResult parseRequest(std::span<const std::uint8_t> bytes) {
    ParseResult result;
    if (bytes.empty()) return result;
    // The search for a header starts one byte in, so Garbage always consumes at least one byte.
    // With no header ahead, it consumes the whole span.
    if (!isHeader(bytes[0])) {
        const auto next = std::find_if(bytes.begin() + 1, bytes.end(), isHeader);
        result.kind = ParseKind::Garbage;
        result.consumed = static_cast<std::size_t>(next - bytes.begin());
        return result;
    }
    if (bytes.size() < 2) return result;
    // Byte 1 holds n - 1, so total = n + 3. For example, byte 1 = 2 means 3 data bytes and a
    // 6-byte frame.
    const std::size_t total = bytes[1] + 4u;  // header, n - 1, n data bytes, checksum
    if (bytes.size() < total) return result;
    result.consumed = total;
    result.frame.header = bytes[0];
    // The data leaves out the header, the length byte and the checksum.
    result.frame.data.assign(bytes.begin() + 2, bytes.begin() + static_cast<std::ptrdiff_t>(total - 1));
    result.frame.raw.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(total));
    // The XOR covers every byte before the checksum, the header and length byte included.
    const bool good = XorChecksum(bytes.data(), total - 1) == bytes[total - 1];
    result.kind = good ? ParseKind::Frame : ParseKind::BadChecksum;
    return result;
}

std::vector<std::uint8_t> encodeAnswer(std::uint8_t requestHeader, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> frame;
    frame.reserve(data.size() + 3);
    frame.push_back(SwapNibbles(requestHeader));
    // The length byte is the data size minus one, mirroring the request's layout, so `data` must
    // hold at least the status byte.
    frame.push_back(static_cast<std::uint8_t>(data.size() - 1));
    frame.insert(frame.end(), data.begin(), data.end());
    // The checksum is taken over the swapped header, the length byte and the data.
    frame.push_back(XorChecksum(frame.data(), frame.size()));
    return frame;
}

}  // namespace vessari::sim
