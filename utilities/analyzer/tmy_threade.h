// Wavrek's polling worker: logs in, switches the expander from channel to channel and samples its RSSI
// register for the chosen seconds on each ticked channel, cycle after cycle.
#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "utilities/analyzer/analyzer_radio.h"

namespace vessari {

class TMyThreade {
public:
    static constexpr int kFailuresInARow = 8;

    // Starts running at once.
    explicit TMyThreade(AnalyzerRadio& radio, AnalyzerControls& controls, Clock& clock);
    // Asks the worker to end and waits for it.
    ~TMyThreade();
    TMyThreade(const TMyThreade&) = delete;
    TMyThreade& operator=(const TMyThreade&) = delete;

    // The history view holds the worker between two exchanges.
    void pause();
    void resume();
    bool paused() const;
    // True while a paused worker stands between two exchanges: nothing goes out until it is resumed.
    bool held() const;

    void requestStop() { m_thread.request_stop(); }
    void join();
    bool finished() const { return m_finished.load(); }

    // Blocks while paused; false when the worker is to end. Called between exchanges.
    bool waitWhilePaused(std::stop_token stop);

private:
    void Execute(std::stop_token stop);
    // One pass over the 13 channels; false when the worker is to end.
    bool runCycle(std::stop_token stop);
    enum class Period { Next, End };
    Period samplePeriod(int n, std::stop_token stop);
    void endRun();

    AnalyzerRadio& m_radio;
    AnalyzerControls& m_controls;
    Clock& m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_resumed;
    bool m_paused = false;
    bool m_held = false;
    std::atomic<bool> m_finished{false};
    std::jthread m_thread;
};

}  // namespace vessari
