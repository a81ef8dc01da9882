// Faults a simulated device injects on request, each for a number of answers or for good.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vessari::sim {

enum class Fault {
    Silence,         // no answer at all
    Busy,            // the status alone, high nibble 0x6
    StatusAnswer,    // the status alone, with the byte set by setStatusAnswer
    BrokenChecksum,  // the answer's last byte is wrong
    WrongHeader,     // the answer's first byte is not the swapped request header
    TooLongN,        // the answer claims N = 0x41 and carries that many bytes
    SlowAnswer,      // the answer goes out after a real-time delay
    // Radio network: the CN's mailbox, and the nodes it reaches by radio (counted per request).
    MailboxStuck,     // the CN never takes a request written to its mailbox (byte 0 stays set)
    Deaf,             // the node does not hear the request: no echo or answer ever comes
    WrongNodeNumber,  // the echo or answer carries another node's number in byte 2
    SlowRadio,        // the echo or answer comes after slowRadioMs on the clock
    LostSession,      // the session ends and the answer's status is 0x28
    Cut,              // the answer stops after its first cutBytes bytes, as when the line is lost mid-answer
    Late,  // the answer goes out lateAnswersMs after the request, on the line's virtual clock in tests
    // The device works on one request at a time: each answer goes out queuedAnswerMs after the device got to
    // its request (its arrival, or the answer before it going out, whichever is later), so requests sent
    // meanwhile queue up behind it. On the line's virtual clock in tests.
    Queued,
    // Noise that frames as a whole answer with a wrong checksum (the answer's header, 00 37 00) goes out when
    // the answer would, and the answer noiseLeadMs after it.
    NoiseBefore,
};
constexpr std::size_t kFaultCount = 16;

// The burst NoiseBefore sends ahead of an answer that begins with `header`.
std::vector<std::uint8_t> NoiseFrame(std::uint8_t header);

// What becomes of one request and its answer, as a far end that answers one request after another in
// their order may do with it.
struct AnswerFate {
    bool lost = false;         // the request never reaches the device: nothing is done, nothing answered
    std::uint32_t lateMs = 0;  // the answer goes out this long after its request (and after those before it)
    std::optional<std::size_t> cutAfter;  // the answer stops after this many bytes and never goes on
    std::vector<std::uint8_t> noise;      // bytes that follow the answer on the line
    // The device (or a relay) sends the answer, as this fate leaves it, a second time this long after it; the
    // answers behind it wait for the repeat.
    std::optional<std::uint32_t> againAfterMs;
    // lateMs runs from when the device gets to the request, once the answer before it is out: a device that
    // works on one request at a time, so the answers of requests sent meanwhile queue up behind it.
    bool lateFromTurn = false;
    bool garbled = false;  // the answer's last byte is wrong: whole, but its checksum fails
    // One byte of the answer flipped by a mask (never 0): whole or not, its check fails.
    std::optional<std::size_t> garbleAt;
    std::uint8_t garbleMask = 0xFF;
    bool busy = false;     // the device answers busy (its status alone) and does not carry the request out
    // The device answers with its accepted status alone but does not carry the request out: a write that
    // does not take.
    bool unheeded = false;
    // Bytes that go out when the answer would, the answer following them noiseLeadMs later.
    std::vector<std::uint8_t> noiseBefore;
    std::uint32_t noiseLeadMs = 0;
    // The answer's bytes and lateness as this fate leaves them.
    void shape(std::vector<std::uint8_t>& bytes, std::uint32_t& late) const;
};

class FaultPlan {
public:
    static constexpr int kAlways = -1;

    // The fault starts after `after` answers have passed it by (say, the poll and the login).
    void inject(Fault fault, int count = kAlways, int after = 0) {
        m_left[index(fault)] = count;
        m_after[index(fault)] = after;
    }
    void clear() {
        m_left.fill(0);
        m_after.fill(0);
    }
    // True when the fault is on for this answer; uses up one of a counted fault.
    bool take(Fault fault);

    std::uint32_t slowAnswerMs = 200;
    std::uint32_t queuedAnswerMs = 150;
    // How long after its request each late answer goes out, in turn; the last one for all after it. The
    // first is past the PC's answer time-out (83 ms for the header) and within the next request's.
    std::vector<std::uint32_t> lateAnswersMs{120};
    std::uint32_t nextLateAnswerMs() {
        if (lateAnswersMs.empty()) return 0;
        const std::uint32_t ms = lateAnswersMs.front();
        if (lateAnswersMs.size() > 1) lateAnswersMs.erase(lateAnswersMs.begin());
        return ms;
    }
    // The fates of the next requests, one each in the order the device gets them, before any other fault;
    // without one a request takes its course.
    std::deque<AnswerFate> script;
    // The requests the script is for, when only some are (a test's choice); the others take their course.
    std::function<bool(std::span<const std::uint8_t> request)> scriptTakes;
    std::optional<AnswerFate> nextFate(std::span<const std::uint8_t> request) {
        if (script.empty() || (scriptTakes && !scriptTakes(request))) return std::nullopt;
        AnswerFate fate = std::move(script.front());
        script.pop_front();
        return fate;
    }
    // Longer than one 6-second reception attempt of the PC, so the echo lands in a later attempt.
    std::uint32_t slowRadioMs = 8000;
    std::uint8_t statusAnswer = 0x30;
    std::uint32_t noiseLeadMs = 40;  // NoiseBefore: from the burst to the answer
    // A cut answer keeps its header, N and status unless told otherwise; with cutHangsUp the line then
    // goes down (an adapter pulled mid-answer) instead of falling silent.
    std::size_t cutBytes = 3;
    bool cutHangsUp = false;

private:
    static std::size_t index(Fault fault) { return static_cast<std::size_t>(fault); }
    std::array<int, kFaultCount> m_left{};
    std::array<int, kFaultCount> m_after{};
};

}  // namespace vessari::sim
