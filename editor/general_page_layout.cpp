// Visibility rules and the period list of the General page.
#include "editor/general_page_layout.h"

#include "core/model/system_model.h"
#include "editor/config_tree.h"
#include "editor/topology_address.h"

namespace vessari {
namespace {

// The number of period entries offered under dynamic routing.
constexpr int kPeriodTexts = 4;

int supervisionOf(const SystemModel& m, int i) {
    return static_cast<int>(ExpanderHeaderBits::SupervisionPeriod::get(m.Expanders[i].ExpanderHeader));
}

// Nodes 0-15 are expanders. Higher nodes are routers, indexed from node - kExpanderCount.
std::uint32_t nodeAddress(const SystemModel& m, int node) {
    if (node >= kExpanderCount)
        return RouterFlagsBits::Address::get(m.Routers[node - kExpanderCount].RouterFlags);
    return ExpanderHeaderBits::Address::get(m.Expanders[node].ExpanderHeader);
}

// Dynamic routing gives 4 entries and uses the CN's supervision period as the cap. Static routing
// uses the parent's supervision k: for example k = 2 gives 3 entries and cap 2. With no parent,
// the layout's defaults stay.
void setPeriodList(const SystemModel& m, int node, GeneralPageLayout& layout) {
    if (isDynamicRouting(m)) {
        layout.periodEntries = kPeriodTexts;
        layout.periodCap = supervisionOf(m, 0);
        return;
    }
    const int parent = StaticParentOf(m, node);
    if (parent < 0) return;  // the CN: an empty list and no cap
    const int k = supervisionOf(m, parent);
    layout.periodEntries = k + 1;
    layout.periodCap = k;
}

}  // namespace

// Depth 0 has no parent. Otherwise the parent is the lowest-numbered present expander, other than
// the node, that has the same address bits from bit `shift` up and a digit 5 - e of zero. For
// example, depth 2 gives shift 8 and digit 3. The result is -1 when no expander qualifies.
int StaticParentOf(const SystemModel& m, int node) {
    const std::uint32_t address = nodeAddress(m, node);
    const int e = AddressDepth(address);
    if (e == 0) return -1;
    const int shift = 2 * (5 - (e - 1));
    for (int i = 0; i < kExpanderCount; ++i) {
        if (i == node || !isExpanderPresent(m, i)) continue;
        const std::uint32_t candidate = ExpanderHeaderBits::Address::get(m.Expanders[i].ExpanderHeader);
        if ((candidate >> shift) == (address >> shift) && staticDigit(candidate, 5 - e) == 0) return i;
    }
    return -1;
}

// Starts from the layout's defaults, and each rule only hides or disables items. The router rules
// come last and override the others. relayFrameShown is derived after all relay rules, and the
// period list is set at the end.
GeneralPageLayout GeneralPageLayoutOf(const SystemModel& m, int node) {
    GeneralPageLayout layout;
    const bool router = node >= kExpanderCount;
    const int type = router ? 0 : expanderTypeOf(m, node);
    const int variant = router ? static_cast<int>((m.RouterSubtype[node - kExpanderCount] >> 4) & 0x0F)
                               : ExpanderVariant(m, node);
    if (node == 0) {
        layout.periodEnabled = false;
        layout.cnRelaysShown = false;
        layout.clearCnRelays = true;
    }
    if (isDynamicRouting(m) && node != 0) layout.supervisionShown = false;
    if (type != 0 || variant != 0) {
        layout.ownRelaysShown = false;
        if (expanderTypeOf(m, 0) == 0 && ExpanderVariant(m, 0) == 1) layout.powerShown = false;
    }
    if (type != 0) {
        layout.armingShown = false;
        layout.bypassShown = false;
    }
    if (expanderTypeOf(m, 0) != 0 || ExpanderVariant(m, 0) != 0) layout.cnRelaysShown = false;
    if (router) {
        layout.ownRelaysShown = false;
        layout.cnRelaysShown = false;
        layout.armingShown = false;
        layout.bypassShown = false;
    }
    layout.relayFrameShown = layout.ownRelaysShown || layout.cnRelaysShown;
    layout.dynamicSupervision = isDynamicRouting(m);
    setPeriodList(m, node, layout);
    return layout;
}

// With no cap (below 0) or a period within the cap, nothing changes. Otherwise, for example cap 2
// and period 3, the period becomes 2 and is written to the router's flags or the expander's header
// in `work`.
void ApplyPeriodCap(SystemModel& work, int node, const GeneralPageLayout& layout, int& period) {
    if (layout.periodCap < 0 || period <= layout.periodCap) return;
    period = layout.periodCap;
    const auto value = static_cast<std::uint32_t>(period);
    if (node >= kExpanderCount) {
        RouterFlagsBits::ControlPeriod::assign(work.Routers[node - kExpanderCount].RouterFlags, value);
    } else {
        ExpanderHeaderBits::ControlPeriod::assign(work.Expanders[node].ExpanderHeader, value);
    }
}

}  // namespace vessari
