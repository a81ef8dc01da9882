// The simulated expander: decodes the PC's frames, answers as an expander does, injects faults.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "sim/command_handler.h"
#include "sim/expander_state.h"
#include "sim/fault_plan.h"
#include "sim/keypad_sim.h"
#include "sim/pty_peer.h"
#include "sim/request_decoder.h"

namespace vessari::sim {

// What a new simulated expander answers as its identity: a TMEK with firmware 8, as a new dynamic-routing
// system assumes.
constexpr std::uint8_t kSimIdentity = 0x18;

class ExpanderSim final : public PtyPeer {
public:
    // Starts with the session, memory and event log features; the login pause runs on `clock`.
    explicit ExpanderSim(Clock& clock);

    std::vector<Output> receive(std::span<const std::uint8_t> bytes) override;
    void lineIdle() override;

    // Further features (mailbox, radio network ...) come in as handlers.
    void addHandler(std::unique_ptr<CommandHandler> handler);
    // A KM-R keypad on the same line answers the frames with the keypad header.
    void attachKeypad(std::shared_ptr<KeypadSim> keypad);

    // Setting up and inspecting the device, under its lock.
    template <class F>
    decltype(auto) withState(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_state);
    }
    template <class F>
    decltype(auto) withFaults(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_faults);
    }
    void injectFault(Fault fault, int count = FaultPlan::kAlways, int after = 0);
    // The expander logs an event of its own (the first 4 or 5 record bytes), stamped with its clock.
    void logEvent(std::span<const std::uint8_t> event);
    // Brings the device's running parts (its clock) up to the time, as before a request.
    void runClock();
    // Answers go out only once the request and the answer would have crossed a line of this speed
    // (10 bits a byte); 0 answers at once.
    void setLinePacing(std::uint32_t baud);
    // The paced line time of every request answered so far and of its answer, in microseconds.
    std::uint64_t pacedLineMicros() const;

    // Every frame received, as it came over the line (also those with a wrong checksum).
    std::vector<std::vector<std::uint8_t>> requests() const;
    void clearRequests();

    // A byte the device put on the line, and whether it is one of an answer's own (not noise, not a
    // garbled byte, not a repeat).
    struct LineByte {
        std::uint8_t byte;
        bool answers;
    };
    // Once on, every byte the device puts on the line, in the order it goes out: what a test needs to tell
    // a fault the link must survive from a frame the device made up.
    void logLine(bool on);
    std::vector<LineByte> lineLog() const;

private:
    // A fate may have the request answered busy, or accepted, without carrying it out.
    std::optional<std::vector<std::uint8_t>> answerData(const RequestDecoder::Decoded& request,
                                                        const AnswerFate* fate);
    std::optional<Output> answerFrame(const RequestDecoder::Decoded& request,
                                      const AnswerFate* fate = nullptr);
    CommandHandler* handlerFor(std::uint8_t command) const;

    Clock& m_clock;
    mutable std::mutex m_mutex;
    ExpanderState m_state;
    FaultPlan m_faults;
    RequestDecoder m_decoder;
    std::vector<std::unique_ptr<CommandHandler>> m_handlers;
    std::shared_ptr<KeypadSim> m_keypad;
    std::vector<std::vector<std::uint8_t>> m_requests;
    bool m_logLine = false;
    std::vector<LineByte> m_lineLog;
    std::uint32_t m_paceBaud = 0;
    std::uint64_t m_pacedLineUs = 0;
};

}  // namespace vessari::sim
