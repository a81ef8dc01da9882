// Waiting for what another thread or process does, bounded in real time only against a hang.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <string>
#include <thread>

namespace vessari::test {

// Far above what any wait of the tests needs on a busy machine (a few hundred milliseconds at most):
// it only keeps a hung test from running for ever.
constexpr std::chrono::seconds kHangGuard{120};

// Runs the event queue of this thread until `done()` holds. Returns false, with a failure that names
// `what`, when the hang guard runs out first.
template <class Done>
[[nodiscard]] bool waitUntil(Done done, const std::string& what, std::chrono::milliseconds guard = kHangGuard) {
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

}  // namespace vessari::test
