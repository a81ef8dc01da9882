// The statistics text of the Configuration tab: counts of the system's parts and the predicted radio traffic.
#pragma once

#include <string>

#include "core/model/system_model.h"

namespace vessari {

struct SystemStatistics {
    int devices = 0;
    int expanders = 0;
    int routers = 0;
    int security = 0;
    int fire = 0;
    double traffic = 0.0;  // per cent of the channel
};

SystemStatistics CollectStatistics(const SystemModel& m);

// The text the tab shows, lines ending in "\r\n".
std::string StatisticsText(const SystemModel& m);

}  // namespace vessari
