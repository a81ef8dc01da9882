// The answers a device still owes. Our devices answer their requests one at a time and in order, and
// nothing in an answer but that order ties it to its request: so every request sent owes one answer, and
// every answer that comes pays the oldest debt. A request and its tries make one exchange; an answer that
// pays a debt of another exchange is never handed to the reader.
//
// What this covers, and what it cannot. A device may take up to the framing's limit over a request from the
// moment it gets to it: the request's sending, or the end of the answer before it when that is later. So a
// device that queues our requests and answers each in turn within the limit never has an answer taken for
// another's, however long its queue: answers late by several limits in all, as a queue of retries makes them,
// are counted as the ones they are. Requests never heard, answers cut, garbled or lost cost a wait, never a
// wrong answer. A frame that fails its check (checksum, status, form) may be line noise: it never pays a
// debt, on any line and in any state, so the answer it may stand for is still waited for. A frame that may
// be two answers spliced at a cut is never handed on: the line waits until it has fallen quiet, and only an
// answer that came while no other was owed proves itself. Counting cannot tell an
// answer the device sends twice, or sends unasked, from the next one: such an answer pays the next debt, and
// from there on every answer is read as the one after it, until an answer comes whose form cannot be its
// request's (the framing sees it, or a reader says so: refused()), which puts the line out of step until it
// falls quiet. Among requests of one form only a check of the data can see a shift, and the programs check
// where it matters: Mirrant proves an image by a second reading in another order before it clears the
// source, and reads back what it wrote; Talvoro, Wavrek and CalvineRLib take such an answer as the answer to
// their request, as they would a device answering with wrong data.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vessari {

// How a device frames its answers, so that they can be counted as they come.
struct AnswerFraming {
    enum class Verdict {
        More,     // a possible start of an answer: more bytes are needed to tell
        Whole,    // exactly one whole answer, as long as its frame says, and sound
        Garbled,  // as long as an answer's frame says, but its checksum or status is wrong: the answer
                  // garbled, or line noise that happens to frame as one
        Broken,   // no answer starts like this, or its frame cannot be measured: noise
    };
    // What `start`, the bytes from the first of an answer on, is as an answer to `request`, from these alone.
    // A start that is More has every shorter start More too: once a start is Whole, Garbled or Broken, no
    // longer one is More. So Whole comes with an answer's last byte, and bytes that are Whole while all but
    // their last are More are exactly one whole answer (whatever a longer start is: Whole, for a framing that
    // looks no further than an answer's length, or Broken), which the ledger tells by two measures of a whole
    // read.
    std::function<Verdict(std::span<const std::uint8_t> request, std::span<const std::uint8_t> start)>
        measure;
    // The latest an answer begins after the device got to its request (its sending, or the end of the answer
    // before it when that is later). An answer owed longer is taken to be lost.
    std::uint32_t lateLimitMs = 1000;
};

// Answers cut short and followed at once by the next answer to the same request (a retry's, held back behind
// the late one) can pass every frame check: cut in its middle, an answer's two halves make a frame with a
// good header, count and checksum, and so do more answers cut one after the other (two cut at the same byte
// cancel out in the checksum). From the last cut on such a frame begins again: true when the frame's header
// stands again inside it followed by its count (which every full answer to the request has) or by 0 (a status
// alone, the device busy), or when it ends with its header twice (cuts that left single bytes). One cut a
// byte before the end leaves a frame whose checksum holds only when it is the answer itself. Memory can hold
// such bytes too, so the ledger asks this only of an answer that may be a splice: one that began while a
// later answer was owed as well (a retry's, or one queued behind it).
bool RepeatsItsOwnStart(std::span<const std::uint8_t> frame);

class AnswerLedger {
public:
    // An answer's first byte is seen a little after it began (its line time, a reader's look at the line): a
    // debt is written off this long after its limit.
    static constexpr std::uint32_t kQueueMarginMs = 100;
    // A pause this long inside an answer means it was cut.
    static constexpr std::uint32_t kAnswerGapMs = 100;

    // Counting starts afresh; without a `measure` nothing is counted.
    void setFraming(AnswerFraming framing);
    bool counting() const { return static_cast<bool>(m_framing.measure); }

    // The requests sent from now on are tries of a new exchange, until the next one begins.
    void beginExchange() { ++m_exchange; }
    // A request went out at `now` (on the port's clock): one more answer is owed. Sent while an answer comes,
    // it puts the line out of step.
    void sent(std::span<const std::uint8_t> request, std::uint64_t now);
    // Bytes taken from the line at `now`, in the order they came. The bytes of answers that pay another
    // exchange's debt are taken out; what is left for the reader is moved to the front of `bytes`, and its
    // count returned. A whole frame pays the oldest debt and leaves the line in step. A garbled one may be
    // noise: it pays nothing (its reader, if the oldest debt is its exchange's, sees it and refuses it), and
    // a request of another exchange waits until another answer pays that debt or its limit passes with the
    // line silent. Bytes that frame no answer, or a pause inside an answer, put the line out of step, and so
    // does a request sent while an answer comes (its reader sees only what came after it). An answer that
    // shows a splice (RepeatsItsOwnStart, while a later answer was owed) may be two answers spliced at a cut:
    // its last byte and what follows until a pause go to nobody, the line is out of step, and no request goes
    // out (mayGoOut) until the line has been quiet long enough to start afresh.
    std::size_t arrived(std::span<std::uint8_t> bytes, std::uint64_t now);
    // The line was found empty at `now`: nothing has come that was not taken. A debt is written off only once
    // the line was found empty after its limit.
    void looked(std::uint64_t now) { m_lastLook = now; }
    // Bytes left the line unseen (flushed, or came while the port was closed): the count no longer holds.
    void lostSight(std::uint64_t now);
    // A reader found that what it was handed cannot be its request's answer (a length or form that answer
    // never has): the count is off, and the line is out of step until it falls quiet.
    void refused();

    // The next try of this exchange may go out at `now` without waiting: nothing is owed; or all that is owed
    // is this exchange's own (unless a splice was suspected since the line last started afresh); or the line
    // has stayed silent since every request owed went out (a silent device costs nothing), so whatever answer
    // comes first is counted in order.
    bool mayGoOut(std::uint64_t now);
    // Nothing is owed and the line is in step: mayGoOut holds at any moment and changes nothing, so a polling
    // link need not read the clock to ask it.
    bool settled() const { return m_inStep && m_owed.empty(); }
    // Past this moment no answer to a request sent so far can begin any more: a limit after the last request
    // and after the last byte the line gave (a device working through a queue sends the next answer within a
    // limit of the last). A line that counts waits no longer than its debts; one out of step, this long.
    std::uint64_t lastAnswerDue() const;
    // The latest the last answer owed can begin were every answer owed to take the whole limit, one after
    // another: the longest queue of answers that can be owed. Past it (and a margin) a line that still gives
    // bytes is babbling.
    std::uint64_t queueDue() const;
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
        // When a frame that failed its check last came in its place: it may have been its answer, so the
        // device may have got to the next request only then.
        std::uint64_t garbledAt = 0;
    };
    // A frame may be two answers spliced: nothing goes on until a pause, and no try until the line starts
    // afresh.
    void suspectSplice();
    // Writes off the debts whose answers can no longer begin; never one whose answer has begun.
    void writeOff(std::uint64_t now);
    // Out of step the bytes that may be handed to a reader (all owed are this exchange's tries) are framed
    // from every byte that can begin an answer, so that two answers spliced at a cut are not handed on whole
    // either.
    void watchForSplice(std::uint8_t byte);
    // The front debt is settled at `now`: paid, or found never answered; the device can begin the next.
    void settleFront(std::uint64_t now);
    void dropFront();
    // The common case of a polling link, framed with two measures instead of one per byte: the bytes of one
    // read are exactly the whole answer to the front debt, which begins with them. Then it leaves everything
    // as the byte loop would and returns what the reader is handed; otherwise nothing (the byte loop frames
    // them).
    std::optional<std::size_t> takeWholeAnswer(std::span<const std::uint8_t> bytes, std::uint64_t now);
    // An answer begins with `first`: debts before the first whose answer can begin so were never answered,
    // since answers come in order (a device that ignores a request, as a voice device does a probe).
    void skipUnanswered(std::uint8_t first, std::uint64_t now);
    bool allOwedAreOurs() const;

    AnswerFraming m_framing;
    std::deque<Debt> m_owed;
    static constexpr std::size_t kSpareBuffers = 4;
    std::vector<std::vector<std::uint8_t>> m_spare;  // request buffers of settled debts, to be used again
    std::uint64_t m_exchange = 0;
    std::vector<std::uint8_t> m_answer;  // the bytes of the answer that has begun
    bool m_answerOurs = false;           // it pays this exchange's debt: its bytes go to the reader
    bool m_splicePossible = false;       // a later answer was owed while it came: it may be two spliced
    std::vector<std::vector<std::uint8_t>> m_watch;  // out of step: the frames begun since the last pause
    bool m_holdUntilPause = false;  // a splice a reader could take whole: nothing goes on until a pause
    bool m_doubtSplice = false;     // a splice was suspected since the line last started afresh
    // When the device could begin on the front debt: the moment the one before it was paid (0: its sending).
    std::uint64_t m_frontFrom = 0;
    bool m_inStep = true;
    std::uint64_t m_lastArrival = 0;
    std::uint64_t m_lastLook = 0;  // when the line was last found empty
    std::uint64_t m_lastSent = 0;  // the last request, also once its debt is written off
    bool m_lastAnswered = false;
};

}  // namespace vessari
