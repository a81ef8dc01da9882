// Comparison of one node between two model images.
#include "editor/compare_model_part.h"

#include <cstring>
#include <memory>

namespace vessari {
namespace {

// Compares two images of the model byte by byte to find what a property sheet changed, then sets
// the marks that follow. CompareModelPart and CompareSystemProperties only read. ApplyCompareMarks
// and ApplySystemMarks take their results, set Changed and programming bits on the model and clear
// Saved. So each comparison must run against the image taken before the sheet opened, and before
// any marks are applied.
template <typename T>
bool differs(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) != 0;
}

// Only the GlobalSupervisionFromKeypads bit of SystemOptions counts here.
bool configDiffers(int n, const SystemModel& a, const SystemModel& b) {
    // The side arrays count whole: every expander's share, not only n's.
    return differs(a.Expanders[n], b.Expanders[n]) || differs(a.RelayTimeLimitOn, b.RelayTimeLimitOn) ||
           differs(a.RelayGroups, b.RelayGroups) || differs(a.RelayTimeLimits, b.RelayTimeLimits) ||
           differs(a.AutoRearmMask, b.AutoRearmMask) || differs(a.AutoRearmTime, b.AutoRearmTime) ||
           differs(a.FireResetTime, b.FireResetTime) || a.ExpanderOptionMaskA != b.ExpanderOptionMaskA ||
           a.ExpanderOptionMaskB != b.ExpanderOptionMaskB ||
           SystemOptionsBits::GlobalSupervisionFromKeypads::get(a.SystemOptions) !=
               SystemOptionsBits::GlobalSupervisionFromKeypads::get(b.SystemOptions) ||
           a.CnOptions != b.CnOptions;
}

bool globalMapDiffers(int n, const SystemModel& a, const SystemModel& b) {
    // Compares only the GlobalPartition field of each partition's Word0; the whole record still
    // counts through configDiffers.
    for (int p = 0; p < kPartitionCount; ++p) {
        if (PartitionBits::GlobalPartition::get(a.Expanders[n].Partitions[p].Word0) !=
            PartitionBits::GlobalPartition::get(b.Expanders[n].Partitions[p].Word0))
            return true;
    }
    return false;
}

}  // namespace

int CompareModelPart(int node, const SystemModel& before, const SystemModel& after) {
    if (node >= kExpanderCount && node < kNodeCount) {
        const int r = node - kExpanderCount;
        // A router change sets both bits, giving 3; node kExpanderCount + 2 compares Routers[2].
        return differs(before.Routers[r], after.Routers[r]) ? kCompareConfig | kCompareAnything : 0;
    }
    // Negative nodes and nodes from kNodeCount up give 0.
    if (node < 0 || node >= kExpanderCount) return 0;
    int result = 0;
    // Names and comments alone give 2, which clears Saved but asks for no programming.
    if (differs(before.UserNames[node], after.UserNames[node]) ||
        differs(before.PartitionComments[node], after.PartitionComments[node]) ||
        differs(before.Comments[node], after.Comments[node]))
        result = kCompareAnything;
    if (!configDiffers(node, before, after)) return result;
    // Example: a changed relay group gives 3; if a partition's global number changed too, the
    // result is 7.
    result |= kCompareConfig | kCompareAnything;
    // Runs only once the configuration differs, which it always does when the map differs, since
    // the map lies in the expander's record.
    if (globalMapDiffers(node, before, after)) result |= kCompareGlobalMap;
    return result;
}

bool ApplyCompareMarks(SystemModel& m, int node, int result) {
    if (node >= kExpanderCount && node < kNodeCount) {
        if (result & kCompareConfig)
            RouterFlagsBits::Changed::assign(m.Routers[node - kExpanderCount].RouterFlags, 1);
    } else if (node >= 0 && node < kExpanderCount) {
        if (result & kCompareConfig) ExpanderStateBits::Changed::assign(m.Expanders[node].ExpanderState, 1);
        // A changed global map also marks expander 0, the CN, for programming.
        if (result & kCompareGlobalMap) ExpanderStateBits::Changed::assign(m.Expanders[0].ExpanderState, 1);
    }
    if (result & kCompareAnything) setSaved(m, false);
    // True for every result CompareModelPart yields other than 0.
    return (result & (kCompareConfig | kCompareAnything)) != 0;
}

SystemChange CompareSystemProperties(const SystemModel& before, const SystemModel& after) {
    // Tested from the widest reach down, so a sheet that changed both the radio settings and the
    // jamming criteria reports Radio.
    if (SystemFlagsBits::ChannelCode::get(before.SystemFlags) !=
            SystemFlagsBits::ChannelCode::get(after.SystemFlags) ||
        before.SystemCode != after.SystemCode ||
        SystemOptionsBits::LongRange::get(before.SystemOptions) !=
            SystemOptionsBits::LongRange::get(after.SystemOptions))
        return SystemChange::Radio;
    if (before.JammingLevel != after.JammingLevel || before.JammingDuration != after.JammingDuration)
        return SystemChange::Jamming;
    // The Saved mark is no property of the system: a save while the sheet was open (Ctrl+S) changes it alone.
    if (isSaved(before) == isSaved(after))
        return differs(before, after) ? SystemChange::Other : SystemChange::None;
    // A copy of the new image carrying the old Saved mark, so a difference in Saved alone compares
    // equal.
    const auto same = std::make_unique<SystemModel>(after);
    setSaved(*same, isSaved(before));
    return differs(before, *same) ? SystemChange::Other : SystemChange::None;
}

void ApplySystemMarks(SystemModel& m, SystemChange change) {
    if (change == SystemChange::None) return;
    setSaved(m, false);
    if (change == SystemChange::Other) {
        // Other marks only expander 0 and leaves the routers alone.
        ExpanderStateBits::Changed::assign(m.Expanders[0].ExpanderState, 1);
        return;
    }
    // Jamming and Radio mark every expander and router slot, present or not.
    for (auto& e : m.Expanders) ExpanderStateBits::Changed::assign(e.ExpanderState, 1);
    for (auto& r : m.Routers) RouterFlagsBits::Changed::assign(r.RouterFlags, 1);
    if (change != SystemChange::Radio) return;
    // The devices learn the new radio settings only by being programmed again.
    for (auto& e : m.Expanders) {
        // Radio also sets NotProgrammed and RadioPending on every device record of every expander.
        for (auto& d : e.Devices)
            d.DeviceWord |= DeviceWordBits::NotProgrammed::kMask | DeviceWordBits::RadioPending::kMask;
    }
}

}  // namespace vessari
