// Auto-reset event over a condition variable.
#include "platform/auto_reset_event.h"

namespace vessari {

void AutoResetEvent::set() {
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    // A set() made before anyone waits stays in the flag, and the wait's predicate finds it.
    m_changed.notify_one();
}

bool AutoResetEvent::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, timeout, [this] { return m_signalled; })) return false;
    // The flag is cleared under the lock, so when several waiters wake only one of them consumes
    // each signal.
    m_signalled = false;
    return true;
}

}  // namespace vessari
