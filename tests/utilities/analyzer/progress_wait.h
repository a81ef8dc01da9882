// Waiting for what Wavrek's worker brings about, measured on the virtual clock rather than in real time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/virtual_clock.h"

namespace vessari::test {

// Every exchange moves the virtual clock by its line time, and every pause of the worker by its length.
// The wait fails when the virtual clock passes `virtualLimitMs` before the condition holds (the worker
// did not do it in the time it had: a fault, on any machine), or when the clock stands still for
// kStallSeconds of real time: a hang guard only, far above the milliseconds one exchange takes even on a
// loaded machine. `pump` runs between two looks (a window's events).
inline constexpr int kStallSeconds = 20;

inline ::testing::AssertionResult waitOnVirtualTime(VirtualClock& clock, const std::function<bool()>& condition,
                                                    std::uint64_t virtualLimitMs = 60'000,
                                                    const std::function<void()>& pump = {}) {
    const std::uint64_t start = clock.now();
    std::uint64_t seen = start;
    auto lastMove = std::chrono::steady_clock::now();
    while (!condition()) {
        const std::uint64_t now = clock.now();
        if (now - start > virtualLimitMs)
            return ::testing::AssertionFailure()
                   << "not done within " << virtualLimitMs << " ms of virtual time";
        if (now != seen) {
            seen = now;
            lastMove = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastMove > std::chrono::seconds(kStallSeconds)) {
            return ::testing::AssertionFailure()
                   << "hang guard: the virtual clock stood still for " << kStallSeconds
                   << " s of real time (one exchange takes milliseconds)";
        }
        if (pump) pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vessari::test
