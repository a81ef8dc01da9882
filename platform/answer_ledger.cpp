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
    const std::size_t shortest = std::min<std::size_t>(3, size / 2);
    if (shortest == 0) return false;
    // Cut after `cut` bytes, the next answer begins there: as far as both parts reach, it repeats the start.
    for (std::size_t cut = 1; cut < size; ++cut) {
        const std::size_t n = std::min(cut, size - cut);
        if (n >= shortest && std::equal(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n),
                                        frame.begin() + static_cast<std::ptrdiff_t>(cut)))
            return true;
    }
    return false;
}

void AnswerLedger::setFraming(AnswerFraming framing) {
    m_framing = std::move(framing);
    reset();
}

void AnswerLedger::sent(std::span<const std::uint8_t> request, std::uint64_t now) {
    if (!counting()) return;
    m_owed.push_back({m_exchange, now, std::vector<std::uint8_t>(request.begin(), request.end())});
    m_lastSent = now;
    m_lastAnswered = false;
}

std::size_t AnswerLedger::arrived(std::span<std::uint8_t> bytes, std::uint64_t now) {
    if (bytes.empty()) return 0;
    // The bytes of one answer come together: an answer that stopped this long was cut, and what comes now
    // cannot be told from the rest of it.
    if (m_inStep && !m_answer.empty() && now > m_lastArrival + kAnswerGapMs) {
        m_inStep = false;
        m_answer.clear();
    }
    m_lastArrival = now;
    if (!counting()) return bytes.size();
    std::size_t kept = 0;
    for (const std::uint8_t byte : bytes) {
        bool deliver = true;
        if (!m_inStep) {
            // Nothing can be counted: a reader may have what comes only when nobody else is owed an answer.
            writeOff(now);
            deliver = allOwedAreOurs();
        } else {
            if (m_answer.empty()) {
                writeOff(now);
                skipUnanswered(byte);
            }
            if (!m_owed.empty()) {
                if (m_answer.empty()) m_answerOurs = m_owed.front().exchange == m_exchange;
                deliver = m_answerOurs;
                m_answer.push_back(byte);
                auto verdict = m_answer.size() > kLongestAnswer
                                   ? AnswerFraming::Verdict::Broken
                                   : m_framing.measure(m_owed.front().request, m_answer);
                // Two answers spliced at a cut: neither is whole, and what follows is out of step.
                if (verdict == AnswerFraming::Verdict::Whole && RepeatsItsOwnStart(m_answer))
                    verdict = AnswerFraming::Verdict::Broken;
                if (verdict == AnswerFraming::Verdict::Whole) {
                    m_owed.pop_front();
                    m_answer.clear();
                    m_lastAnswered = m_owed.empty();
                } else if (verdict == AnswerFraming::Verdict::Broken) {
                    m_inStep = false;
                    m_answer.clear();
                    deliver = deliver && allOwedAreOurs();
                }
            }
            // With nothing owed a byte is noise, or an answer later than any waited for: the reader sees it.
        }
        if (deliver) bytes[kept++] = byte;
    }
    return kept;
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
    if (m_answer.empty()) writeOff(now);
    if (m_owed.empty()) return m_inStep;
    if (allOwedAreOurs()) return true;
    return m_inStep && m_answer.empty() && m_lastArrival < m_owed.front().sentAt;
}

std::uint64_t AnswerLedger::lastAnswerDue() const {
    return m_lastSent + m_framing.lateLimitMs;
}

void AnswerLedger::reset() {
    m_lastAnswered = false;
    m_owed.clear();
    m_answer.clear();
    m_inStep = true;
}

void AnswerLedger::writeOff(std::uint64_t now) {
    while (!m_owed.empty() && m_owed.front().sentAt + m_framing.lateLimitMs + kQueueMarginMs < now)
        m_owed.pop_front();
}

void AnswerLedger::skipUnanswered(std::uint8_t first) {
    const std::array<std::uint8_t, 1> start{first};
    const auto answered = std::find_if(m_owed.begin(), m_owed.end(), [&](const Debt& d) {
        return m_framing.measure(d.request, start) != AnswerFraming::Verdict::Broken;
    });
    // No answer owed begins like this: noise, which the framing finds broken below.
    if (answered == m_owed.end()) return;
    m_owed.erase(m_owed.begin(), answered);
}

bool AnswerLedger::allOwedAreOurs() const {
    return std::all_of(m_owed.begin(), m_owed.end(),
                       [this](const Debt& d) { return d.exchange == m_exchange; });
}

}  // namespace vessari
