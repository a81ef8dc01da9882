// The copy of model and settings fields the monitoring worker reads, so it never touches the live ones.
#pragma once

#include <array>
#include <cstdint>

#include "core/files/program_settings.h"
#include "core/model/system_model.h"

namespace vessari {

struct MonitorInputs {
    std::uint8_t SystemCode = 0;
    std::uint8_t SystemCodeLow = 0;
    std::array<std::uint8_t, 4> CnAccessCode{};
    bool DynamicRouting = false;
    std::uint16_t ExpanderPresent = 0;  // bit i: expander i
    std::uint16_t RouterPresent = 0;    // bit r: router r
    // Per expander: the highest address 1..63 whose device is present, 0 when none.
    std::array<std::uint8_t, kExpanderCount> HighestDevice{};
    // Per expander and local partition: the global partition 1..16 it belongs to, 0 for none.
    std::array<std::array<std::uint8_t, kPartitionCount>, kExpanderCount> GlobalPartition{};
    bool SyncTime = false;    // settings Flags bit 3
    bool PlaySounds = false;  // settings Flags bit 6

    bool expanderPresent(int i) const { return i >= 0 && i < kExpanderCount && (ExpanderPresent >> i & 1); }
    bool routerPresent(int r) const { return r >= 0 && r < kRouterCount && (RouterPresent >> r & 1); }
};

MonitorInputs TakeMonitorInputs(const SystemModel& model, const ProgramSettings& settings);

}  // namespace vessari
