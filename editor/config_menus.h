// The entries of the Configuration tab's context menus for a tree item or a list row.
#pragma once

#include <cstdint>
#include <vector>

#include "core/model/system_model.h"

namespace vessari {

// Command numbers of the menu entries.
enum ConfigCommand {
    kCmdAddCn = 11,
    kCmdAddExpander = 13,
    kCmdExpanderProperties = 14,
    kCmdListProperties = 18,
    kCmdProgramListExpander = 19,
    kCmdProgramTreeExpander = 21,
    kCmdDumpMemory = 23,  // no menu entry
    kCmdRemoveListExpander = 25,
    kCmdRemoveTreeExpander = 26,
    kCmdClearExpander = 30,
    kCmdRamRomTool = 36,  // no menu entry
    kCmdComments = 37,
    kCmdReadTreeExpander = 42,
    kCmdReadListExpander = 43,
    kCmdCollectAll = 44,
    kCmdAddRouter = 54,
    kCmdRemoveRouter = 55,
    kCmdProgramRouter = 56,
    kCmdReadRouter = 57,
    kCmdClearRouter = 58,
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
