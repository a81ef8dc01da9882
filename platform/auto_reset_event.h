// A named auto-reset event: one waiter is released per signal, and the signal is consumed by that wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace vessari {

class AutoResetEvent {
public:
    explicit AutoResetEvent(std::string name = {}) : m_name(std::move(name)) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    // The name is only a label here: nothing outside the process can open the event by it.
    const std::string& name() const { return m_name; }

    void set();
    // True when the event was signalled within `timeout`; the signal is then consumed.
    bool waitFor(std::chrono::milliseconds timeout);

private:
    const std::string m_name;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
};

}  // namespace vessari
