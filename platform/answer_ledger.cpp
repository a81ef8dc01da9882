// Counting the answers a device owes.
#include "platform/answer_ledger.h"

#include <algorithm>
#include <array>

namespace vessari {
namespace {

// Longer than any answer of our devices: an answer that has not ended by then is not one.
constexpr std::size_t kLongestAnswer = 1024;

}  // namespace

bool RepeatsItsOwnStart(std::span<const std::uint8_t> frame) {
    const std::size_t size = frame.size();
    if (size < 2) return false;
    // Every answer to a request begins with the same header and count (or a count of 0, the status alone),
    // however many were cut before the one that ends the frame: after the last cut the frame begins again.
    for (std::size_t at = 1; at + 1 < size; ++at)
        if (frame[at] == frame[0] && (frame[at + 1] == frame[1] || frame[at + 1] == 0)) return true;
    // Cuts that left single bytes, the header: two or more of them end the frame. One alone leaves a frame
    // whose checksum holds only when it is the answer itself.
    return frame[size - 2] == frame[0] && frame[size - 1] == frame[0];
}

void AnswerLedger::setFraming(AnswerFraming framing) {
    m_framing = std::move(framing);
    reset();
}

void AnswerLedger::sent(std::span<const std::uint8_t> request, std::uint64_t now) {
    if (!counting()) return;
    // A polling link sends a request every few milliseconds: the buffers of settled debts are used again.
    std::vector<std::uint8_t> bytes;
    if (!m_spare.empty()) {
        bytes = std::move(m_spare.back());
        m_spare.pop_back();
    }
    bytes.assign(request.begin(), request.end());
    m_owed.push_back({m_exchange, now, std::move(bytes)});
    m_lastSent = now;
    m_lastAnswered = false;
    // A request sent while an answer comes (a retry after it stopped) may be answered right behind it, and
    // its reader frames from the first byte after it, wherever the count is in the answer begun: the line is
    // out of step, and every frame a reader may take from here on is watched for splices.
    if (!m_answer.empty()) {
        m_inStep = false;
        m_answer.clear();
        m_watch.clear();
    }
}

std::size_t AnswerLedger::arrived(std::span<std::uint8_t> bytes, std::uint64_t now) {
    if (bytes.empty()) return 0;
    const bool paused = now > m_lastArrival + kAnswerGapMs;
    // The bytes of one answer come together: an answer that stopped this long was cut, and what comes now
    // cannot be told from the rest of it.
    if (m_inStep && !m_answer.empty() && paused) {
        m_inStep = false;
        m_answer.clear();
    }
    if (paused) {
        m_holdUntilPause = false;
        m_watch.clear();
    }
    if (counting() && !m_inStep) writeOff(now);  // before the quiet it measures ends with these bytes
    m_lastArrival = now;
    if (!counting()) return bytes.size();
    if (const auto kept = takeWholeAnswer(bytes, now)) return *kept;
    std::size_t kept = 0;
    for (const std::uint8_t byte : bytes) {
        bool deliver = true;
        if (!m_inStep) {
            // Nothing can be counted: a reader may have what comes only when nobody else is owed an answer.
            deliver = allOwedAreOurs();
            if (deliver) watchForSplice(byte);
        } else {
            if (m_answer.empty()) {
                writeOff(now);
                skipUnanswered(byte, now);
                m_splicePossible = m_owed.size() > 1;
            }
            if (!m_owed.empty()) {
                if (m_answer.empty()) m_answerOurs = m_owed.front().exchange == m_exchange;
                deliver = m_answerOurs;
                m_answer.push_back(byte);
                auto verdict = m_answer.size() > kLongestAnswer
                                   ? AnswerFraming::Verdict::Broken
                                   : m_framing.measure(m_owed.front().request, m_answer);
                if (verdict == AnswerFraming::Verdict::Whole && m_splicePossible &&
                    RepeatsItsOwnStart(m_answer)) {
                    // Two answers spliced at a cut, or one whose data repeat its start: nothing tells which.
                    // Its last byte and what follows go to nobody, and the line is out of step.
                    suspectSplice();
                    m_answer.clear();
                    deliver = false;
                } else if (verdict == AnswerFraming::Verdict::Whole) {
                    settleFront(now);
                    m_answer.clear();
                    m_lastAnswered = m_owed.empty();
                } else if (verdict == AnswerFraming::Verdict::Garbled) {
                    // The answer garbled, or noise: it pays nothing, so its answer may still come.
                    m_answer.clear();
                    m_owed.front().garbledAt = now;
                } else if (verdict == AnswerFraming::Verdict::Broken) {
                    m_inStep = false;
                    m_answer.clear();
                    deliver = deliver && allOwedAreOurs();
                }
            }
            // With nothing owed a byte is noise, or an answer later than any waited for: the reader sees it.
        }
        if (m_holdUntilPause) deliver = false;
        if (deliver) bytes[kept++] = byte;
    }
    return kept;
}

std::optional<std::size_t> AnswerLedger::takeWholeAnswer(std::span<const std::uint8_t> bytes,
                                                         std::uint64_t now) {
    using Verdict = AnswerFraming::Verdict;
    const std::size_t n = bytes.size();
    // One byte costs the byte loop one measure too.
    if (n < 2 || n > kLongestAnswer || !m_inStep || !m_answer.empty() || m_holdUntilPause)
        return std::nullopt;
    // What the byte loop does first on an answer's first byte; when the bytes are not one whole answer it
    // does it again, which changes nothing.
    writeOff(now);
    if (m_owed.empty()) return std::nullopt;
    const Debt& front = m_owed.front();
    // Since a start that is More has every shorter start More, the byte loop would find More up to the
    // last byte and Whole there: the bytes are the whole answer, and nothing of the next. Its first byte
    // then begins the front debt's answer, so the loop would skip no debt as never answered (an answer to a
    // later debt is left to it).
    if (m_framing.measure(front.request, bytes) != Verdict::Whole ||
        m_framing.measure(front.request, bytes.first(n - 1)) != Verdict::More)
        return std::nullopt;
    const bool splicePossible = m_owed.size() > 1;
    if (splicePossible && RepeatsItsOwnStart(bytes)) return std::nullopt;  // the byte loop holds it back
    m_splicePossible = splicePossible;
    m_answerOurs = front.exchange == m_exchange;
    settleFront(now);
    m_lastAnswered = m_owed.empty();
    return m_answerOurs ? n : 0;
}

void AnswerLedger::refused() {
    if (!counting()) return;
    m_inStep = false;
    m_answer.clear();
    m_watch.clear();
}

void AnswerLedger::suspectSplice() {
    m_inStep = false;
    m_holdUntilPause = true;
    m_doubtSplice = true;
}

void AnswerLedger::lostSight(std::uint64_t now) {
    m_lastArrival = now;
    m_lastAnswered = false;
    if (m_owed.empty() && m_answer.empty()) return;
    m_inStep = false;
    m_answer.clear();
}

bool AnswerLedger::mayGoOut(std::uint64_t now) {
    if (!counting()) return true;
    if (m_answer.empty() || !m_inStep) writeOff(now);
    if (m_owed.empty()) return m_inStep;
    // After a possible splice no try goes out until the line has fallen quiet for good: only a try with no
    // other answer owed proves its answer is one.
    if (allOwedAreOurs() && !m_doubtSplice) return true;
    return m_inStep && m_answer.empty() && m_lastArrival < m_owed.front().sentAt;
}

std::uint64_t AnswerLedger::lastAnswerDue() const {
    return std::max(m_lastSent, m_lastArrival) + m_framing.lateLimitMs;
}

std::uint64_t AnswerLedger::queueDue() const {
    if (m_owed.empty()) return m_lastSent + m_framing.lateLimitMs;
    std::uint64_t due = m_frontFrom;
    for (const Debt& d : m_owed) due = std::max(due, d.sentAt) + m_framing.lateLimitMs;
    return due;
}

void AnswerLedger::reset() {
    m_lastAnswered = false;
    m_owed.clear();
    m_answer.clear();
    m_inStep = true;
    m_holdUntilPause = false;
    m_doubtSplice = false;
    m_frontFrom = 0;
}

void AnswerLedger::writeOff(std::uint64_t now) {
    // Bytes taken now may have come at any time since the line was last found empty: a debt whose limit
    // passed after that may have been paid by them.
    now = std::min(now, m_lastLook);
    const std::uint32_t limit = m_framing.lateLimitMs;
    if (!m_inStep) {
        // Out of step no answer can be told from another: what is owed is settled once the line has been
        // quiet for a limit since the last request and the last byte.
        if (now > lastAnswerDue() + kQueueMarginMs) {
            m_owed.clear();
            m_frontFrom = 0;
        }
        return;
    }
    // In step, a debt whose limit passed without a byte from the line was never heard (or the device is
    // deaf): the device was idle, so the next debt's limit runs from its own sending; or from the last frame
    // that failed its check in its place, which may have been its answer.
    while (!m_owed.empty() && std::max(m_owed.front().sentAt, m_frontFrom) + limit + kQueueMarginMs < now) {
        const std::uint64_t garbledAt = m_owed.front().garbledAt;
        dropFront();
        m_frontFrom = garbledAt;
    }
}

void AnswerLedger::watchForSplice(std::uint8_t byte) {
    if (m_owed.empty()) return;
    const auto& request = m_owed.back().request;
    // Every frame begun since the last pause goes on; any two answers owed may meet at a cut.
    std::erase_if(m_watch, [&](std::vector<std::uint8_t>& frame) {
        frame.push_back(byte);
        const auto verdict = frame.size() > kLongestAnswer ? AnswerFraming::Verdict::Broken
                                                           : m_framing.measure(request, frame);
        if (verdict == AnswerFraming::Verdict::Whole && m_owed.size() > 1 && RepeatsItsOwnStart(frame))
            suspectSplice();
        return verdict != AnswerFraming::Verdict::More;
    });
    const std::array<std::uint8_t, 1> start{byte};
    if (m_framing.measure(request, start) == AnswerFraming::Verdict::More) m_watch.push_back({byte});
}

void AnswerLedger::dropFront() {
    if (m_spare.size() < kSpareBuffers) m_spare.push_back(std::move(m_owed.front().request));
    m_owed.pop_front();
}

void AnswerLedger::settleFront(std::uint64_t now) {
    dropFront();
    m_frontFrom = now;
}

void AnswerLedger::skipUnanswered(std::uint8_t first, std::uint64_t now) {
    if (m_owed.size() < 2) return;  // the front debt is the only one this answer can pay
    const std::array<std::uint8_t, 1> start{first};
    const auto answered = std::find_if(m_owed.begin(), m_owed.end(), [&](const Debt& d) {
        return m_framing.measure(d.request, start) != AnswerFraming::Verdict::Broken;
    });
    // No answer owed begins like this: noise, which the framing finds broken below.
    if (answered == m_owed.end() || answered == m_owed.begin()) return;
    m_owed.erase(m_owed.begin(), answered);
    m_frontFrom = now;
}

bool AnswerLedger::allOwedAreOurs() const {
    return std::all_of(m_owed.begin(), m_owed.end(),
                       [this](const Debt& d) { return d.exchange == m_exchange; });
}

}  // namespace vessari
