// Counting the answers a device owes.
#include "platform/answer_ledger.h"

#include <algorithm>

namespace vessari {
namespace {

// Longer than any answer of our devices: an answer that has not ended by then is not one.
constexpr std::size_t kLongestAnswer = 1024;

}  // namespace

void AnswerLedger::setFraming(AnswerFraming framing) {
    m_framing = std::move(framing);
    reset();
}

void AnswerLedger::sent(std::span<const std::uint8_t> request, std::uint64_t now) {
    if (!counting()) return;
    if (!std::ranges::equal(request, m_request)) m_request.assign(request.begin(), request.end());
    ++m_owed;
    m_lastSent = now;
}

void AnswerLedger::arrived(std::span<const std::uint8_t> bytes) {
    if (!counting()) return;
    for (const std::uint8_t byte : bytes) {
        // Out of step nothing can be counted; with nothing owed a byte is noise, or an answer later than any
        // that was waited for.
        if (!m_inStep || m_owed == 0) return;
        m_answer.push_back(byte);
        const auto verdict = m_answer.size() > kLongestAnswer ? AnswerFraming::Verdict::Broken
                                                              : m_framing.measure(m_request, m_answer);
        if (verdict == AnswerFraming::Verdict::More) continue;
        m_answer.clear();
        if (verdict == AnswerFraming::Verdict::Whole) {
            --m_owed;
        } else {
            m_inStep = false;
        }
    }
}

void AnswerLedger::lostSight() {
    if (settled()) return;
    m_inStep = false;
    m_answer.clear();
}

bool AnswerLedger::mayGoOut(std::span<const std::uint8_t> request) const {
    if (!counting() || settled()) return true;
    return std::ranges::equal(request, m_request);
}

void AnswerLedger::reset() {
    m_request.clear();
    m_answer.clear();
    m_owed = 0;
    m_inStep = true;
}

}  // namespace vessari
