// The entries of the Configuration tab's context menus for a tree item or a list row.
#pragma once

#include <cstdint>
#include <vector>

#include "core/model/system_model.h"

namespace vessari {

// Command numbers of the menu entries.
enum ConfigCommand {
    kCmdAddCn = 11,
    kCmdSystemProperties = 12,
    kCmdAddExpander = 13,
    kCmdExpanderProperties = 14,
    kCmdTreeNewSystem = 17,
    kCmdListProperties = 18,
    kCmdProgramListExpander = 19,
    kCmdProgramTreeExpander = 21,
    kCmdRemoveListExpander = 25,
    kCmdRemoveTreeExpander = 26,
    kCmdComments = 37,
    kCmdAddRouter = 54,
    kCmdRemoveRouter = 55,
    kCmdProgramRouter = 56,
    kCmdRouterProperties = 59,
};

struct MenuEntry {
    int id = 0;  // 0: a separator line
    const char* text = "";
};

// The tree item's menu; `hasCn` tells whether the root has a child.
std::vector<MenuEntry> TreeMenuEntries(const SystemModel& m, std::uint32_t itemData, bool hasCn);
// The list row's menu.
std::vector<MenuEntry> ListMenuEntries(const SystemModel& m, std::uint32_t rowData);

}  // namespace vessari
