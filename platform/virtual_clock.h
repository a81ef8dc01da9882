// A virtual clock for tests and the in-process simulator: time moves only when asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace vessari {

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::uint64_t start = 1000) : m_now(start) {}

    std::uint64_t now() override { return m_now.load(); }

    // Lets every registered peer settle first (a simulator finishes answering what it has
    // received), then advances time; so "wait, then read once" protocols see the answer.
    void sleep(std::uint32_t ms) override;

    void advance(std::uint64_t ms) { m_now.fetch_add(ms); }

    // Time on the line of `bytes` bytes at `baud` (10 bits a byte), added by the serial port.
    void addLineTime(std::size_t bytes, std::uint32_t baud);

    // A settle hook is run (outside the clock's lock) at the start of every sleep.
    using SettleHook = std::function<void()>;
    int addSettleHook(SettleHook hook);
    void removeSettleHook(int id);

private:
    std::atomic<std::uint64_t> m_now;
    std::atomic<std::uint64_t> m_lineMicros{0};
    std::mutex m_mutex;
    std::vector<std::pair<int, SettleHook>> m_hooks;
    int m_nextHookId = 1;
};

}  // namespace vessari
