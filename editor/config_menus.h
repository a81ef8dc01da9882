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
    kCmdAddChildDevice = 16,
    kCmdTreeNewSystem = 17,
    kCmdListProperties = 18,
    kCmdProgramListExpander = 19,
    kCmdProgramChildDevice = 20,
    kCmdProgramTreeExpander = 21,
    kCmdDumpMemory = 23,  // no menu entry
    kCmdRemoveListExpander = 25,
    kCmdRemoveTreeExpander = 26,
    kCmdDeleteChildDevice = 27,
    kCmdClearExpander = 30,
    kCmdRestartExpander = 31,
    kCmdReinitiateChildDevice = 32,
    kCmdRamRomTool = 36,  // no menu entry
    kCmdComments = 37,
    kCmdGreenLed = 38,
    kCmdRedLed = 39,
    kCmdIndicationOff = 40,
    kCmdReadTreeExpander = 42,
    kCmdReadListExpander = 43,
    kCmdCollectAll = 44,
    kCmdReadChildDevice = 45,
    kCmdIgnoreAddress = 47,
    kCmdActivateAddress = 48,
    kCmdActivateEverything = 49,
    kCmdAddSystemDevice = 50,
    kCmdSystemDeviceProperties = 51,
    kCmdRemoveSystemDevice = 52,
    kCmdProgramSystemDevice = 53,
    kCmdAddRouter = 54,
    kCmdRemoveRouter = 55,
    kCmdProgramRouter = 56,
    kCmdReadRouter = 57,
    kCmdClearRouter = 58,
    kCmdRouterProperties = 59,
    kCmdLaserOn = 61,
    kCmdLaserOff = 62,
};

// An entry, a separator line (id 0, no entries below it), or a submenu (id 0, its text and entries).
struct MenuEntry {
    int id = 0;
    const char* text = "";
    std::vector<MenuEntry> submenu;
};

// The tree item's menu; `hasCn` tells whether the root has a child.
std::vector<MenuEntry> TreeMenuEntries(const SystemModel& m, std::uint32_t itemData, bool hasCn);
// The list row's menu.
std::vector<MenuEntry> ListMenuEntries(const SystemModel& m, std::uint32_t rowData);

// The remote control code of a "Supervision" entry (38-40, 61, 62), or 0.
std::uint8_t RemoteControlCode(int command);

}  // namespace vessari
