// What the answer count asks of every framing, checked over the starts of an answer and of bytes like it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "platform/answer_ledger.h"

namespace vessari::test {

// A framing finds a start More only while every shorter start is More too: the answer count takes bytes that
// are Whole while all but their last are More for exactly one whole answer (answer_ledger.h). Checked over
// every start of `answer` followed by a few bytes more, and of it with any one byte changed.
inline ::testing::AssertionResult MoreOnlyAfterMore(const AnswerFraming& framing,
                                                    std::span<const std::uint8_t> request,
                                                    std::span<const std::uint8_t> answer) {
    using Verdict = AnswerFraming::Verdict;
    std::mt19937 rng(static_cast<std::uint32_t>(answer.size()));
    std::vector<std::uint8_t> line(answer.begin(), answer.end());
    for (int i = 0; i < 3; ++i) line.push_back(static_cast<std::uint8_t>(rng()));
    for (std::size_t at = 0; at <= answer.size(); ++at) {
        const std::uint8_t was = line[at];
        const std::uint8_t changes[] = {0x00,
                                        0xFF,
                                        line[0],
                                        static_cast<std::uint8_t>(was ^ 0x01),
                                        static_cast<std::uint8_t>(was ^ 0x80),
                                        static_cast<std::uint8_t>(rng())};
        for (std::uint8_t change : changes) {
            // At the answer's end: the answer itself, with its first byte after it changed.
            line[at] = change;
            std::size_t ended = 0;  // the first start that was not More
            for (std::size_t n = 1; n <= line.size(); ++n) {
                const auto verdict = framing.measure(request, std::span(line).first(n));
                if (verdict != Verdict::More && ended == 0) ended = n;
                if (verdict == Verdict::More && ended != 0)
                    return ::testing::AssertionFailure()
                           << "byte " << at << " set to " << int(change) << ": a start of " << n
                           << " bytes is More, one of " << ended << " was not";
            }
        }
        line[at] = was;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vessari::test
