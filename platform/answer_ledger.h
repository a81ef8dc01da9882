// The answers a device still owes. Our devices answer their requests one at a time and in order, and
// nothing in an answer but that order ties it to its request: so every request sent owes one answer, and
// every answer that comes pays the oldest debt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vessari {

// How a device frames its answers, so that they can be counted as they come.
struct AnswerFraming {
    enum class Verdict {
        More,    // a possible start of an answer: more bytes are needed to tell
        Whole,   // exactly one whole answer
        Broken,  // no answer starts or ends like this: noise, or a frame that went wrong
    };
    // What `start`, the bytes from the first of an answer on, is as an answer to `request`. Called again with
    // one more byte after each More, so Whole comes with the answer's last byte.
    std::function<Verdict(std::span<const std::uint8_t> request, std::span<const std::uint8_t> start)> measure;
    // The latest an answer begins after its request. An answer owed longer is taken to be lost.
    std::uint32_t lateLimitMs = 1000;
};

class AnswerLedger {
public:
    // Counting starts afresh; without a `measure` nothing is counted.
    void setFraming(AnswerFraming framing);
    bool counting() const { return static_cast<bool>(m_framing.measure); }
    std::uint32_t lateLimitMs() const { return m_framing.lateLimitMs; }

    // `request` went out at `now` (on the port's clock): one more answer is owed.
    void sent(std::span<const std::uint8_t> request, std::uint64_t now);
    // Bytes taken from the line, in the order they came.
    void arrived(std::span<const std::uint8_t> bytes);
    // Bytes left the line unseen (flushed, or the port was closed): the count no longer holds.
    void lostSight();

    // Nothing owed, and no answer begun.
    bool settled() const { return m_inStep && m_owed == 0; }
    // `request` may go out now: nothing is owed, or whatever is owed answers this same request as well.
    bool mayGoOut(std::span<const std::uint8_t> request) const;
    // Every byte since the last start has been counted as part of an answer, or as coming when none was owed.
    bool inStep() const { return m_inStep; }
    std::uint64_t owed() const { return m_owed; }
    // Past this moment no answer owed can begin any more.
    std::uint64_t lastAnswerDue() const { return m_lastSent + m_framing.lateLimitMs; }

    // After a wait that outlasted every answer owed: the line starts afresh.
    void reset();

private:
    AnswerFraming m_framing;
    std::vector<std::uint8_t> m_request;  // the request whose answers are owed
    std::vector<std::uint8_t> m_answer;   // the bytes of the answer that has begun
    std::uint64_t m_owed = 0;
    std::uint64_t m_lastSent = 0;
    bool m_inStep = true;
};

}  // namespace vessari
