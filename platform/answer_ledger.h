// The answers a device still owes. Our devices answer their requests one at a time and in order, and
// nothing in an answer but that order ties it to its request: so every request sent owes one answer, and
// every answer that comes pays the oldest debt. A request and its tries make one exchange; an answer that
// pays a debt of another exchange is never handed to the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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
    std::function<Verdict(std::span<const std::uint8_t> request, std::span<const std::uint8_t> start)>
        measure;
    // The latest an answer begins after its request. An answer owed longer is taken to be lost.
    std::uint32_t lateLimitMs = 1000;
};

// An answer cut short and followed at once by the next answer to the same request (a retry's, held back
// behind the late one) can pass every frame check: cut in its middle, its two halves make a frame with a good
// header, count and checksum. Such a frame repeats its own start from the cut on, as far as the shorter part
// reaches; an answer of our devices does not (its data would have to repeat its own header and first bytes).
// True when, for some inner position, the bytes from there repeat the frame's first n bytes, n being the
// shorter part and at least min(3, size / 2). A cut one or two bytes from either end is left to the frame
// check: it breaks the header or the status, or rests on the checksum as any garbled answer does.
bool RepeatsItsOwnStart(std::span<const std::uint8_t> frame);

class AnswerLedger {
public:
    // Answers queued behind a late one may begin a little after their own limit: a debt is written off this
    // long after it.
    static constexpr std::uint32_t kQueueMarginMs = 100;
    // A pause this long inside an answer means it was cut.
    static constexpr std::uint32_t kAnswerGapMs = 100;

    // Counting starts afresh; without a `measure` nothing is counted.
    void setFraming(AnswerFraming framing);
    bool counting() const { return static_cast<bool>(m_framing.measure); }

    // The requests sent from now on are tries of a new exchange, until the next one begins.
    void beginExchange() { ++m_exchange; }
    // A request went out at `now` (on the port's clock): one more answer is owed.
    void sent(std::span<const std::uint8_t> request, std::uint64_t now);
    // Bytes taken from the line at `now`, in the order they came. The bytes of answers that pay another
    // exchange's debt are taken out; what is left for the reader is moved to the front of `bytes`, and its
    // count returned.
    std::size_t arrived(std::span<std::uint8_t> bytes, std::uint64_t now);
    // Bytes left the line unseen (flushed, or came while the port was closed): the count no longer holds.
    void lostSight(std::uint64_t now);

    // The next try of this exchange may go out at `now` without waiting: nothing is owed; or all that is owed
    // is this exchange's own; or the line has stayed silent since every request owed went out (a silent
    // device costs nothing), so whatever answer comes first is counted in order.
    bool mayGoOut(std::uint64_t now);
    // Past this moment no answer to a request sent so far can begin any more.
    std::uint64_t lastAnswerDue() const;
    // When the line last gave bytes (or may have, unseen).
    std::uint64_t lastArrival() const { return m_lastArrival; }
    // After a wait that outlasted every answer owed, and a quiet line: the line starts afresh.
    void reset();

    bool inStep() const { return m_inStep; }
    std::size_t owed() const { return m_owed.size(); }
    // The last request sent has had its whole answer, so the device took every byte of it.
    bool lastRequestAnswered() const { return m_lastAnswered; }

private:
    struct Debt {
        std::uint64_t exchange = 0;
        std::uint64_t sentAt = 0;
        std::vector<std::uint8_t> request;
    };
    // Writes off the debts whose answers can no longer begin; never one whose answer has begun.
    void writeOff(std::uint64_t now);
    // An answer begins with `first`: debts before the first whose answer can begin so were never answered,
    // since answers come in order (a device that ignores a request, as a voice device does a probe).
    void skipUnanswered(std::uint8_t first);
    bool allOwedAreOurs() const;

    AnswerFraming m_framing;
    std::deque<Debt> m_owed;
    std::uint64_t m_exchange = 0;
    std::vector<std::uint8_t> m_answer;  // the bytes of the answer that has begun
    bool m_answerOurs = false;           // it pays this exchange's debt: its bytes go to the reader
    bool m_inStep = true;
    std::uint64_t m_lastArrival = 0;
    std::uint64_t m_lastSent = 0;  // the last request, also once its debt is written off
    bool m_lastAnswered = false;
};

}  // namespace vessari
