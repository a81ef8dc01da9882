// The child device sheet's rules: its caption by type and subtype, the items of its common combos, the rule
// between the supervision period and the period of control signals, and the marks of what changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/system_model.h"

namespace vessari {

// The caption of the sheet of device `slot` of expander n; nothing for a type or subtype without pages.
std::optional<std::string> ChildSheetCaption(int type, int subtype, int slot, int n);

// The items of the period combo (1014) and the supervision combo (1015) of the kind.
std::vector<std::string> ControlPeriodItems(int type, int subtype);
std::vector<std::string> SupervisionItems(int type);

// U: the supervision combo's index (4 "off" for every type but keyfobs); C: the control period index.
int SupervisionValue(int type, std::uint32_t deviceWord);
// The Morrit-R stores its period index plus 1 (a stored 0 shows the first item).
int ControlPeriodValue(int type, int subtype, const ChildDeviceRecord& d);
// Whether the device's supervision outlasts two control periods. `c` is the period combo's index; the rule
// compares the stored period (the Morrit-R's index plus 1).
bool PeriodsAccepted(int type, int subtype, int c, int u);
// Writes C and U back into the record.
void StorePeriods(int type, int subtype, ChildDeviceRecord& d, int c, int u);

// What the sheet changed, against the snapshots taken before it was first shown.
struct ChildSheetSnapshot {
    ChildDeviceRecord record{};
    DeviceExtBlock block{};
};
// Sets the record's "not programmed" mark (and "radio settings not delivered" when no remote command can
// carry a changed setting) and clears Saved, as the changes ask.
void MarkChildSheetChanges(SystemModel& m, const SystemModel& modelBefore, ChildDeviceRecord& record,
                           const DeviceExtBlock& block, const ChildSheetSnapshot& before, int type,
                           int subtype);

}  // namespace vessari
