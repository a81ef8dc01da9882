// The mailbox byte layouts of radio writes and reads, and of their echoes and answers.
#include "sim/radio_request.h"

#include <algorithm>

namespace vessari::sim {
namespace {

// The address takes bits 2-9 from byte 1. Dynamic routing wants byte 2 to be exactly the mark, so
// the low two bits stay zero. Static routing wants the low six bits of byte 2 clear and takes its
// top two bits as address bits 0-1. For example, bytes 0x12 and 0x80 in static routing give 0x48 |
// 2 = 0x4A.
std::optional<std::uint16_t> targetAddress(std::uint8_t byte1, std::uint8_t byte2, Routing routing) {
    const auto high = static_cast<std::uint16_t>(byte1 << 2);
    if (routing == Routing::Dynamic) {
        if (byte2 != kDynamicRoutingMark) return std::nullopt;
        return high;
    }
    if ((byte2 & 0x3F) != 0) return std::nullopt;
    return static_cast<std::uint16_t>(high | byte2 >> 6);
}

// Offset bits 8-11, space flag and count - 1, as bytes 4 (write) and 5 (read) carry them.
void takeSpaceByte(std::uint8_t low, std::uint8_t b, RadioRequest& r) {
    // Bits 0-3 of `b` become offset bits 8-11, bit 4 is the RAM flag and bits 5-7 hold count - 1,
    // so count is always 1..8. For example, b = 0xE3 gives offset high nibble 3, settings memory
    // and count 8.
    r.offset = static_cast<std::uint16_t>(low | (b & 0x0F) << 8);
    r.ram = (b & 0x10) != 0;
    r.count = (b >> 5) + 1;
}

// Bytes 0-3 are shared by the write echo and the read answer. Byte 3 repeats the low byte of the
// offset, and the caller fills byte 4 and the data.
MailboxBytes answerHead(const RadioRequest& request, Routing routing, std::uint8_t nodeByte) {
    MailboxBytes out{};
    out[0] = MBX_CMD_RADIO;
    out[1] = routing == Routing::Dynamic ? kDynamicRoutingMark : 0x00;
    out[2] = nodeByte;
    out[3] = static_cast<std::uint8_t>(request.offset & 0xFF);
    return out;
}

}  // namespace

Routing routingOfIdentity(std::uint8_t identityByte2) {
    // Only the top three bits of the identity byte are compared with the mark, so the low five
    // bits never change the mode.
    return (identityByte2 & 0xE0) == kDynamicRoutingMark ? Routing::Dynamic : Routing::Static;
}

RadioRequest parseMailbox(const MailboxBytes& bytes, Routing routing) {
    RadioRequest r;
    r.raw = bytes;
    if (bytes[0] == MBX_CMD_RADIO) {
        r.kind = RadioRequest::Kind::Write;
        takeSpaceByte(bytes[3], bytes[4], r);
        // Only `count` bytes are copied from byte 5 on, so `data` stays zero after them.
        std::copy_n(bytes.begin() + 5, r.count, r.data.begin());
    } else if (bytes[0] == MBX_CMD_CONTROL && bytes[3] == kMailboxReadSubCode) {
        r.kind = RadioRequest::Kind::Read;
        takeSpaceByte(bytes[4], bytes[5], r);
    } else {
        // An Other request returns here with no target, count 0 and empty data; only `raw` is
        // filled.
        return r;
    }
    r.target = targetAddress(bytes[1], bytes[2], routing);
    return r;
}

std::uint32_t requestAddress(const RadioRequest& request) {
    // A RAM offset is already the address; a settings offset goes through the remote-offset
    // mapping.
    return request.ram ? request.offset : romAddressOfRemoteOffset(request.offset);
}

MailboxBytes writeEcho(const RadioRequest& request, Routing routing, std::uint8_t nodeByte) {
    MailboxBytes out = answerHead(request, routing, nodeByte);
    // Byte 4 is copied from the request unchanged, so the echo keeps its count and space bits as
    // sent.
    out[4] = request.raw[4];
    // All of `data` is copied, so the bytes past the request's count are zero.
    std::copy(request.data.begin(), request.data.end(), out.begin() + 5);
    return out;
}

MailboxBytes readAnswer(const RadioRequest& request, Routing routing, std::uint8_t nodeByte,
                        const PacketBytes& data) {
    MailboxBytes out = answerHead(request, routing, nodeByte);
    // Byte 4 is rebuilt with count bits 5-7 all set. For example, RAM offset 0x2A5 gives 0x02 |
    // 0x10 | 0xE0 = 0xF2.
    out[4] = static_cast<std::uint8_t>((request.offset >> 8 & 0x0F) | (request.ram ? 0x10 : 0x00) | 0xE0);
    std::copy(data.begin(), data.end(), out.begin() + 5);
    return out;
}

}  // namespace vessari::sim
