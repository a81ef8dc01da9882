// What the monitoring worker asks of the Events tab and the main window. Called on the worker's thread;
// the tab carries each effect out on the GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/event_records.h"

namespace vessari {

// A line of a record with what its event key needs.
struct EventLine {
    LogEvent record{};
    std::uint8_t systemCodeByte = 0;  // high byte of the connected system code
    std::uint8_t readIndex = 0;       // index of the record in the expander's log
};

constexpr int kSoundAlarm = 1;
constexpr int kSoundFault = 2;

class MonitorPageLink {
public:
    virtual ~MonitorPageLink() = default;
    // The exchange switch as the worker shows it (off while the port is being opened, and when it did not
    // open).
    virtual void showExchangeSwitch(bool on) = 0;
    // The main window's status line, shown at once.
    virtual void setStatusText(const std::string& text) = 0;
    // Edit 1001: "%d: %d" of the newest record index and the next one to read.
    virtual void setIndexText(const std::string& text) = 0;
    virtual void addEventLine(const EventLine& line) = 0;
    virtual void playEventSound(int kind) = 0;
};

}  // namespace vessari
