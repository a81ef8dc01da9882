// What a simulated expander remembers: memory, access code, session and mode.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/link/link_protocol.h"
#include "core/model/access_code.h"
#include "sim/expander_memory.h"
#include "sim/key_block.h"
#include "sim/rssi_register.h"

namespace vessari::sim {

// The status an expander answers with once it has lost the session.
constexpr std::uint8_t kLostSessionStatus = 0x28;
constexpr std::uint16_t kRamNextEventIndex = 0x0050;
constexpr int kDeviceSlots = 64;
// Guess: how long a child device takes to pick up a command waiting for it (its control period
// decides that on a real system; the PC waits up to 135 s).
constexpr std::uint32_t kCommandDeliveryMs = 1500;
// Guess: how long after the search starts the offered device's transmission is heard (on site, until the
// installer makes the device transmit).
constexpr std::uint32_t kSearchAnswerMs = 1500;

// A device that answers the expander's search: what the search finds in RAM 0x0030, 0x0034 and 0x061F.
struct OfferedDevice {
    std::uint8_t type = 0;     // 1..31
    std::uint8_t subtype = 0;  // 0..7
    std::array<std::uint8_t, 4> identifier{};
    bool longRange = true;  // false: the device cannot work in long-range mode
};

struct ExpanderState {
    ExpanderMemory memory;
    AccessCode accessCode = kDefaultAccessCode;
    int mode = 0;  // device mode, bits 1-3 of every status
    bool loggedIn = false;
    bool searchMode = false;
    std::uint64_t loginPauseUntil = 0;  // clock time before which logins are refused
    int restarts = 0;
    int sessionsEnded = 0;
    // Per device slot: when the command byte waiting for the device will have been delivered.
    std::array<std::optional<std::uint64_t>, kDeviceSlots> commandDueAt{};
    std::uint32_t commandDeliveryMs = kCommandDeliveryMs;
    // Per device slot: every command byte its device has picked up, in order.
    std::array<std::vector<std::uint8_t>, kDeviceSlots> receivedCommands{};
    // The device that answers a search, and when the running search hears it.
    std::optional<OfferedDevice> offeredDevice;
    std::optional<std::uint64_t> searchAnswerAt;
    RssiRegister rssi;
    // Control requests: the device slots whose address is ignored (bypassed), and whether the node sends
    // its levels.
    std::uint64_t bypassedSlots = 0;
    bool levelsSending = false;
    // The actuating block in one of its slots, if any.
    KeyBlockSite keys;

    std::uint8_t status(std::uint8_t nibble) const {
        return static_cast<std::uint8_t>(nibble | ((mode & 7) << 1));
    }

    std::uint8_t identity() const { return memory.ram(kRamIdentity); }
    void setIdentity(std::uint8_t id) { memory.setRam(kRamIdentity, id); }
    std::uint8_t subtype() const { return memory.ram(kRamSubtype); }
    void setSubtype(std::uint8_t st) { memory.setRam(kRamSubtype, st); }
    // Identity block bytes 0 and 1.
    std::uint16_t systemCode() const {
        return static_cast<std::uint16_t>(memory.rom(kRomStart) << 8 | memory.rom(kRomStart + 1));
    }
    void setSystemCode(std::uint16_t code) {
        memory.setRom(kRomStart, static_cast<std::uint8_t>(code >> 8));
        memory.setRom(kRomStart + 1, static_cast<std::uint8_t>(code & 0xFF));
    }
    // Identity block byte 6, low nibble.
    int number() const { return memory.rom(kRomStart + 6) & 0x0F; }
    void setNumber(int n) {
        const auto b = memory.rom(kRomStart + 6);
        memory.setRom(kRomStart + 6, static_cast<std::uint8_t>((b & 0xF0) | (n & 0x0F)));
    }
};

}  // namespace vessari::sim
