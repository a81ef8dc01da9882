// Context-menu entries of the Configuration tab.
#include "editor/config_menus.h"

#include "core/model/model_defaults.h"
#include "editor/config_tree.h"
#include "editor/device_list.h"
#include "editor/system_device_slots.h"

namespace vessari {
namespace {

// Builds the context-menu entries of the Configuration tab as MenuEntry lists. TreeMenuEntries
// chooses a menu by the kind packed into a tree item's data, and ListMenuEntries by the expander
// and slot packed into a list row's data. Each builder may leave separators at either end or side
// by side, so the finished top-level list goes through tidy. The entries depend on the routing
// mode, programmed and stored bits, free system device slots and option masks. RemoteControlCode
// turns a supervision entry's command into its remote control code.
const MenuEntry kSeparator{};

// A submenu also has id 0, so only its empty entry list tells a separator apart.
bool isSeparator(const MenuEntry& entry) {
    return entry.id == 0 && entry.submenu.empty();
}

// Drops separators at either end and runs of them, left where entries of other commands stand between.
std::vector<MenuEntry> tidy(const std::vector<MenuEntry>& entries) {
    // Example: [sep, A, sep, sep, B, sep] becomes [A, sep, B]. Only the top level is tidied;
    // submenus keep their separators as built.
    std::vector<MenuEntry> out;
    for (const MenuEntry& entry : entries) {
        if (isSeparator(entry) && (out.empty() || isSeparator(out.back()))) continue;
        out.push_back(entry);
    }
    if (!out.empty() && isSeparator(out.back())) out.pop_back();
    return out;
}

const MenuEntry kAddSystemDeviceEntry{kCmdAddSystemDevice, "Add system device"};

std::vector<MenuEntry> rootMenu(const SystemModel& m, bool hasCn) {
    std::vector<MenuEntry> entries{{kCmdTreeNewSystem, "New system"}};
    // "Add system device" needs both a CN and a free slot; FreeSystemDeviceSlot gives a negative
    // value when none is free.
    if (hasCn && FreeSystemDeviceSlot(m) >= 0)
        entries.insert(entries.end(), {kSeparator, kAddSystemDeviceEntry});
    // Offered only while the root has no child.
    if (!hasCn) entries.push_back({kCmdAddCn, "Add CN"});
    entries.insert(entries.end(), {kSeparator, {kCmdCollectAll, "Collect all system properties"}, kSeparator,
                                   {kCmdSystemProperties, "Properties"}});
    return entries;
}

std::vector<MenuEntry> routerMenu() {
    // Every router gets the same menu.
    return {{kCmdAddExpander, "Add expander"},
            {kCmdAddRouter, "Add a router"},
            kSeparator,
            {kCmdProgramRouter, "Program router"},
            {kCmdReadRouter, "Read router's properties"},
            kSeparator,
            {kCmdClearRouter, "Restore router's factory settings (clear)"},
            {kCmdRemoveRouter, "Remove router"},
            kSeparator,
            {kCmdRouterProperties, "Properties"}};
}

const MenuEntry kRestartEntry{kCmdRestartExpander, "Restart expander"};

std::vector<MenuEntry> expanderMenu(bool dynamic, bool cn) {
    std::vector<MenuEntry> entries{{kCmdAddExpander, "Add expander"}};
    // Routers can be added only under dynamic routing.
    if (dynamic) entries.push_back({kCmdAddRouter, "Add a router"});
    entries.push_back({kCmdAddChildDevice, "Add a child device"});
    entries.insert(entries.end(), {kSeparator,
                                   {kCmdProgramTreeExpander, "Program expander"},
                                   {kCmdReadTreeExpander, "Read expander properties"},
                                   kSeparator,
                                   {kCmdClearExpander, "Restore expander's factory settings (clear)"},
                                   {kCmdRemoveTreeExpander, "Remove expander from the system"}});
    // Restart is offered only for the CN item.
    if (cn) entries.push_back(kRestartEntry);
    entries.insert(entries.end(), {kSeparator, {kCmdExpanderProperties, "Properties"}});
    return entries;
}

// Device types that take the indication commands and, unless they are control units, the bypass.
bool takesSupervision(int type) {
    // Types 1, 2, 3, 5, 7, 11 and 13; the bypass check further excludes 11 and 13.
    switch (type) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 7:
        case 11:
        case 13:
            return true;
        default:
            return false;
    }
}

constexpr int kLinearSmokeType = 2;
constexpr int kLinearSmokeSubtype = 4;

// "Supervision" and "Bypass mode" of a device stored in a programmed expander.
std::vector<MenuEntry> supervisionMenus(const SystemModel& m, int e, int slot) {
    const ChildDeviceRecord& d = m.Expanders[e].Devices[slot];
    const int type = deviceType(d);
    // No menus unless the type takes them, the expander is programmed and the record is stored.
    if (!takesSupervision(type) || !ExpanderStateBits::Programmed::test(m.Expanders[e].ExpanderState) ||
        !DeviceWordBits::Stored::test(d.DeviceWord))
        return {};
    MenuEntry supervision{0,
                          "Supervision",
                          {{kCmdGreenLed, "Activate the green LED"},
                           {kCmdRedLed, "Activate the red LED"},
                           {kCmdIndicationOff, "Disactivate indication"}}};
    // Type 2 with subtype 4 also gets the two laser commands after a separator; the subtype is
    // read from DeviceSubtypes, not from the record.
    if (type == kLinearSmokeType && m.DeviceSubtypes[e][slot] == kLinearSmokeSubtype) {
        supervision.submenu.insert(
            supervision.submenu.end(),
            {kSeparator, {kCmdLaserOn, "Activate laser beam"}, {kCmdLaserOff, "Disactivate laser beam"}});
    }
    std::vector<MenuEntry> entries{kSeparator, supervision};
    // Bypass needs bit e of ExpanderOptionMaskB, for example bit 3 for expander 3.
    if ((m.ExpanderOptionMaskB >> e & 1u) && type != 11 && type != 13) {
        entries.push_back({0,
                           "Bypass mode",
                           {{kCmdIgnoreAddress, "Ignore address"},
                            {kCmdActivateAddress, "activate address"},
                            {kCmdActivateEverything, "Ativate everything"}}});
    }
    return entries;
}

// "Programming" of a device row; the mirror of a global device is not programmed from its row.
MenuEntry programmingMenu(const SystemModel& m, int e, int slot, bool mirror) {
    MenuEntry programming{0, "Programming", {}};
    if (!mirror) {
        programming.submenu.push_back({kCmdProgramChildDevice, "Program child device"});
        // Hidden while RadioPending is set on the record.
        if (!DeviceWordBits::RadioPending::test(m.Expanders[e].Devices[slot].DeviceWord))
            programming.submenu.push_back({kCmdReinitiateChildDevice, "Reinitiate a child device"});
        programming.submenu.push_back(kSeparator);
    }
    programming.submenu.insert(programming.submenu.end(),
                               {{kCmdReadChildDevice, "Read child device' properties"},
                                kSeparator,
                                {kCmdDeleteChildDevice, "Delete child device"}});
    return programming;
}

// The "System devices" item (slot 0) and the items of its devices.
std::vector<MenuEntry> systemDeviceMenu(const SystemModel& m, std::uint32_t itemData) {
    const int slot = static_cast<int>(TreeItemDataBits::Slot::get(itemData));
    // Slot 0 is the group item: it offers only "Add system device", and nothing at all when every
    // slot is taken.
    if (slot == 0)
        return FreeSystemDeviceSlot(m) >= 0 ? std::vector<MenuEntry>{kAddSystemDeviceEntry}
                                            : std::vector<MenuEntry>{};
    // Slots past kSystemDeviceSlotCount get no menu; slots from 1 up index SystemDevices[slot -
    // 1].
    if (slot > kSystemDeviceSlotCount) return {};
    std::vector<MenuEntry> entries{
        {kCmdProgramSystemDevice, "Program device"}, kSeparator, {kCmdRemoveSystemDevice, "Remove device"}};
    constexpr int kKeypadType = 8;
    // Keypads (type 8) get no Properties entry.
    if (SystemDeviceBits::Type::get(m.SystemDevices[slot - 1].TypeByte) != kKeypadType)
        entries.insert(entries.end(), {kSeparator, {kCmdSystemDeviceProperties, "Properties"}});
    return entries;
}

}  // namespace

std::vector<MenuEntry> TreeMenuEntries(const SystemModel& m, std::uint32_t itemData, bool hasCn) {
    switch (TreeItemDataBits::Kind::get(itemData)) {
        case kTreeKindRoot:
            return tidy(rootMenu(m, hasCn));
        case kTreeKindNode: {
            const bool dynamic = isDynamicRouting(m);
            // Bit 0x40 of the item data picks the router menu, and it is tested only under dynamic
            // routing.
            if (dynamic && (itemData & 0x40u)) return tidy(routerMenu());
            // Data 0 or 0x80 is the CN item, matching the values BuildConfigTree gives the CN.
            return tidy(expanderMenu(dynamic, itemData == 0 || itemData == 0x80));
        }
        case kTreeKindSystemDevice:
            return tidy(systemDeviceMenu(m, itemData));
        default:
            // Other kinds get no menu.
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
        std::vector<MenuEntry> entries{programmingMenu(m, expander, slot, mirror)};
        if (mirror) return entries;
        // Empty when the device takes no supervision commands.
        const std::vector<MenuEntry> supervision = supervisionMenus(m, expander, slot);
        entries.insert(entries.end(), supervision.begin(), supervision.end());
        entries.insert(
            entries.end(),
            {kSeparator, {kCmdComments, "Comments"}, kSeparator, {kCmdListProperties, "Properties"}});
        return tidy(entries);
    }
    // Slot 0 is the expander's own row.
    std::vector<MenuEntry> entries{{kCmdProgramListExpander, "Program expander"},
                                   {kCmdReadListExpander, "Read expander properties"},
                                   kSeparator,
                                   {kCmdClearExpander, "Restore expander's factory settings (clear)"},
                                   {kCmdRemoveListExpander, "Remove expander from the system"}};
    // Restart is offered only on the row of expander 0.
    if (expander == 0) entries.push_back(kRestartEntry);
    entries.insert(entries.end(),
                   {kSeparator, {kCmdComments, "Comments"}, {kCmdListProperties, "Properties"}});
    return tidy(entries);
}

std::uint8_t RemoteControlCode(int command) {
    // Commands outside the supervision submenu, the bypass ones included, give 0.
    switch (command) {
        case kCmdGreenLed:
            return 0x88;
        case kCmdRedLed:
            return 0x48;
        case kCmdIndicationOff:
            return 0x08;
        case kCmdLaserOn:
            return 0x4C;
        case kCmdLaserOff:
            return 0x0C;
        default:
            return 0;
    }
}

}  // namespace vessari
