// Worker thread states and hand-overs, with condition variables in place of polling.
#include "core/lonworks/cworker_thread.h"

#include <chrono>
#include <system_error>

#include "platform/process_id.h"

namespace vessari {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kEventWait{250};
// A stop re-signals the event at this pace, this many times, before giving up.
constexpr milliseconds kStopPace{50};
constexpr int kStopSignals = 99;
// A suspend re-signals the event at this pace, this many times, before giving up.
constexpr milliseconds kSuspendPace{5};
constexpr int kSuspendSignals = 149;

std::string eventNameFor(std::string_view prefix) {
    return std::string(prefix) + std::to_string(currentProcessId());
}

}  // namespace

CWorkerThread::CWorkerThread(std::string_view prefix) : m_event(eventNameFor(prefix)) {}

CWorkerThread::~CWorkerThread() {
    shutdown();
}

int CWorkerThread::state() const {
    std::lock_guard lock(m_lock);
    return m_state;
}

void CWorkerThread::setState(int state) {
    {
        std::lock_guard lock(m_lock);
        m_state = state;
    }
    m_stateChanged.notify_all();
}

bool CWorkerThread::Start() {
    {
        std::lock_guard lock(m_lock);
        if (m_state != kIdle) return false;
        m_state = kStarting;
    }
    // A thread that ended on its own is still to be joined before the next one takes its place.
    if (m_thread.joinable()) m_thread.join();
    try {
        m_thread = std::jthread([this](std::stop_token stop) { threadMain(stop); });
    } catch (const std::system_error&) {
        setState(kIdle);
        return false;
    }
    std::unique_lock lock(m_lock);
    m_stateChanged.wait(lock, [this] { return m_state != kStarting; });
    return m_state == kRunning;
}

bool CWorkerThread::Stop() {
    std::unique_lock lock(m_lock);
    if (m_state == kIdle) {
        lock.unlock();
        if (m_thread.joinable()) m_thread.join();
        return true;
    }
    // A parked thread is woken by the state change itself; a thread still asked to park never answered,
    // so it is stopped all the same rather than left running.
    if (m_state != kRunning && m_state != kSuspendRequested && m_state != kSuspended) return false;
    m_state = kStopRequested;
    m_stateChanged.notify_all();
    for (int i = 0; i < kStopSignals && m_state != kIdle; ++i) {
        m_event.set();
        m_stateChanged.wait_for(lock, kStopPace, [this] { return m_state == kIdle; });
    }
    if (m_state != kIdle) return false;
    lock.unlock();
    if (m_thread.joinable()) m_thread.join();
    return true;
}

bool CWorkerThread::Suspend(bool suspend) {
    std::unique_lock lock(m_lock);
    if (!suspend) {
        if (m_state != kSuspended) return false;
        m_state = kRunning;
        m_stateChanged.notify_all();
        return true;
    }
    if (m_state != kRunning && m_state != kSuspendRequested) return m_state == kSuspended;
    m_state = kSuspendRequested;
    for (int i = 0; i < kSuspendSignals && m_state != kSuspended; ++i) {
        m_event.set();
        m_stateChanged.wait_for(lock, kSuspendPace, [this] { return m_state == kSuspended; });
    }
    return m_state == kSuspended;
}

void CWorkerThread::shutdown() {
    if (!m_thread.joinable()) return;
    if (Stop()) return;
    // Stop gave up after its bounded wait; the stop request ends the loop and the join waits for it.
    m_thread.request_stop();
    m_event.set();
    m_stateChanged.notify_all();
    m_thread.join();
}

// Parks the thread while suspended; false when it is to end.
bool CWorkerThread::parkIfAsked(std::stop_token stop) {
    std::unique_lock lock(m_lock);
    if (m_state == kSuspendRequested) {
        m_state = kSuspended;
        m_stateChanged.notify_all();
        m_stateChanged.wait(lock, stop, [this] { return m_state != kSuspended; });
    }
    return m_state != kStopRequested && !stop.stop_requested();
}

void CWorkerThread::threadMain(std::stop_token stop) {
    OnEnter();
    {
        std::lock_guard lock(m_lock);
        // A stop asked while the thread was entering is kept.
        if (m_state == kStarting) m_state = kRunning;
    }
    m_stateChanged.notify_all();
    while (parkIfAsked(stop)) {
        const bool signalled = m_event.waitFor(kEventWait);
        if (signalled && stillRunning() && !stop.stop_requested()) OnSignalled();
    }
    OnLeave();
    setState(kIdle);
}

}  // namespace vessari
