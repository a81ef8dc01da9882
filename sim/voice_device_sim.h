// The simulated voice device: a Calvine-R, or a TOVN with three memory banks; answers the PC's
// frames as the device does and injects faults on request.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "sim/fault_plan.h"
#include "sim/pty_peer.h"
#include "sim/voice_request_decoder.h"

namespace vessari::sim {

enum class VoiceKind { CalvineR, Tovn };

struct VoiceDeviceState {
    static constexpr std::size_t kMemorySize = 0x80100;  // room for the last block of a full memory
    static constexpr int kBanks = 3;

    VoiceKind kind = VoiceKind::CalvineR;
    int major = 1;
    int minor = 5;
    int bank = 0;
    std::array<std::vector<std::uint8_t>, kBanks> banks;
    std::uint64_t playingUntil = 0;  // clock time a message started on the loudspeaker ends
    std::vector<int> played;         // messages started, 1 to 3, in order

    VoiceDeviceState();
    std::vector<std::uint8_t>& memory() { return banks[static_cast<std::size_t>(bank)]; }
    // A directory entry as the device keeps it at 8 x slot.
    void setEntry(int slot, std::uint32_t start, std::uint32_t endField, std::uint8_t seconds);
};

class VoiceDeviceSim final : public PtyPeer {
public:
    explicit VoiceDeviceSim(Clock& clock);

    std::vector<Output> receive(std::span<const std::uint8_t> bytes) override;
    void lineIdle() override;

    template <class F>
    decltype(auto) withState(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_state);
    }
    // Silence, BrokenChecksum and Cut are the faults a voice device shows. A cut answer keeps its first
    // cutBytes (by default its first byte, count and status), always less than the whole: a one-byte
    // answer of the short frames is lost entirely.
    void injectFault(Fault fault, int count = FaultPlan::kAlways, int after = 0);
    template <class F>
    decltype(auto) withFaults(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_faults);
    }
    void setLinePacing(std::uint32_t baud);
    std::uint64_t pacedLineMicros() const;
    // Every frame received, as it came over the line.
    std::vector<std::vector<std::uint8_t>> requests() const;
    void clearRequests();

private:
    std::optional<std::vector<std::uint8_t>> answer(const VoiceRequest& request);
    std::optional<std::vector<std::uint8_t>> blockAnswer(const std::vector<std::uint8_t>& raw);
    std::optional<std::vector<std::uint8_t>> shortAnswer(std::uint8_t n);
    std::optional<std::vector<std::uint8_t>> versionAnswer() const;
    bool playing() const;

    Clock& m_clock;
    mutable std::mutex m_mutex;
    VoiceDeviceState m_state;
    FaultPlan m_faults;
    VoiceRequestDecoder m_decoder;
    std::vector<std::vector<std::uint8_t>> m_requests;
    std::uint32_t m_paceBaud = 0;
    std::uint64_t m_pacedLineUs = 0;
};

}  // namespace vessari::sim
