// Holds the monitoring worker at the start of its next step, where it waits on the clock first.
//
// The program hands the link over by waiting 200 ms after raising the busy flag, so a step that had
// already begun ends first; on the virtual clock that wait takes no real time. A test that writes or
// asserts what a step also writes (the status line, the link flag) holds the worker first: once it
// is held, no step of it is running, however the machine schedules the two threads.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/virtual_clock.h"
#include "tests/support/hang_guard.h"

namespace vessari::test {

class WorkerHold {
public:
    // Made on the test's own thread, whose waits on the clock are never held.
    explicit WorkerHold(VirtualClock& clock) : m_clock(clock), m_gate(std::make_shared<Gate>()) {
        m_hook = m_clock.addSettleHook([gate = m_gate, testThread = std::this_thread::get_id()] {
            if (std::this_thread::get_id() != testThread) gate->park();
        });
    }
    // Lets the worker go on; the hook may still be running on the worker's thread, so the gate it
    // waits at lives as long as the hook.
    ~WorkerHold() {
        release();
        m_clock.removeSettleHook(m_hook);
    }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

    // Returns once the worker waits at the start of a step. Only while the port is closed and the
    // exchange is off: then the worker holds no lock where it first waits on the clock.
    [[nodiscard]] bool hold() {
        std::unique_lock lock(m_gate->mutex);
        m_gate->holding = true;
        const bool held = m_gate->changed.wait_for(lock, kHangGuard, [this] { return m_gate->parked; });
        if (!held) ADD_FAILURE() << "hang guard: the monitoring worker did not come to its next step";
        return held;
    }
    void release() {
        {
            std::lock_guard lock(m_gate->mutex);
            m_gate->holding = false;
        }
        m_gate->changed.notify_all();
    }

private:
    struct Gate {
        void park() {
            std::unique_lock lock(mutex);
            if (!holding) return;
            parked = true;
            changed.notify_all();
            changed.wait(lock, [this] { return !holding; });
            parked = false;
        }
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool parked = false;
    };

    VirtualClock& m_clock;
    std::shared_ptr<Gate> m_gate;
    int m_hook = 0;
};

}  // namespace vessari::test
