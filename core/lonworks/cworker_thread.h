// A worker thread driven by a named auto-reset event, with start, suspend, resume and stop by request.
#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "platform/auto_reset_event.h"

namespace vessari {

class CWorkerThread {
public:
    enum State : int {
        kIdle = 0,
        kStarting = 1,
        kRunning = 2,
        kSuspendRequested = 3,
        kSuspended = 4,
        kStopRequested = 5,
    };

    // The event is named "%s%d" of `prefix` and the process id.
    explicit CWorkerThread(std::string_view prefix);
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    virtual ~CWorkerThread();

    // Stops a running or suspended thread; true when it reached idle (it is then joined).
    virtual bool Stop();
    // Starts from idle only; true when the thread reached running.
    virtual bool Start();
    // true: from running, asks the thread to park and waits until it has; false: resumes a parked thread.
    bool Suspend(bool suspend);

    int state() const;
    AutoResetEvent& event() { return m_event; }
    const std::string& eventName() const { return m_event.name(); }

protected:
    // Called on the thread: once before it runs, on every signal while running, once as it ends.
    virtual void OnEnter() = 0;
    virtual void OnSignalled() = 0;
    virtual void OnLeave() = 0;

    // True while the thread should go on with its work (no suspend or stop asked).
    bool stillRunning() const { return state() == kRunning; }

    // Ends and joins the thread; a subclass calls it in its destructor, while its hooks still exist.
    void shutdown();

private:
    void threadMain(std::stop_token stop);
    bool parkIfAsked(std::stop_token stop);
    void setState(int state);

    AutoResetEvent m_event;
    mutable std::mutex m_lock;
    std::condition_variable_any m_stateChanged;
    int m_state = kIdle;
    std::jthread m_thread;
};

}  // namespace vessari
