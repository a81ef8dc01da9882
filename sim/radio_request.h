// Mailbox requests as the CN reads them, and the echo or answer it puts into its answer buffer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/programming/settings_memory.h"

namespace vessari::sim {

using MailboxBytes = std::array<std::uint8_t, kMailboxSize>;
using PacketBytes = std::array<std::uint8_t, kRadioPacketBytes>;

enum class Routing { Static, Dynamic };

// The CN's routing mode, from byte 2 of its identity block.
Routing routingOfIdentity(std::uint8_t identityByte2);

struct RadioRequest {
    enum class Kind {
        Write,  // MBX_CMD_RADIO
        Read,   // MBX_CMD_CONTROL with the read sub-code
        Other,  // any other control request or byte 0: taken, but nothing comes back
    };
    Kind kind = Kind::Other;
    // The addressed node's topology address; none when the address bytes do not fit the routing.
    std::optional<std::uint16_t> target;
    std::uint16_t offset = 0;  // 12 bits: settings-memory offset or RAM address
    bool ram = false;
    int count = 0;       // 1..8
    PacketBytes data{};  // a write's bytes, zero after the last
    MailboxBytes raw{};
};

RadioRequest parseMailbox(const MailboxBytes& bytes, Routing routing);

// The memory address an offset stands for: settings memory through its remote offsets, RAM as it is.
std::uint32_t requestAddress(const RadioRequest& request);

// The echo of a write; `nodeByte` is byte 2: the node's number (static) or its address >> 2 (dynamic).
MailboxBytes writeEcho(const RadioRequest& request, Routing routing, std::uint8_t nodeByte);
// The answer to a read: always 8 data bytes, so bits 5-7 of byte 4 are all set.
MailboxBytes readAnswer(const RadioRequest& request, Routing routing, std::uint8_t nodeByte,
                        const PacketBytes& data);

}  // namespace vessari::sim
