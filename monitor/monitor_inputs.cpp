// Taking the worker's copy of the model and settings fields.
#include "monitor/monitor_inputs.h"

#include <algorithm>

namespace vessari {

// The caller must hold whatever guards the live model and settings; the result is a plain value
// the worker can keep.
MonitorInputs TakeMonitorInputs(const SystemModel& model, const ProgramSettings& settings) {
    MonitorInputs in;
    in.SystemCode = model.SystemCode;
    in.SystemCodeLow = model.SystemCodeLow;
    // Only expander 0's access code is taken; every login uses it.
    std::copy_n(model.Expanders[0].AccessCode, 4, in.CnAccessCode.begin());
    in.DynamicRouting = isDynamicRouting(model);
    for (int i = 0; i < kExpanderCount; ++i) {
        const ExpanderRecord& e = model.Expanders[i];
        if (isExpanderPresent(model, i)) in.ExpanderPresent |= static_cast<std::uint16_t>(1u << i);
        // The scan stops at the highest present slot. Slot 0 is never tested, so an expander
        // without devices keeps 0.
        for (int a = kDeviceSlots - 1; a >= 1; --a) {
            if (isDevicePresent(e.Devices[a])) {
                in.HighestDevice[i] = static_cast<std::uint8_t>(a);
                break;
            }
        }
        for (int p = 0; p < kPartitionCount; ++p)
            in.GlobalPartition[i][p] =
                static_cast<std::uint8_t>(PartitionBits::GlobalPartition::get(e.Partitions[p].Word0));
    }
    for (int r = 0; r < kRouterCount; ++r) {
        if (RouterFlagsBits::Present::test(model.Routers[r].RouterFlags))
            in.RouterPresent |= static_cast<std::uint16_t>(1u << r);
    }
    in.SyncTime = SettingsFlags::SyncTime::test(settings.Flags);
    in.PlaySounds = SettingsFlags::PlaySounds::test(settings.Flags);
    return in;
}

}  // namespace vessari
