// Random scripts of answer fates for the property tests of the links: a far end that answers its requests
// in order, each answer at once or late by up to the link's bound (from the request, or from when the device
// gets to it, so that answers queue), some whole with a wrong checksum, some cut short at any byte, some
// requests never heard, and on an expander's line noise after an answer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sim/fault_plan.h"

namespace vessari::test {

struct FateOdds {
    // The latest an answer comes after its request: the bound the link promises to hold up to.
    std::uint32_t lateLimitMs = 1000;
    // Lateness at the link's own time-outs and waits, drawn more often than its share; and lateness of a
    // few of its tries, where an answer meets the next requests.
    std::vector<std::uint32_t> marks;
    std::uint32_t nearMs = 300;
    // Cuts fall anywhere in an answer this long, and often at these bytes: within a short answer, in the
    // middle of a long one (its halves XOR alike), before its last byte.
    std::size_t longestAnswer = 68;
    std::vector<std::size_t> cutMarks;
    // Noise after a whole answer. Its bytes are never 0xAD or 0x5E, the first byte of an expander's or a
    // keypad's answer: noise that forms a whole answer is a device answering twice, which no rule of order
    // survives (see `againPercent`). Nor does it follow a cut answer: cut bytes and noise behind them are an
    // answer garbled, whose bytes the far end can make pass any checksum.
    bool noise = false;
    // Out of 100 answers that are not lost: how many the device sends a second time, `againEarliest` to
    // `againLatest` ms after the first. Only a link that proves its data by other reads holds up to these.
    std::uint32_t againPercent = 0;
    std::uint32_t againEarliest = 100;
    std::uint32_t againLatest = 300;
    // Out of 100 requests: how many are answered as asked, and how many never reach the device.
    std::uint32_t cleanPercent = 45;
    std::uint32_t lostPercent = 8;
    // Out of 100 late answers, how many are late from when the device gets to their request (queued behind
    // the answers before them); out of 100 answers not cut, how many come whole with a wrong checksum.
    std::uint32_t queuedPercent = 30;
    std::uint32_t garbledPercent = 10;
    // Out of 100 answers neither lost nor cut: how many come 1 to 60 ms behind line noise that frames as a
    // whole answer whose check byte fails (`noiseHeader`, a count up to `noiseLongest`, the status and data
    // bytes it counts, a wrong check byte), within the bound all the same. Drawn only where the odds ask for
    // it, so that other scripts stay as they were.
    std::uint32_t noiseBeforePercent = 0;
    std::uint8_t noiseHeader = 0xAD;
    std::uint8_t noiseLongest = 0x40;
};

inline std::uint32_t randomBelow(std::mt19937& rng, std::uint32_t n) {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng);
}

// Some answers are sent twice; drawn only where the odds ask for it, so that other scripts stay as they were.
inline sim::AnswerFate comesAgain(std::mt19937& rng, const FateOdds& odds, sim::AnswerFate fate) {
    if (odds.againPercent > 0 && randomBelow(rng, 100) < odds.againPercent)
        fate.againAfterMs = odds.againEarliest + randomBelow(rng, odds.againLatest - odds.againEarliest + 1);
    return fate;
}

inline sim::AnswerFate randomFate(std::mt19937& rng, const FateOdds& odds) {
    sim::AnswerFate fate;
    const std::uint32_t roll = randomBelow(rng, 100);
    if (roll < odds.cleanPercent) return comesAgain(rng, odds, fate);
    if (roll < odds.cleanPercent + odds.lostPercent) {
        fate.lost = true;
        return fate;
    }
    const bool late = randomBelow(rng, 100) < 80;
    const bool cut = randomBelow(rng, 100) < 25;
    const bool noisy = odds.noise && !cut && (randomBelow(rng, 100) < 25 || !late);
    if (late || (!cut && !noisy)) {
        const std::uint32_t kind = randomBelow(rng, 100);
        if (!odds.marks.empty() && kind < 35)
            fate.lateMs = odds.marks[randomBelow(rng, static_cast<std::uint32_t>(odds.marks.size()))];
        else if (kind < 70)
            fate.lateMs = 1 + randomBelow(rng, odds.nearMs);
        else
            fate.lateMs = 1 + randomBelow(rng, odds.lateLimitMs);
    }
    fate.lateFromTurn = fate.lateMs > 0 && randomBelow(rng, 100) < odds.queuedPercent;
    fate.garbled = !cut && randomBelow(rng, 100) < odds.garbledPercent;
    if (cut) {
        if (!odds.cutMarks.empty() && randomBelow(rng, 2) == 0)
            fate.cutAfter = odds.cutMarks[randomBelow(rng, static_cast<std::uint32_t>(odds.cutMarks.size()))];
        else
            fate.cutAfter = randomBelow(rng, static_cast<std::uint32_t>(odds.longestAnswer));
    }
    if (noisy) {
        for (std::uint32_t n = 1 + randomBelow(rng, 3); n > 0; --n) {
            std::uint8_t byte = 0;
            do {
                byte = static_cast<std::uint8_t>(randomBelow(rng, 256));
            } while (byte == 0xAD || byte == 0x5E);
            fate.noise.push_back(byte);
        }
    }
    if (!cut && odds.noiseBeforePercent > 0 && randomBelow(rng, 100) < odds.noiseBeforePercent) {
        const auto n = static_cast<std::uint8_t>(randomBelow(rng, odds.noiseLongest + 1u));
        fate.noiseBefore = {odds.noiseHeader, n};
        std::uint8_t check = odds.noiseHeader ^ n;
        for (int i = 0; i <= n; ++i) {
            fate.noiseBefore.push_back(static_cast<std::uint8_t>(randomBelow(rng, 256)));
            check ^= fate.noiseBefore.back();
        }
        fate.noiseBefore.push_back(static_cast<std::uint8_t>(check ^ (1 + randomBelow(rng, 255))));
        fate.noiseLeadMs = 1 + randomBelow(rng, 60);
        fate.lateMs = std::min(fate.lateMs, odds.lateLimitMs - fate.noiseLeadMs);
    }
    return comesAgain(rng, odds, fate);
}

inline std::deque<sim::AnswerFate> randomScript(std::mt19937& rng, const FateOdds& odds, std::size_t count) {
    std::deque<sim::AnswerFate> script;
    for (std::size_t i = 0; i < count; ++i) script.push_back(randomFate(rng, odds));
    return script;
}

// The tries of one request to a device that takes its requests in turn, none answered whole while the tries
// go on: each try's request or answer lost, or its answer garbled (its check byte wrong, or one byte
// flipped), or whole but only after the tries are over. The first try's answer is garbled.
struct UnansweredTries {
    int tries = 10;
    std::uint32_t tryMs = 0;       // how far apart the tries go out at the least; 0: as the answers end them
    std::uint32_t overMs = 1150;   // the tries are over by then: an answer whole before is garbled instead
    std::size_t answerBytes = 68;  // a byte flipped is one after the status
    std::uint32_t garbledFrom = 100, garbledTo = 400;  // the device's time over a request answered garbled
    std::uint32_t wholeFrom = 200, wholeTo = 1000;     // and over one answered whole
};
struct TriesScript {
    std::vector<sim::AnswerFate> fates;
    int garbled = 0;
    int wholeAfter = 0;
};

inline TriesScript unansweredTries(std::mt19937& rng, const UnansweredTries& shape) {
    TriesScript out;
    std::uint64_t free = 0;  // when the device is done with the answers before
    for (int t = 0; t < shape.tries; ++t) {
        const std::uint32_t roll = t == 0 ? 50 : randomBelow(rng, 100);
        if (roll < 25) {
            out.fates.push_back({true, 0, std::nullopt, {}});
            continue;
        }
        sim::AnswerFate fate;
        if (roll < 40) {
            fate.cutAfter = 0;  // heard and carried out, its answer never sent
        } else {
            fate.lateMs = roll < 70
                              ? shape.garbledFrom + randomBelow(rng, shape.garbledTo - shape.garbledFrom + 1)
                              : shape.wholeFrom + randomBelow(rng, shape.wholeTo - shape.wholeFrom + 1);
        }
        fate.lateFromTurn = true;
        free = std::max<std::uint64_t>(free, static_cast<std::uint64_t>(t) * shape.tryMs) + fate.lateMs;
        if (roll >= 40 && (roll < 70 || free < shape.overMs)) {
            if (randomBelow(rng, 2) == 0) {
                fate.garbled = true;
            } else {
                fate.garbleAt = 3 + randomBelow(rng, static_cast<std::uint32_t>(shape.answerBytes - 3));
                fate.garbleMask = static_cast<std::uint8_t>(1 + randomBelow(rng, 255));
            }
            ++out.garbled;
        } else if (roll >= 40) {
            ++out.wholeAfter;
        }
        out.fates.push_back(fate);
    }
    return out;
}

// Noise that frames as a whole answer whose check byte fails: `start` (an answer's first bytes), `dataBytes`
// bytes more, and a last byte that breaks their XOR.
inline std::vector<std::uint8_t> framedNoise(std::mt19937& rng, std::vector<std::uint8_t> start,
                                             std::size_t dataBytes) {
    for (std::size_t i = 0; i < dataBytes; ++i)
        start.push_back(static_cast<std::uint8_t>(randomBelow(rng, 256)));
    std::uint8_t x = 0;
    for (const auto b : start) x ^= b;
    start.push_back(static_cast<std::uint8_t>(x ^ (1 + randomBelow(rng, 255))));
    return start;
}

// A script as a failure message shows it: one fate a request, "-" for an answer given as asked.
inline std::string describeScript(const std::deque<sim::AnswerFate>& script) {
    std::ostringstream out;
    for (const auto& fate : script) {
        out << (&fate == &script.front() ? "" : " ");
        if (fate.lost) {
            out << "lost";
            continue;
        }
        std::string parts;
        const auto add = [&parts](const char* part, const std::string& count) {
            if (!parts.empty()) parts += '+';
            parts += part;
            parts += count;
        };
        if (fate.lateMs > 0) add(fate.lateFromTurn ? "queued" : "late", std::to_string(fate.lateMs));
        if (fate.garbled) add("garbled", "");
        if (fate.busy) add("busy", "");
        if (fate.unheeded) add("unheeded", "");
        if (fate.cutAfter) add("cut", std::to_string(*fate.cutAfter));
        if (!fate.noise.empty()) add("noise", std::to_string(fate.noise.size()));
        if (!fate.noiseBefore.empty()) add("noisefirst", std::to_string(fate.noiseBefore.size()));
        if (fate.againAfterMs) add("again", std::to_string(*fate.againAfterMs));
        out << (parts.empty() ? "-" : parts);
    }
    return out.str();
}

// The failures the running test has reported so far: a random case that adds some is a failing case.
inline int failuresSoFar() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// Runs the cases of seeds 1 to `cases`, each through `runCase(seed)`; returns the seeds of those that failed.
template <class RunCase>
std::vector<unsigned> failingSeeds(unsigned cases, RunCase&& runCase) {
    std::vector<unsigned> failed;
    for (unsigned seed = 1; seed <= cases; ++seed) {
        const int before = failuresSoFar();
        runCase(seed);
        if (failuresSoFar() != before) failed.push_back(seed);
    }
    return failed;
}

// Runs the steps of one case, `step(i)` for i from 0, until `steps` have run or one has failed.
template <class RunStep>
void runSteps(int steps, RunStep&& step) {
    const int before = failuresSoFar();
    for (int i = 0; i < steps && failuresSoFar() == before; ++i) {
        SCOPED_TRACE(::testing::Message() << "step " << i);
        step(i);
    }
}

// What a link's reads and writes came to over the cases: the property holds only if most of them got
// through, not because everything failed.
struct LinkTally {
    int reads = 0;
    int readsTaken = 0;
    int writes = 0;
    int writesConfirmed = 0;

    void expectMostGotThrough() const {
        EXPECT_GT(readsTaken, reads / 2);
        EXPECT_GT(writesConfirmed, writes / 2);
        ::testing::Test::RecordProperty("reads", reads);
        ::testing::Test::RecordProperty("readsTaken", readsTaken);
        ::testing::Test::RecordProperty("writes", writes);
        ::testing::Test::RecordProperty("writesConfirmed", writesConfirmed);
    }
};

}  // namespace vessari::test
