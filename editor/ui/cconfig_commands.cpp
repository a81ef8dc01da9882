// The Configuration tab's context menus, command dispatcher, keys and node commands.
#include <QKeyEvent>
#include <QMenu>
#include <QTableWidget>
#include <QTreeWidget>

#include <memory>

#include "core/model/model_defaults.h"
#include "editor/compare_model_part.h"
#include "editor/device_list.h"
#include "editor/new_system.h"
#include "editor/node_editor.h"
#include "editor/topology_address.h"
#include "editor/ui/cconfig.h"
#include "editor/ui/ccustom_comments.h"
#include "editor/ui/command_menu.h"
#include "editor/ui/node_property_sheet.h"
#include "editor/ui/system_property_sheet.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// Extracts the node address from a tree item's data. Commands pass it to handlers that look the
// node up with FindExpanderByAddress, rather than passing a node index.
std::uint32_t treeAddress(std::uint32_t data) {
    return TreeItemDataBits::Address::get(data);
}
// List rows keep the expander's address in their own field, so a list row and a tree item resolve
// to the same address for the same expander.
std::uint32_t rowAddress(std::uint32_t data) {
    return ListItemDataBits::ExpanderAddress::get(data);
}
// A slot of 0 marks the row that stands for the expander itself. Device commands in OnCommand and
// onKey only act on rows with a non-zero slot.
bool isExpanderRow(std::uint32_t data) {
    return ListItemDataBits::Slot::get(data) == 0;
}

// A node item counts as a router only when the model uses dynamic routing and bit 0x40 of the data
// is set. The Delete key uses this test to choose between RemoveRouter and RemoveExpander.
bool isRouterItem(const SystemModel& m, std::uint32_t data) {
    return isDynamicRouting(m) && TreeItemDataBits::Kind::get(data) == kTreeKindNode && (data & 0x40u);
}

}  // namespace

// Returns the first selected item's data, or nullopt when nothing is selected. This lets callers
// tell "no selection" apart from item data that happens to be 0.
std::optional<std::uint32_t> CConfig::selectedTreeData() const {
    const auto items = m_tree->selectedItems();
    if (items.isEmpty()) return std::nullopt;
    return items.front()->data(0, kItemDataRole).toUInt();
}

// The row's data is read from the device column's item; selectedRow gives a negative index when no
// row is selected.
std::optional<std::uint32_t> CConfig::selectedRowData() const {
    const int row = selectedRow();
    if (row < 0) return std::nullopt;
    return m_list->item(row, kColDevice)->data(kItemDataRole).toUInt();
}

// Walks every item in the tree and makes the first item whose data matches the current one.
// Returns false when no item carries that data.
bool CConfig::SelectTreeItem(std::uint32_t data) {
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, kItemDataRole).toUInt() == data) {
            m_tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

// Maps the viewport-local click point to screen coordinates before showing the menu. Callers treat
// a returned 0 as nothing chosen.
int CConfig::runMenu(QWidget* view, const QPoint& pos, const std::vector<MenuEntry>& entries) {
    return ExecCommandMenu(this, view->mapToGlobal(pos), entries);
}

void CConfig::OnTreeContextMenu(const QPoint& pos) {
    // This is cleared before the hit test, so a right-click on empty space clears it too.
    m_state.untouchedNew = false;
    QTreeWidgetItem* item = m_tree->itemAt(pos);
    if (!item) return;
    // The clicked item is made current before the menu opens, because OnCommand reads the
    // selection rather than the click point.
    m_tree->setCurrentItem(item);
    const std::uint32_t data = item->data(0, kItemDataRole).toUInt();
    // True only when the first top-level item has at least one child; the menu builder receives it
    // along with the item data.
    const bool hasCn = m_tree->topLevelItemCount() > 0 && m_tree->topLevelItem(0)->childCount() > 0;
    const int command = runMenu(m_tree->viewport(), pos, TreeMenuEntries(m_state.model(), data, hasCn));
    if (command != 0) OnCommand(command);
    // Runs even when the menu was dismissed without a choice.
    ShowStatistics();
}

void CConfig::OnListContextMenu(const QPoint& pos) {
    // Unlike the tree menu, the click point is not hit-tested: the menu acts on the row that is
    // already selected, and nothing is shown without one.
    const auto data = selectedRowData();
    if (!data) return;
    const int command = runMenu(m_list->viewport(), pos, ListMenuEntries(m_state.model(), *data));
    if (command != 0) OnCommand(command);
}

// Each case checks that the selection it needs exists: a tree item, any list row, an expander row
// or a device row. It then hands the node address or the row data to its handler. After the switch
// the device list is refilled, even when the case did nothing.
void CConfig::OnCommand(int id) {
    // The two service commands concern whatever expander is on the port, not a selected item.
    if (id == kCmdDumpMemory || id == kCmdRamRomTool) {
        // The cast discards DumpExpanderMemory's int so that both branches of the conditional have
        // type void.
        id == kCmdDumpMemory ? static_cast<void>(DumpExpanderMemory()) : OpenRamRomTool();
        FillDeviceList();
        return;
    }
    const auto tree = selectedTreeData();
    const auto row = selectedRowData();
    // With neither a tree item nor a row selected, nothing runs and the list is not refilled.
    if (!tree && !row) return;
    switch (id) {
        case kCmdAddCn:
            if (tree) AddCentralNode();
            break;
        case kCmdTreeNewSystem:
            if (tree) NewSystem();
            break;
        case kCmdSystemProperties:
            if (tree) SystemProperties();
            break;
        case kCmdAddExpander:
            if (tree) AddExpander(*tree);
            break;
        case kCmdExpanderProperties:
            if (tree) ExpanderProperties(treeAddress(*tree));
            break;
        case kCmdListProperties:
            // From the list, Properties opens the node sheet for an expander row and the device
            // sheet for a device row.
            if (row && isExpanderRow(*row)) ExpanderProperties(rowAddress(*row));
            if (row && !isExpanderRow(*row)) DeviceProperties(*row);
            break;
        case kCmdAddChildDevice:
            if (tree) AddChildDevice(*tree);
            break;
        case kCmdProgramChildDevice:
            if (row && !isExpanderRow(*row)) ProgramChildDevice(*row);
            break;
        case kCmdReinitiateChildDevice:
            if (row && !isExpanderRow(*row)) ReinitiateChildDevice(*row);
            break;
        case kCmdReadChildDevice:
            if (row && !isExpanderRow(*row)) ReadChildDevice(*row);
            break;
        case kCmdDeleteChildDevice:
            if (row && !isExpanderRow(*row)) DeleteChildDevice(*row);
            break;
        case kCmdRemoveListExpander:
            if (row && isExpanderRow(*row)) RemoveExpander(rowAddress(*row));
            break;
        case kCmdRemoveTreeExpander:
            if (tree) RemoveExpander(treeAddress(*tree));
            break;
        case kCmdComments:
            // EditComment reads the selected row again itself, so only the existence of a row is
            // checked here.
            if (row) EditComment();
            break;
        case kCmdAddRouter:
            if (tree) AddRouter();
            break;
        case kCmdRemoveRouter:
            if (tree) RemoveRouter(treeAddress(*tree));
            break;
        case kCmdRouterProperties:
            if (tree) RouterProperties(treeAddress(*tree));
            break;
        case kCmdProgramListExpander:
            if (row && isExpanderRow(*row)) ProgramExpander(rowAddress(*row));
            break;
        case kCmdProgramTreeExpander:
            if (tree) ProgramExpander(treeAddress(*tree));
            break;
        case kCmdProgramRouter:
            if (tree) ProgramRouter(treeAddress(*tree));
            break;
        case kCmdReadTreeExpander:
            if (tree) ReadExpander(treeAddress(*tree), false);
            break;
        case kCmdReadListExpander:
            if (row && isExpanderRow(*row)) ReadExpander(rowAddress(*row), false);
            break;
        case kCmdCollectAll:
            if (tree) ReadAllProperties();
            break;
        case kCmdReadRouter:
            if (tree) ReadRouter(treeAddress(*tree), false);
            break;
        case kCmdClearExpander:
            // From both menus: the selected row's expander when there is one.
            ClearExpander(row ? rowAddress(*row) : treeAddress(*tree));
            break;
        case kCmdClearRouter:
            if (tree) ClearRouter(treeAddress(*tree));
            break;
        case kCmdRestartExpander:
            // Follows the same choice as ClearExpander: the row's expander when a row is selected,
            // otherwise the tree item's node.
            RestartExpander(row ? rowAddress(*row) : treeAddress(*tree));
            break;
        case kCmdGreenLed:
        case kCmdRedLed:
        case kCmdIndicationOff:
        case kCmdLaserOn:
        case kCmdLaserOff:
            // The five remote-control commands share one path; RemoteControlCode turns the command
            // id into the code sent with the request.
            if (row && !isExpanderRow(*row)) RemoteControlDevice(*row, RemoteControlCode(id));
            break;
        case kCmdIgnoreAddress:
        case kCmdActivateAddress:
        case kCmdActivateEverything:
            // The command id itself is passed on, because SetDeviceBypass derives both the slot
            // and the item of the request from it.
            if (row && !isExpanderRow(*row)) SetDeviceBypass(*row, id);
            break;
        case kCmdAddSystemDevice:
            if (tree) AddSystemDevice();
            break;
        case kCmdSystemDeviceProperties:
            if (tree) SystemDeviceProperties(*tree);
            break;
        case kCmdRemoveSystemDevice:
            if (tree) RemoveSystemDevice(*tree);
            break;
        case kCmdProgramSystemDevice:
            if (tree) ProgramSystemDevice(*tree);
            break;
        default:
            // Unknown ids fall through to the refill below.
            break;
    }
    FillDeviceList();
}

int CConfig::NewSystem() {
    return vessari::NewSystem(m_state, m_systemUi);
}

void CConfig::SystemProperties() {
    SystemModel& m = m_state.model();
    // A full copy of the model taken before the sheet runs, so the comparison can mark what the
    // sheet changed.
    const auto snapshot = std::make_unique<SystemModel>(m);
    const bool showCodes = SettingsFlags::ShowCodes::test(m_state.settings.Flags);
    RunSystemPropertySheet(m, showCodes, m_state.messages(), this);
    // Marks are applied whether the sheet ended with OK or Cancel.
    ApplySystemMarks(m, CompareSystemProperties(*snapshot, m));
    // Also after Cancel: an unsaved model is shown anew.
    if (isSaved(m)) return;
    FillTree();
    FillDeviceList();
}

void CConfig::AddCentralNode() {
    // Each node command builds a temporary NodeEditor over the shared model, random source, flags,
    // messages and node UI. No editor state outlives the call.
    NodeEditor(m_state.model(), m_state.random, m_state.settings.Flags, m_state.messages(), m_nodeUi)
        .AddCentralNode();
}

void CConfig::AddExpander(std::uint32_t parentData) {
    NodeEditor(m_state.model(), m_state.random, m_state.settings.Flags, m_state.messages(), m_nodeUi)
        .AddExpander(parentData);
}

void CConfig::AddRouter() {
    NodeEditor(m_state.model(), m_state.random, m_state.settings.Flags, m_state.messages(), m_nodeUi)
        .AddRouter();
}

void CConfig::RemoveExpander(std::uint32_t address) {
    NodeEditor(m_state.model(), m_state.random, m_state.settings.Flags, m_state.messages(), m_nodeUi)
        .RemoveExpander(address);
}

void CConfig::RemoveRouter(std::uint32_t address) {
    NodeEditor(m_state.model(), m_state.random, m_state.settings.Flags, m_state.messages(), m_nodeUi)
        .RemoveRouter(address);
}

int CConfig::ExpanderProperties(std::uint32_t address) {
    const int n = FindExpanderByAddress(m_state.model(), address);
    // Indices 0 to kExpanderCount-1 are expanders; an address that maps outside that range returns
    // 0 without showing a sheet.
    if (n < 0 || n >= kExpanderCount) return 0;  // a placeholder item has no expander
    return runNodeSheet(n);
}

int CConfig::RouterProperties(std::uint32_t address) {
    const int node = FindExpanderByAddress(m_state.model(), address);
    // Router nodes occupy the indices from kExpanderCount up to kNodeCount-1, after the expanders.
    if (node < kExpanderCount || node >= kNodeCount) return 0;
    return runNodeSheet(node);
}

// Returns 1 when the sheet was confirmed, otherwise 0. Whatever the outcome, the node is compared
// with the snapshot and marks are applied. The views are refilled only when ApplyCompareMarks
// reports a change, and partition masks are recalculated only for expanders.
int CConfig::runNodeSheet(int node) {
    SystemModel& m = m_state.model();
    const auto snapshot = std::make_unique<SystemModel>(m);
    const bool showCodes = SettingsFlags::ShowCodes::test(m_state.settings.Flags);
    const int confirmed = RunNodePropertySheet(m, node, showCodes, m_state.messages(), this) ? 1 : 0;
    const int result = CompareModelPart(node, *snapshot, m);
    if (ApplyCompareMarks(m, node, result)) {
        if (node < kExpanderCount) RecalcPartitionMasks(m, m_state.monitor);
        FillTree();
        FillDeviceList();
    }
    return confirmed;
}

void CConfig::EditComment() {
    const auto data = selectedRowData();
    if (!data) return;
    // Comments are kept per expander and slot as fixed 32-byte fields in code page 1251. The text
    // is converted to UTF-8 for the dialog and back to 1251 on OK.
    const int expander = static_cast<int>(ListItemDataBits::Expander::get(*data));
    const int slot = static_cast<int>(ListItemDataBits::Slot::get(*data));
    SystemModel& m = m_state.model();
    // Binding a reference to the array keeps its size, so sizeof gives the full 32 bytes for the
    // read and the write.
    char(&field)[32] = m.Comments[expander][slot];
    CCustomComments editor(m_state.messages(), this);
    editor.m_strText = QString::fromStdString(cp1251ToUtf8(fieldText(field, sizeof field)));
    if (editor.exec() == QDialog::Accepted) {
        setFieldText(field, sizeof field, utf8ToCp1251(editor.m_strText.toStdString()));
        // Only an accepted dialog marks the model unsaved; the list is refilled either way.
        setSaved(m, false);
    }
    FillDeviceList();
}

// Shared by Enter in the list and by a double-click. Expander rows open the node sheet and device
// rows open the device sheet.
void CConfig::openSelectedRow() {
    const auto data = selectedRowData();
    if (!data) return;
    if (isExpanderRow(*data)) {
        ExpanderProperties(rowAddress(*data));
        return;
    }
    // A global control unit listed under another expander is the CN's: it opens nothing.
    const int expander = static_cast<int>(ListItemDataBits::Expander::get(*data));
    const int slot = static_cast<int>(ListItemDataBits::Slot::get(*data));
    // Expander 0 is exempt, so a global control unit on the CN itself still opens its sheet.
    if (expander != 0 && IsGlobalControlUnit(slot, expander, m_state.model())) return;
    DeviceProperties(*data);
}

void CConfig::onListDoubleClicked(int row, int column) {
    if (row < 0) return;
    // The clicked row is selected first, because EditComment and openSelectedRow both read the
    // selection.
    selectRow(row);
    if (column == kColComments) {
        EditComment();
        return;
    }
    openSelectedRow();
}

// Returns true when the key is consumed. Enter and Return on the list work even when the tab is
// hidden. Delete only works while the tab is visible, and any other key is passed on.
bool CConfig::onKey(QObject* watched, QKeyEvent* event) {
    const int key = event->key();
    if (watched == m_list && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        openSelectedRow();
        return true;
    }
    if (key != Qt::Key_Delete || !isVisible()) return false;
    if (watched == m_list) {
        const auto row = selectedRowData();
        if (row && isExpanderRow(*row)) RemoveExpander(rowAddress(*row));
        if (row && !isExpanderRow(*row)) DeleteChildDevice(*row);
        // Delete on the list is consumed even with no row selected.
        return true;
    }
    const auto tree = selectedTreeData();
    if (tree && TreeItemDataBits::Kind::get(*tree) == kTreeKindSystemDevice) {
        RemoveSystemDevice(*tree);
        return true;
    }
    // A Delete on the tree with no selection, or on an item that is neither a system device nor a
    // node, is consumed without doing anything.
    if (!tree || TreeItemDataBits::Kind::get(*tree) != kTreeKindNode) return true;
    if (isRouterItem(m_state.model(), *tree)) {
        RemoveRouter(treeAddress(*tree));
    } else {
        RemoveExpander(treeAddress(*tree));
    }
    return true;
}

}  // namespace vessari
