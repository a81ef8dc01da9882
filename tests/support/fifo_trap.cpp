// A FIFO with a watchdog that releases a blocked reader.
#include "tests/support/fifo_trap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace vessari::test {

FifoTrap::FifoTrap(std::filesystem::path path, std::chrono::milliseconds limit) : m_path(std::move(path)) {
    if (::mkfifo(m_path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    m_watchdog = std::thread([this, limit] { watch(limit); });
}

FifoTrap::~FifoTrap() {
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_released.notify_all();
    m_watchdog.join();
}

bool FifoTrap::blocked() const {
    std::lock_guard lock(m_mutex);
    return m_blocked;
}

void FifoTrap::watch(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    while (!m_released.wait_for(lock, limit, [this] { return m_done; })) {
        m_blocked = true;
        lock.unlock();
        // A writer that opens and closes lets a blocked open for reading return and see the end of the file.
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        lock.lock();
    }
}

}  // namespace vessari::test
