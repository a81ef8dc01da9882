// A stand-in for Wavrek's window as the worker sees it: records every call, empties the code box the way
// the window does.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "utilities/analyzer/analyzer_controls.h"
#include "utilities/analyzer/analyzer_view.h"

namespace vessari::test {

// Records each call as a string such as "legend:3:on". events and count take the same mutex as
// add, so a test can read the record while calls arrive from another thread.
class RecordingView final : public AnalyzerView {
public:
    explicit RecordingView(AnalyzerControls& controls) : m_controls(controls) {}

    void showStatus(const std::string& text) override { add("status:" + text); }
    void clearStatus() override { add("clear"); }
    void hideStatus() override { add("hide"); }
    void setLegend(int channel, bool shown) override {
        add("legend:" + std::to_string(channel) + (shown ? ":on" : ":off"));
    }
    void showMessage(const std::string& text) override { add("message:" + text); }
    void clearPortSelection() override { add("port-cleared"); }
    // Empties the code and clears codeStored on the shared controls before recording, so anything
    // that reads the controls after this call sees an empty, unstored code.
    void emptyCodeBox() override {
        m_controls.setCode({});
        m_controls.codeStored = false;
        add("code-emptied");
    }
    void storeCode(std::uint16_t word) override { add("store:" + std::to_string(word)); }
    void restartTrace() override { add("restart"); }

    std::vector<std::string> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Counts exact matches only, so a "status:" event must be given together with its text.
    int count(const std::string& event) const {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const auto& e : m_events) n += e == event;
        return n;
    }

private:
    void add(std::string event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }

    AnalyzerControls& m_controls;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

}  // namespace vessari::test
