// Waiting in the tests: for what another thread or process does, bounded in real time only against a hang,
// or for what a worker does in device time, measured on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/virtual_clock.h"

namespace vessari::test {

// Far above what any wait of the tests needs on a busy machine (a few hundred milliseconds at most):
// it only keeps a hung test from running for ever.
constexpr std::chrono::seconds kHangGuard{120};

// Runs the event queue of this thread until `done()` holds. Returns false, with a failure that names
// `what`, when the hang guard runs out first.
template <class Done>
[[nodiscard]] bool waitUntil(Done done, const std::string& what,
                             std::chrono::milliseconds guard = kHangGuard) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "hang guard: " << what << " did not happen within "
                          << std::chrono::duration_cast<std::chrono::seconds>(guard).count()
                          << " s of real time, far more than it needs even on a busy machine";
            return false;
        }
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Every exchange moves the virtual clock by its line time, and every pause of a worker by its length.
// The wait fails when the virtual clock passes `virtualLimitMs` before the condition holds (the worker
// did not do it in the time it had: a fault, on any machine), or when the clock stands still for
// kStallSeconds of real time: a hang guard only, far above the milliseconds one exchange takes even on a
// loaded machine. `pump` runs between two looks (a window's events).
inline constexpr int kStallSeconds = 20;

inline ::testing::AssertionResult waitOnVirtualTime(VirtualClock& clock,
                                                    const std::function<bool()>& condition,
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
