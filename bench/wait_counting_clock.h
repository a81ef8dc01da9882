// The benchmarks' clock: real time, with the waits of the measured thread summed, so a run's wall time can be
// set against the line time plus the operation's own waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/clock.h"

namespace vessari::bench {

class WaitCountingClock final : public Clock {
public:
    // The thread that builds the clock is the measured one; other threads' sleeps are not its waits.
    std::uint64_t now() override { return m_real.now(); }
    void sleep(std::uint32_t ms) override {
        if (std::this_thread::get_id() == m_measured) m_slept += ms;
        m_real.sleep(ms);
    }
    std::uint64_t slept() const { return m_slept; }

private:
    SystemClock m_real;
    std::thread::id m_measured = std::this_thread::get_id();
    std::atomic<std::uint64_t> m_slept{0};
};

}  // namespace vessari::bench
