// Whatever a far end that answers in order does with its answers (late by up to a second, cut at any byte,
// followed by noise, or its request never heard), Talvoro's link never takes one for another request's:
// a read reported as a success holds its own block's bytes, a write reported as confirmed is in the
// device's memory. End to end through a pty against the simulated expander, on the virtual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/link/link_protocol.h"
#include "tests/sim/answer_fates.h"
#include "tests/sim/random_fates.h"
#include "tests/sim/talvoro_far_end.h"

namespace vessari::test {
namespace {

// One far end a case, its blocks' contents drawn from the case's own random numbers.
TalvoroFarEnd farEnd(std::mt19937& rng, TalvoroFarEnd::Device device = TalvoroFarEnd::Device::Expander) {
    return TalvoroFarEnd(
        [&rng](int, std::size_t) { return static_cast<std::uint8_t>(randomBelow(rng, 256)); }, device);
}

// Runs one step and reports what of it breaks the link's rule.
void run(TalvoroFarEnd& end, const FarEndStep& step, LinkTally& tally) {
    SCOPED_TRACE(testing::Message() << nameOf(step.operation) << " of block " << step.block);
    const FarEndOutcome outcome = end.run(step);
    ++(outcome.write ? tally.writes : tally.reads);
    if (outcome.done) ++(outcome.write ? tally.writesConfirmed : tally.readsTaken);
    for (const auto& fault : outcome.faults) ADD_FAILURE() << fault;
}

// Lateness at the header's read time-out (3 x 1 + 80 ms), the next try (+ 20 ms), a few tries on, and at
// the bound itself.
FateOdds expanderOdds() {
    FateOdds odds;
    odds.lateLimitMs = kExpanderLateLimitMs;
    odds.marks = {82, 83, 84, 100, 103, 104, 120, 166, 200, 295, 500, 999, 1000};
    odds.cutMarks = {1, 2, 3, 34, 67};
    odds.noise = true;
    odds.noiseBeforePercent = 10;
    return odds;
}

void expectNoAnswerTakenForAnothers(TalvoroFarEnd::Device device) {
    constexpr unsigned kCases = 150;
    constexpr int kSteps = 8;
    const FateOdds odds = expanderOdds();
    LinkTally tally;
    const auto failed = failingSeeds(kCases, [&](unsigned seed) {
        std::mt19937 rng(seed);
        const auto script = randomScript(rng, odds, 3 * kSteps);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", script " << describeScript(script));
        TalvoroFarEnd end = farEnd(rng, device);
        ASSERT_TRUE(end.open());
        end.setUp(script);
        runSteps(kSteps, [&](int) {
            run(end,
                {static_cast<FarEndOperation>(randomBelow(rng, kFarEndOperations)),
                 randomBelow(rng, kFarEndBlockCount)},
                tally);
        });
    });
    EXPECT_EQ(failed, std::vector<unsigned>{}) << "cases with another request's answer taken";
    tally.expectMostGotThrough();
}

TEST(TalvoroLinkLateAnswers, AreNeverTakenForAnotherRequestsAnswer) {
    expectNoAnswerTakenForAnothers(TalvoroFarEnd::Device::Expander);
}

// A keypad on the line answers in the expander's frames under its own header: the same rule holds.
TEST(TalvoroLinkLateAnswers, AreNeverTakenForAnotherRequestsAnswerFromAKeypad) {
    expectNoAnswerTakenForAnothers(TalvoroFarEnd::Device::Keypad);
}

// A device that fails every answer to a step's requests in one way reaches the step's failure within a
// bound of the time a silent device takes: garbled answers (whole, with a wrong checksum) within half as long
// again, answers cut anywhere within twice as long; for every operation and block, on the virtual clock.
TEST(TalvoroLinkLateAnswers, FailuresComeWithinTheirBoundOfASilentDevicesTime) {
    const struct {
        const char* what;
        sim::AnswerFate fate;
        double bound;
    } kinds[] = {
        {"garbled", garbled(), 1.5},
        {"garbled and late", garbled(200), 1.5},
        {"cut after 1 byte", cutAfter(1), 2.0},
        {"cut after its status", cutAfter(3), 2.0},
        {"cut in its middle", cutAfter(34), 2.0},
        {"cut before its last byte", cutAfter(67), 2.0},
    };
    // Nothing when the fate leaves the answer whole (a cut past the end of a write's short answer).
    const auto failureTime = [](const FarEndStep& step,
                                const sim::AnswerFate& fate) -> std::optional<std::uint64_t> {
        std::mt19937 rng(5);
        TalvoroFarEnd end = farEnd(rng);
        EXPECT_TRUE(end.open());
        end.setUp(std::deque<sim::AnswerFate>(kExchangeTries, fate));
        const std::uint64_t start = end.now();
        const FarEndOutcome outcome = end.run(step);
        for (const auto& fault : outcome.faults) ADD_FAILURE() << fault;
        if (outcome.done) return std::nullopt;
        return end.now() - start;
    };
    for (std::uint8_t operation = 0; operation < kFarEndOperations; ++operation) {
        for (std::size_t block = 0; block < kFarEndBlockCount; ++block) {
            const FarEndStep step{static_cast<FarEndOperation>(operation), block};
            SCOPED_TRACE(testing::Message() << nameOf(step.operation) << " of block " << block);
            const auto silent = failureTime(step, kLost);
            ASSERT_TRUE(silent);
            for (const auto& kind : kinds) {
                SCOPED_TRACE(kind.what);
                if (const auto t = failureTime(step, kind.fate)) {
                    EXPECT_LE(static_cast<double>(*t), kind.bound * static_cast<double>(*silent));
                }
            }
        }
    }
}

// The shortest cases that took another request's answer when a failed try was followed by a fixed quiet
// spell, each as the script of the far end.
TEST(TalvoroLinkLateAnswers, TheShortestCasesTakeOnlyTheirOwnAnswers) {
    const struct {
        const char* what;
        std::deque<sim::AnswerFate> script;
        std::vector<FarEndStep> steps;
    } cases[] = {
        {"block A's first try 120 ms late, its retry 200 ms late, block B 60 ms late",
         {lateBy(120), lateBy(200), lateBy(60)},
         {{FarEndOperation::ExchangeRead, 2}, {FarEndOperation::ExchangeRead, 3}}},
        {"the same with RAM blocks",
         {lateBy(120), lateBy(200), lateBy(60)},
         {{FarEndOperation::ExchangeRead, 0}, {FarEndOperation::ExchangeRead, 1}}},
        {"write A's first try 120 ms late, its retry 200 ms late, write B's first two tries never heard",
         {lateBy(120), lateBy(200), kLost, kLost},
         {{FarEndOperation::ExchangeWrite, 2}, {FarEndOperation::ExchangeWrite, 3}}},
        {"a monitoring read 120 ms late, the next one at once",
         {lateBy(120), {}},
         {{FarEndOperation::TransactRead, 0}, {FarEndOperation::TransactRead, 1}}},
        {"a monitoring read 120 ms late, the next one never heard, the one after at once",
         {lateBy(120), kLost, {}},
         {{FarEndOperation::TransactRead, 0},
          {FarEndOperation::TransactRead, 1},
          {FarEndOperation::TransactRead, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 rng(7);
        TalvoroFarEnd end = farEnd(rng);
        ASSERT_TRUE(end.open());
        end.setUp(c.script);
        LinkTally tally;
        for (const auto& step : c.steps) run(end, step, tally);
    }
}

// An answer cut in its middle and followed at once by the whole answer to a retry of the same request: the
// halves XOR to the same value, so the frame check holds for the first 68 bytes. Neither try's bytes alone
// are a whole answer; taking them is taking another answer's bytes.
TEST(TalvoroLinkLateAnswers, AnAnswerCutInItsMiddleAndFollowedByItsRetrysIsNeverTaken) {
    const struct {
        const char* what;
        std::deque<sim::AnswerFate> script;
        FarEndStep step;
    } cases[] = {
        {"a block read's first try 120 ms late and cut after 34 bytes, the retry at once",
         {sim::AnswerFate{false, 120, 34, {}}, {}},
         {FarEndOperation::ExchangeRead, 2}},
        {"the same for a RAM block",
         {sim::AnswerFate{false, 120, 34, {}}, {}},
         {FarEndOperation::ExchangeRead, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 rng(11);
        TalvoroFarEnd end = farEnd(rng);
        ASSERT_TRUE(end.open());
        end.setUp(c.script);
        LinkTally tally;
        run(end, c.step, tally);
    }
}

}  // namespace
}  // namespace vessari::test
