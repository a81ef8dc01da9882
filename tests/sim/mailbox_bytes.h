// Mailboxes in tests: one written by its first bytes, and the static node address the radio tests use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "sim/radio_request.h"

namespace vessari::sim {

// Static address 1.3.0.1.2 = 0b01'11'00'01'10 = 0x1C6: mailbox byte 1 = 0x71, byte 2 = 2 << 6.
inline constexpr std::uint16_t kStaticAddress = 0x1C6;

// The mailbox with these first bytes, the rest zero.
inline MailboxBytes mailbox(std::initializer_list<std::uint8_t> head) {
    MailboxBytes b{};
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}

}  // namespace vessari::sim
