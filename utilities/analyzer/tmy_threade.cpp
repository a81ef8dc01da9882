// The polling worker's loop: open, log in, cycle over the channels, and give the expander its channel back.
#include "utilities/analyzer/tmy_threade.h"

#include "utilities/analyzer/analyzer_strings.h"

namespace vessari {

// The worker starts running here; m_finished is set only once Execute has returned.
TMyThreade::TMyThreade(AnalyzerRadio& radio, AnalyzerControls& controls, Clock& clock)
    : m_radio(radio), m_controls(controls), m_clock(clock) {
    m_thread = std::jthread([this](std::stop_token stop) {
        Execute(stop);
        m_finished = true;
    });
}

TMyThreade::~TMyThreade() {
    join();
}

// The notify under the mutex wakes a worker parked in waitWhilePaused; the joinable check makes a
// second call, such as the destructor's after an explicit join, do nothing.
void TMyThreade::join() {
    m_thread.request_stop();
    {
        std::lock_guard lock(m_mutex);
        m_resumed.notify_all();
    }
    if (m_thread.joinable()) m_thread.join();
}

void TMyThreade::pause() {
    std::lock_guard lock(m_mutex);
    m_paused = true;
}

void TMyThreade::resume() {
    std::lock_guard lock(m_mutex);
    m_paused = false;
    m_resumed.notify_all();
}

bool TMyThreade::paused() const {
    std::lock_guard lock(m_mutex);
    return m_paused;
}

bool TMyThreade::held() const {
    std::lock_guard lock(m_mutex);
    return m_held;
}

// m_held tells the window whether the worker is parked. The wait ends on resume or on a stop
// request, and the result is false once a stop has been requested.
bool TMyThreade::waitWhilePaused(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    if (!m_paused) {  // the way of every sample: no wait to set up
        m_held = false;
        return !stop.stop_requested();
    }
    m_held = true;
    m_resumed.wait(lock, stop, [this] { return !m_paused; });
    m_held = false;
    return !stop.stop_requested();
}

// The status is cleared before the expander's home channel is given back.
void TMyThreade::endRun() {
    m_radio.clearStatus();
    m_radio.RestoreChannel();
}

// Each pass opens the port, closes it when polling is off, or logs in and runs one cycle. A false
// from runCycle means the run was already ended on that path, so only a stop seen by
// waitWhilePaused falls through to endRun.
void TMyThreade::Execute(std::stop_token stop) {
    m_radio.setStopToken(stop);
    m_radio.forgetCurrentChannel();
    while (waitWhilePaused(stop)) {
        if (!m_radio.portOpen()) {
            m_radio.clearStatus();
            m_clock.sleep(1);
            const std::string name = m_controls.portName();
            if (m_controls.polling && !name.empty() && !m_radio.OpenRadioPort(name)) {
                // No further attempt until the user picks a port; the port is forgotten before the window
                // hears of it, so whoever is told finds it gone.
                m_controls.setPortName({});
                m_radio.clearPortSelection();
            }
            continue;
        }
        if (!m_controls.polling) {
            m_radio.RestoreChannel();
            m_radio.closePort();
            continue;
        }
        // A failed login is simply tried again on the next pass.
        if (!m_radio.ExpanderLogin()) continue;
        if (!runCycle(stop)) return;
    }
    endRun();
}

// noneSelected stays true until one channel is taken, so a cycle in which no channel could be
// selected ends by showing kNoChannels.
bool TMyThreade::runCycle(std::stop_token stop) {
    bool noneSelected = true;
    for (int n = 1; n <= kAnalyzerChannels; ++n) {
        if (!waitWhilePaused(stop)) {
            endRun();
            return false;
        }
        if (!m_radio.SelectChannel(n)) {
            if (!noneSelected) m_radio.hideStatus();
            if (stop.stop_requested()) {
                m_radio.RestoreChannel();
                return false;
            }
            continue;
        }
        noneSelected = false;
        if (samplePeriod(n, stop) == Period::End) return false;
    }
    if (!m_controls.polling) {
        m_radio.RestoreChannel();
        m_radio.closePort();
    }
    m_clock.sleep(1);
    if (noneSelected) m_radio.showStatus(wavrek_text::kNoChannels);
    return true;
}

// Samples channel n for the period set in seconds, checked against the clock in thousandths (5
// seconds keeps reading while now - start is at most 5000). The period ends early if the channel
// is switched off, polling stops, kFailuresInARow reads fail in a row, or a needed login fails.
TMyThreade::Period TMyThreade::samplePeriod(int n, std::stop_token stop) {
    int failures = 0;
    m_clock.sleep(1);
    m_radio.startPeriod();
    const std::uint64_t start = m_clock.now();
    do {
        if (!waitWhilePaused(stop)) break;
        // Any successful read resets the run of failures to 0.
        failures = m_radio.ReadRSSI(n) ? 0 : failures + 1;
        if (m_radio.reloginPending()) {
            if (!m_radio.ExpanderLogin()) return Period::Next;
            m_radio.clearRelogin();
            m_radio.hideStatus();
        }
        if (!m_controls.channel(n) || !m_controls.polling || failures >= kFailuresInARow) return Period::Next;
        // No yield of its own: every exchange gives the processor away while it waits for the answer.
        if (stop.stop_requested()) break;
    } while (m_clock.now() - start <= static_cast<std::uint64_t>(m_controls.seconds.load()) * 1000u);
    // Only a stop request leaves the loop this way; it ends the run and the whole worker.
    if (!stop.stop_requested()) return Period::Next;
    endRun();
    return Period::End;
}

}  // namespace vessari
