// Scripts of what becomes of a simulated device's answers, request by request, for the tests that play them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/fault_plan.h"

namespace vessari::test {

using Fates = std::vector<sim::AnswerFate>;

inline sim::AnswerFate lateBy(std::uint32_t ms) {
    return {false, ms, std::nullopt, {}};
}

// Answered `ms` after the device gets to the request: once the answer before it is out, so that the answers
// of tries sent meanwhile queue up behind it.
inline sim::AnswerFate queuedBy(std::uint32_t ms) {
    sim::AnswerFate fate = lateBy(ms);
    fate.lateFromTurn = true;
    return fate;
}

// A whole answer whose checksum fails.
inline sim::AnswerFate garbled(std::uint32_t lateMs = 0) {
    sim::AnswerFate fate = lateBy(lateMs);
    fate.garbled = true;
    return fate;
}

// Answered busy: the request is not carried out.
inline sim::AnswerFate answeredBusy() {
    sim::AnswerFate fate;
    fate.busy = true;
    return fate;
}

// Answered as accepted, the request not carried out: a write that does not take.
inline sim::AnswerFate unheeded() {
    sim::AnswerFate fate;
    fate.unheeded = true;
    return fate;
}

inline sim::AnswerFate cutAfter(std::size_t keep) {
    return {false, 0, keep, {}};
}

inline const sim::AnswerFate kLost{true, 0, std::nullopt, {}};

// The request heard and carried out, its answer never sent.
inline const sim::AnswerFate kAnswerLost = cutAfter(0);

// Answered as `fate` says, and the same answer sent again `ms` after it.
inline sim::AnswerFate sentTwice(std::uint32_t ms, sim::AnswerFate fate = {}) {
    fate.againAfterMs = ms;
    return fate;
}

// `n` requests answered in time, then `then`.
inline Fates inTime(std::size_t n, const Fates& then = {}) {
    Fates fates(n);
    fates.insert(fates.end(), then.begin(), then.end());
    return fates;
}

// A fixed mix over `count` requests, from `seed`: an eighth each lost, cut after 1 to `longestCut` bytes,
// answered `earliest` to `latest` ms late, and answered 150 ms late with `noise` behind (late like the others
// without noise); the rest in time.
struct FateMix {
    std::uint32_t seed = 1;
    int count = 40;
    std::size_t longestCut = 3;
    std::uint32_t earliest = 100;
    std::uint32_t latest = 1000;
    std::vector<std::uint8_t> noise;
};

inline Fates mixedFates(const FateMix& mix) {
    Fates fates;
    std::uint32_t x = mix.seed;
    for (int k = 0; k < mix.count; ++k) {
        x = x * 1103515245u + 12345u;
        const std::uint32_t lateness = mix.earliest + (x >> 4) % (mix.latest - mix.earliest + 1);
        switch ((x >> 16) % 8) {
            case 0:
                fates.push_back(kLost);
                break;
            case 1:
                fates.push_back(cutAfter(1 + (x >> 8) % mix.longestCut));
                break;
            case 2:
                fates.push_back(mix.noise.empty() ? lateBy(lateness)
                                                  : sim::AnswerFate{false, 150, std::nullopt, mix.noise});
                break;
            case 3:
                fates.push_back(lateBy(lateness));
                break;
            default:
                fates.push_back({});
                break;
        }
    }
    return fates;
}

}  // namespace vessari::test
