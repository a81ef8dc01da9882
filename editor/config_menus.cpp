// Context-menu entries of the Configuration tab.
#include "editor/config_menus.h"

#include "core/model/model_defaults.h"
#include "editor/config_tree.h"
#include "editor/device_list.h"

namespace vessari {
namespace {

constexpr MenuEntry kSeparator{};

// Drops separators at either end and runs of them, left where entries of other commands stand between.
std::vector<MenuEntry> tidy(const std::vector<MenuEntry>& entries) {
    std::vector<MenuEntry> out;
    for (const MenuEntry& entry : entries) {
        if (entry.isSeparator() && (out.empty() || out.back().isSeparator())) continue;
        out.push_back(entry);
        out.back().entries = tidy(entry.entries);
    }
    if (!out.empty() && out.back().isSeparator()) out.pop_back();
    return out;
}

std::vector<MenuEntry> rootMenu(bool hasCn) {
    std::vector<MenuEntry> entries;
    if (!hasCn) entries.push_back({kCmdAddCn, "Add CN"});
    return entries;
}

std::vector<MenuEntry> routerMenu() {
    return {{kCmdAddExpander, "Add expander"},
            {kCmdAddRouter, "Add a router"},
            kSeparator,
            {kCmdProgramRouter, "Program router"},
            kSeparator,
            {kCmdRemoveRouter, "Remove router"},
            kSeparator,
            {kCmdRouterProperties, "Properties"}};
}

std::vector<MenuEntry> expanderMenu(bool dynamic) {
    std::vector<MenuEntry> entries{{kCmdAddExpander, "Add expander"}};
    if (dynamic) entries.push_back({kCmdAddRouter, "Add a router"});
    entries.push_back({kCmdAddChildDevice, "Add a child device"});
    entries.insert(entries.end(), {kSeparator,
                                   {kCmdProgramTreeExpander, "Program expander"},
                                   kSeparator,
                                   {kCmdRemoveTreeExpander, "Remove expander from the system"},
                                   kSeparator,
                                   {kCmdExpanderProperties, "Properties"}});
    return entries;
}

}  // namespace

std::vector<MenuEntry> TreeMenuEntries(const SystemModel& m, std::uint32_t itemData, bool hasCn) {
    switch (TreeItemDataBits::Kind::get(itemData)) {
        case kTreeKindRoot:
            return tidy(rootMenu(hasCn));
        case kTreeKindNode: {
            const bool dynamic = isDynamicRouting(m);
            if (dynamic && (itemData & 0x40u)) return tidy(routerMenu());
            return tidy(expanderMenu(dynamic));
        }
        default:
            return {};
    }
}

std::vector<MenuEntry> ListMenuEntries(const SystemModel& m, std::uint32_t rowData) {
    const int slot = static_cast<int>(ListItemDataBits::Slot::get(rowData));
    const int expander = static_cast<int>(ListItemDataBits::Expander::get(rowData));
    if (slot != 0) {
        // A global control unit under another expander is the CN's device: its mirror is only read or
        // deleted.
        const bool mirror = expander != 0 && IsGlobalControlUnit(slot, expander, m);
        MenuEntry programming{0, "Programming", {}};
        if (!mirror) {
            programming.entries.push_back({kCmdProgramChildDevice, "Program child device"});
            if (!DeviceWordBits::RadioPending::test(m.Expanders[expander].Devices[slot].DeviceWord))
                programming.entries.push_back({kCmdReinitiateChildDevice, "Reinitiate a child device"});
            programming.entries.push_back(kSeparator);
        }
        programming.entries.insert(programming.entries.end(),
                                   {{kCmdReadChildDevice, "Read child device' properties"},
                                    kSeparator,
                                    {kCmdDeleteChildDevice, "Delete child device"}});
        if (mirror) return tidy({programming});
        return tidy({programming,
                     kSeparator,
                     {kCmdComments, "Comments"},
                     kSeparator,
                     {kCmdListProperties, "Properties"}});
    }
    return tidy({{kCmdProgramListExpander, "Program expander"},
                 kSeparator,
                 {kCmdRemoveListExpander, "Remove expander from the system"},
                 kSeparator,
                 {kCmdComments, "Comments"},
                 {kCmdListProperties, "Properties"}});
}

}  // namespace vessari
