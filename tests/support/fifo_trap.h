// A FIFO for tests of code that must never wait on one: should a reader block, a writer releases it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "tests/support/hang_guard.h"

namespace vessari::test {

class FifoTrap {
public:
    // Makes the FIFO; every `limit` until the trap goes, a writer opens it, so a blocked open returns.
    // The limit is a hang guard: work that takes long on a busy machine is not taken for a blocked open.
    explicit FifoTrap(std::filesystem::path path, std::chrono::milliseconds limit = kHangGuard);
    ~FifoTrap();
    FifoTrap(const FifoTrap&) = delete;
    FifoTrap& operator=(const FifoTrap&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // True when the time limit passed: something waited on the FIFO.
    bool blocked() const;

private:
    void watch(std::chrono::milliseconds limit);

    std::filesystem::path m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
    bool m_blocked = false;
    std::thread m_watchdog;
};

}  // namespace vessari::test
