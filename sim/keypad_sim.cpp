// Request handling of the simulated keypad.
#include "sim/keypad_sim.h"

#include <algorithm>

#include "core/link/link_protocol.h"

namespace vessari::sim {
namespace {

constexpr std::uint8_t kOk = EXP_ST_OK;
constexpr std::uint8_t kDenied = EXP_ST_DENIED;

// Addresses come high byte first, so bytes 0x81, 0x00 give 0x8100; handle has already checked that
// data holds at least four bytes.
std::size_t keypadAddressOf(std::span<const std::uint8_t> data) {
    return static_cast<std::size_t>(data[1] << 8 | data[2]);
}

// Checking count against size first keeps size - count from wrapping. With size 0x100: address
// 0xF0 and count 0x10 fits, but count 0x11 does not.
bool fits(std::size_t address, std::size_t count, std::size_t size) {
    return count <= size && address <= size - count;
}

}  // namespace

void KeypadState::setIdentity(const KeypadIdentity& identity) {
    std::copy(identity.begin(), identity.end(), memory.begin() + kKeypadIdentityAddress);
}

KeypadIdentity KeypadState::identity() const {
    KeypadIdentity id{};
    std::copy_n(memory.begin() + kKeypadIdentityAddress, id.size(), id.begin());
    return id;
}

void KeypadSim::openWindow() {
    std::lock_guard lock(m_mutex);
    m_state.windowOpen = true;
}

// The window and Silence come before the checksum, so a bad frame can still draw a fault's answer.
// Because of the short-circuit, no Silence fault is taken while the window is closed.
std::optional<std::vector<std::uint8_t>> KeypadSim::answer(std::span<const std::uint8_t> data,
                                                           bool checksumOk) {
    std::lock_guard lock(m_mutex);
    if (!m_state.windowOpen || m_faults.take(Fault::Silence)) return std::nullopt;
    if (m_faults.take(Fault::StatusAnswer)) return std::vector<std::uint8_t>{m_faults.statusAnswer};
    if (!checksumOk) return std::vector<std::uint8_t>{EXP_ST_CHECKSUM};
    return handle(data);
}

void KeypadSim::shapeFrame(PtyPeer::Output& out) {
    std::lock_guard lock(m_mutex);
    // A Cut only shortens the frame, never lengthens it: cutBytes larger than the frame leaves
    // every byte.
    if (!m_faults.take(Fault::Cut)) return;
    out.bytes.resize(std::min(out.bytes.size(), m_faults.cutBytes));
    out.hangUpAfter = m_faults.cutHangsUp;
}

std::vector<std::uint8_t> KeypadSim::handle(std::span<const std::uint8_t> data) {
    const std::vector<std::uint8_t> denied{kDenied};
    // Guess: like the expander, the keypad refuses other commands and requests outside its memory.
    if (data.size() < 4 || data[0] > EXP_CMD_WRITE_ROM) return denied;
    const bool rom = data[0] == EXP_CMD_READ_ROM || data[0] == EXP_CMD_WRITE_ROM;
    // ROM commands reach the configuration memory, and RAM commands reach the 0x100-byte RAM.
    std::span<std::uint8_t> space = rom ? std::span<std::uint8_t>(m_state.memory) : std::span(m_state.ram);
    const std::size_t address = keypadAddressOf(data);
    if (data[0] == EXP_CMD_READ_RAM || data[0] == EXP_CMD_READ_ROM) {
        const std::size_t count = data[3];
        if (data.size() != 4 || count < 1 || count > kMaxTransferBytes || !fits(address, count, space.size()))
            return denied;
        std::vector<std::uint8_t> answer{kOk};
        answer.insert(answer.end(), space.begin() + static_cast<std::ptrdiff_t>(address),
                      space.begin() + static_cast<std::ptrdiff_t>(address + count));
        return answer;
    }
    const auto bytes = data.subspan(3);
    if (bytes.size() > kMaxTransferBytes || !fits(address, bytes.size(), space.size())) return denied;
    std::copy(bytes.begin(), bytes.end(), space.begin() + static_cast<std::ptrdiff_t>(address));
    // The closing byte is already stored, and the window was checked before handle ran, so this
    // answer still goes out with kOk.
    if (!rom && address == kKeypadRamClose && bytes.size() == 1 && bytes[0] == kKeypadCloseValue) {
        // The synchronisation is over: the keypad leaves its window once it has answered.
        m_state.windowOpen = false;
        ++m_state.closings;
    }
    return {kOk};
}

}  // namespace vessari::sim
