// A simulated KM-R keypad on the line: answers frames with the keypad header while its synchronisation
// window is open, from its own configuration memory and RAM, until the PC's closing write.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/programming/keypad_image.h"
#include "sim/fault_plan.h"
#include "sim/pty_peer.h"

namespace vessari::sim {

constexpr std::size_t kKeypadRamSize = 0x100;

struct KeypadState {
    // The configuration memory, identity (0x8100) included; a new keypad holds 0xFF.
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(kKeypadImageSize, 0xFF);
    std::array<std::uint8_t, kKeypadRamSize> ram{};
    bool windowOpen = false;
    int closings = 0;  // closing writes taken so far

    void setIdentity(const KeypadIdentity& identity);
    KeypadIdentity identity() const;
};

class KeypadSim {
public:
    // The answer's data bytes (status first) to a request of the keypad header; nothing while the
    // window is closed or a fault keeps it silent.
    std::optional<std::vector<std::uint8_t>> answer(std::span<const std::uint8_t> data, bool checksumOk);

    // The user opens "Synchronization with PC" on the keypad.
    void openWindow();

    template <class F>
    decltype(auto) withState(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_state);
    }
    // Silence, StatusAnswer (the status alone, a short answer) and Cut apply to the keypad's answers.
    void injectFault(Fault fault, int count = FaultPlan::kAlways, int after = 0) {
        std::lock_guard lock(m_mutex);
        m_faults.inject(fault, count, after);
    }
    template <class F>
    decltype(auto) withFaults(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_faults);
    }
    // The keypad's answer as it goes out on the line: a Cut keeps only the frame's first cutBytes, and the
    // line may go down after them.
    void shapeFrame(PtyPeer::Output& out);

private:
    std::vector<std::uint8_t> handle(std::span<const std::uint8_t> data);

    std::mutex m_mutex;
    KeypadState m_state;
    FaultPlan m_faults;
};

}  // namespace vessari::sim
