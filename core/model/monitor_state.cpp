// Start state of the monitoring tables.
#include "core/model/monitor_state.h"

#include <algorithm>
#include <cstring>

namespace vessari {

// Resets and snapshots the shared MonitorState. ResetPartitionStates zeroes the partition words
// and sets each expander's link-present bit; it takes no lock, so callers hold the mutex, as
// ResetMonitorState does. ResetMonitorState also clears radio levels, analog values, counters and
// device status words, fills contamination and routing-parent bytes with 0xFF and stamps the three
// time tables with the tick. The two copy functions take everything a view reads under one lock,
// so a view never sees a half-written update. RoamingEntry with a = 5 reads the high nibble of
// byte 2.
void ResetPartitionStates(MonitorState& s) {
    for (auto& p : s.ExpanderPartitions) {
        p = ExpanderPartitionState{};
        p.status = kPartitionStatusLinkPresent;
    }
    s.GlobalPartitions = GlobalPartitionState{};
}

void ResetMonitorState(MonitorState& s, std::uint32_t tick) {
    std::lock_guard lock(s.mutex);
    s.PowerControlBit = 0;
    std::memset(s.AnalogSmoke, 0, sizeof s.AnalogSmoke);
    std::memset(s.AnalogTemperature, 0, sizeof s.AnalogTemperature);
    std::memset(s.DeviceRssi, 0, sizeof s.DeviceRssi);
    std::memset(s.ExpanderLevels, 0, sizeof s.ExpanderLevels);
    std::memset(s.ReceptionCounters, 0, sizeof s.ReceptionCounters);
    std::memset(s.DeviceStatusWords, 0, sizeof s.DeviceStatusWords);
    std::memset(s.NodeBlocks, 0, sizeof s.NodeBlocks);
    s.OutputGroupsState = 0;
    s.LevelsSendingMask = 0;
    std::memset(s.ContaminationLevel, 0xFF, sizeof s.ContaminationLevel);
    std::memset(s.RoutingParents, 0xFF, sizeof s.RoutingParents);
    std::fill(&s.NodeBlockTime[0], &s.NodeBlockTime[0] + kNodeCount, tick);
    std::fill(&s.AnalogTimes[0][0][0], &s.AnalogTimes[0][0][0] + sizeof s.AnalogTimes / sizeof(std::uint32_t),
              tick);
    std::fill(&s.DeviceHeardTime[0][0], &s.DeviceHeardTime[0][0] + kExpanderCount * kDeviceSlots, tick);
    ResetPartitionStates(s);
    s.RouterStatusWords[0] = 0;
    s.RouterStatusWords[1] = 0;
    s.RouterStatusWords[2] = 0xFFFF;
    s.RouterStatusWords[3] = 0;
    s.CurrentLevel = 0xFF;
}

MonitorStatusCopy CopyMonitorStatus(MonitorState& s) {
    MonitorStatusCopy c;
    std::lock_guard lock(s.mutex);
    c.OutputGroupsState = s.OutputGroupsState;
    c.CurrentLevel = s.CurrentLevel;
    std::memcpy(c.ExpanderStatusWords, s.ExpanderStatusWords, sizeof c.ExpanderStatusWords);
    std::memcpy(c.RouterStatusWords, s.RouterStatusWords, sizeof c.RouterStatusWords);
    c.AddressBypassWord = s.AddressBypassWord;
    std::copy(std::begin(s.ExpanderPartitions), std::end(s.ExpanderPartitions),
              std::begin(c.ExpanderPartitions));
    c.GlobalPartitions = s.GlobalPartitions;
    std::memcpy(c.DeviceStatusWords, s.DeviceStatusWords, sizeof c.DeviceStatusWords);
    return c;
}

MonitorLinkCopy CopyMonitorLink(MonitorState& s) {
    MonitorLinkCopy c;
    std::lock_guard lock(s.mutex);
    c.ConnectedSystemCode = s.ConnectedSystemCode;
    c.DeviceMode = s.DeviceMode;
    c.CurrentLevel = s.CurrentLevel;
    c.CurrentNoise = s.CurrentNoise;
    c.CurrentTraffic = s.CurrentTraffic;
    c.PowerControlBit = s.PowerControlBit;
    std::memcpy(c.DeviceRssi, s.DeviceRssi, sizeof c.DeviceRssi);
    std::memcpy(c.DeviceHeardTime, s.DeviceHeardTime, sizeof c.DeviceHeardTime);
    std::memcpy(c.ExpanderLevels, s.ExpanderLevels, sizeof c.ExpanderLevels);
    std::memcpy(c.ExpanderNoise, s.ExpanderNoise, sizeof c.ExpanderNoise);
    std::memcpy(c.RoamingTable, s.RoamingTable, sizeof c.RoamingTable);
    std::memcpy(c.ChildLinkAges, s.ChildLinkAges, sizeof c.ChildLinkAges);
    std::memcpy(c.NodeBlockTime, s.NodeBlockTime, sizeof c.NodeBlockTime);
    c.LevelsSendingMask = s.LevelsSendingMask;
    return c;
}

int RoamingEntry(const MonitorLinkCopy& c, int a) {
    const std::uint8_t b = c.RoamingTable[(a / 2) & 31];
    return (a & 1) ? b >> 4 : b & 0x0F;
}

}  // namespace vessari
