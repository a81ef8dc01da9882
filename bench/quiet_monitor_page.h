// A monitoring page nobody looks at, for the benchmarks that run the monitoring worker: it keeps the last
// status text.
#pragma once

#include <string>

#include "monitor/monitor_page_link.h"

namespace vessari::bench {

class QuietPage final : public MonitorPageLink {
public:
    void showExchangeSwitch(bool) override {}
    void setStatusText(const std::string& text) override { last = text; }
    void setIndexText(const std::string&) override {}
    void addEventLine(const EventLine&) override {}
    void playEventSound(int) override {}
    std::string last;
};

}  // namespace vessari::bench
