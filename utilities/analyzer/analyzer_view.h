// What Wavrek's polling worker asks of its window. Each call is carried out on the window's thread and
// the worker waits for it, unless the worker is being ended.
#pragma once

#include <cstdint>
#include <string>

namespace vessari {

class AnalyzerView {
public:
    virtual ~AnalyzerView() = default;

    // The status label over the chart: a text shown, emptied and hidden, or only hidden.
    virtual void showStatus(const std::string& text) = 0;
    virtual void clearStatus() = 0;
    virtual void hideStatus() = 0;
    // A channel's live series in the chart legend (n = 1..13).
    virtual void setLegend(int channel, bool shown) = 0;
    // A message box with an empty caption and OK.
    virtual void showMessage(const std::string& text) = 0;
    virtual void clearPortSelection() = 0;
    virtual void emptyCodeBox() = 0;
    // `Code` of the settings: the code word of an accepted login with a typed code.
    virtual void storeCode(std::uint16_t word) = 0;
    // The next samples start the channel's trace afresh (the last drawn channel is forgotten).
    virtual void restartTrace() = 0;
};

}  // namespace vessari
