// New-system defaults, record initialisers and the small model predicates.
#pragma once

#include <cstdint>

#include "core/model/monitor_state.h"
#include "core/model/random_sequence.h"
#include "core/model/system_model.h"

namespace vessari {

// The whole new model. `settingsFlags` are the program settings' Flags (bits 9 and 10 shape new expanders).
// The caller sets the title buffer and the untouched-new flag.
void NewSystemModel(SystemModel& m, CRandomSequence& rnd, std::uint32_t settingsFlags, MonitorState& monitor);

// The monitoring part of a new system: partition records reset, radio levels zeroed.
void ResetMonitorForNewSystem(MonitorState& monitor);

// Expander a's record and its entries of the side arrays.
void InitExpanderRecord(SystemModel& m, int a, CRandomSequence& rnd, std::uint32_t settingsFlags);
// Router r's record and its side entries; its Identity byte is left as it was.
void InitRouterRecord(SystemModel& m, int r);
// One extension block of an expander.
void InitExpanderSubRecord(ExpanderRecord& e, int k);
// Slot j of expander i and that expander's side entries of slot j.
void InitChildDeviceRecord(SystemModel& m, int i, int j);

// Writes the withDevices words of the monitoring's partition records.
void RecalcPartitionMasks(const SystemModel& m, MonitorState& monitor);

bool IsControlUnitType(int type);
bool IsGlobalControlUnit(int slot, int expander, const SystemModel& m);

}  // namespace vessari
