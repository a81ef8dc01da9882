// The Configuration tab: topology tree, device list of the selected item, the statistics text, the context
// menus and the node commands.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/link/ram_rom_access.h"
#include "core/ui/main_window_link.h"
#include "editor/config_menus.h"
#include "editor/config_tree.h"
#include "editor/device_list.h"
#include "editor/list_sort_marks.h"
#include "editor/ui/config_child_ui.h"
#include "editor/ui/config_node_ui.h"
#include "editor/ui/config_system_device_ui.h"
#include "editor/ui/config_system_ui.h"

class QKeyEvent;
class QPlainTextEdit;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vessari {

class CConfig : public QWidget {
    Q_OBJECT
public:
    // Item data roles of the tree's and the list's items (a list row keeps them in its column 0 item).
    static constexpr int kItemDataRole = Qt::UserRole;       // TreeItemData / ListItemData word
    static constexpr int kImageRole = Qt::UserRole + 1;      // index into the image list
    static constexpr int kCutRole = Qt::UserRole + 2;        // dimmed: not programmed or not stored
    static constexpr int kTreeIndexRole = Qt::UserRole + 3;  // tree items: index into the built tree

    CConfig(AppState& state, MainWindowLink& mainWindow, QWidget* parent = nullptr);
    ~CConfig() override;

    // Rebuilds the tree from the model; the list of the old selection goes with it.
    void FillTree();
    // Rebuilds the list for the selected tree item, then the statistics and the title.
    void FillDeviceList();
    // Rewrites the statistics text.
    void ShowStatistics();
    bool HasSystemDevices() const;

    // The tree item of expander 0-15 or router 16-31 since the last rebuild, or nullptr.
    QTreeWidgetItem* treeItemOfNode(int node) const;
    // Selects the tree item with this data word; false when no item has it.
    bool SelectTreeItem(std::uint32_t data);

    // The context menus at a position of the tree's or the list's viewport; a chosen entry runs its command.
    void OnTreeContextMenu(const QPoint& pos);
    void OnListContextMenu(const QPoint& pos);
    // Runs a command number on the selected tree item or list row, then rebuilds the list.
    void OnCommand(int id);

    // Replaces the model by a new empty system: 1 when made, 0 when the user cancelled.
    int NewSystem();
    // The system property sheet; afterwards the marks, and the views rebuilt while the model is unsaved.
    void SystemProperties();
    void AddCentralNode();
    void AddExpander(std::uint32_t parentData);
    void AddRouter();
    void RemoveExpander(std::uint32_t address);
    void RemoveRouter(std::uint32_t address);
    // The expander and router sheets: 1 when the user confirmed with OK, else 0.
    int ExpanderProperties(std::uint32_t address);
    int RouterProperties(std::uint32_t address);
    // The selected row's comment in the comment editor.
    void EditComment();
    // Writes the model's configuration into the expander or router at this address through the programming
    // engine (in static routing an expander's master is checked first), then rebuilds tree and list.
    void ProgramExpander(std::uint32_t address);
    void ProgramRouter(std::uint32_t address);
    // Reads the node at this address back into the model; 1 when its window ended with OK, 2 when the node
    // is not found or the window ended with Cancel. Tree and list are rebuilt.
    int ReadExpander(std::uint32_t address, bool quiet);
    int ReadRouter(std::uint32_t address, bool quiet);
    // "Collect all system properties": the CN, then every present expander and router.
    void ReadAllProperties();
    // Clears the node at this address through the engine; the list is rebuilt.
    void ClearExpander(std::uint32_t address);
    void ClearRouter(std::uint32_t address);
    // The memory dump of the expander on the port into the program directory (0, 1 or 2), and the RAM/ROM
    // tool; both hold the link while they run.
    int DumpExpanderMemory();
    void OpenRamRomTool();
    // Control commands through the engine, then the list is rebuilt: the restart of the expander at this
    // address, a remote control code to the device of a list row, and its bypass (47 ignore, 48 activate,
    // 49 activate every address).
    void RestartExpander(std::uint32_t address);
    void RemoteControlDevice(std::uint32_t rowData, std::uint8_t code);
    void SetDeviceBypass(std::uint32_t rowData, int command);

    // Child devices (cconfig_devices.cpp). `itemData` is the target expander's tree item data, `rowData` a
    // device row's list item data.
    void AddChildDevice(std::uint32_t itemData);
    void DeleteChildDevice(std::uint32_t rowData);
    // The child device sheet of the device an item code (bits 0-5 slot, 16-19 expander) names; with slot 0
    // the given record and block of a device not placed yet. 1 when its last showing ended with OK, else 0.
    int DeviceProperties(std::uint32_t itemCode, ChildDeviceRecord* record = nullptr,
                         DeviceExtBlock* block = nullptr);
    void ProgramChildDevice(std::uint32_t rowData);
    // Programs the device with its radio settings registered anew; its "not delivered" mark is put back.
    void ReinitiateChildDevice(std::uint32_t rowData);
    // Reads the device back from its expander, then opens its sheet.
    void ReadChildDevice(std::uint32_t rowData);
    // System devices; `itemData` is the tree item data 0x800 | slot 1-8 (the add command needs none).
    void AddSystemDevice();
    void RemoveSystemDevice(std::uint32_t itemData);
    // The device's property sheet (none for a keypad), then the Saved comparison and the views rebuilt.
    void SystemDeviceProperties(std::uint32_t itemData);
    // Writes the device's slot and blocks into the CN through the engine, then rebuilds the tree.
    void ProgramSystemDevice(std::uint32_t itemData);
    // The engine's removal of slot 0-7 from the CN; true only when its window ended with OK.
    bool RunSystemDeviceRemoval(int slot, const std::string& caption);

    // Runs the engine's clearing of node 0-31 under a caption; true only when its window ended with OK.
    using ClearingRunner = std::function<bool(int node, const std::string& caption)>;
    void setClearingRunner(ClearingRunner runner) { m_clearingRunner = std::move(runner); }
    const ClearingRunner& clearingRunner() const { return m_clearingRunner; }

    AppState& state() { return m_state; }
    MainWindowLink& mainWindow() { return m_mainWindow; }
    const std::vector<QIcon>& images() const { return m_images; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QTreeWidgetItem* makeTreeItem(int index);
    void showRows(const std::vector<int>& order);
    void selectRow(int row);
    int selectedTreeIndex() const;
    int selectedRow() const;
    std::optional<std::uint32_t> selectedTreeData() const;
    std::optional<std::uint32_t> selectedRowData() const;
    // Shows the entries as a menu at a viewport position; the chosen command, or 0.
    int runMenu(QWidget* view, const QPoint& pos, const std::vector<MenuEntry>& entries);
    // A device operation in the engine's progress window; true when the window ended with OK.
    bool runDeviceOperation(std::uint32_t rowData, int operation, const std::string& caption);
    int runNodeSheet(int node);
    // Node programming in the engine's progress window.
    void runProgramming(int node, const std::string& caption);
    // Reads node n (0-31): 1 when its window ended with OK, else 2; the runner's result in `result`.
    int readNode(int node, bool quiet, int* result = nullptr);
    // The other system's texts go with the model it came from.
    void forgetOtherSystem();
    bool runClearing(int node, const std::string& caption);
    // A request in the engine's progress window; how its window ended (QDialog::Accepted on OK). `result`,
    // when given, gets the runner's own result.
    int runRequest(int node, int operation, int param, int item, const std::string& caption,
                   bool quiet = false, int* result = nullptr);
    // Enter on the list and a double click outside the comment column.
    void openSelectedRow();
    void onListDoubleClicked(int row, int column);
    bool onKey(QObject* watched, QKeyEvent* event);
    void onHeaderClicked(int column);
    void showSortMark();
    void sizeColumns();

    AppState& m_state;
    MainWindowLink& m_mainWindow;
    std::vector<QIcon> m_images;
    QTreeWidget* m_tree = nullptr;
    QTableWidget* m_list = nullptr;
    QPlainTextEdit* m_statistics = nullptr;
    QString m_strStatistics;  // the text the statistics edit shows

    ConfigTree m_treeModel;                                  // what the tree shows
    std::array<QTreeWidgetItem*, kNodeCount> m_nodeItems{};  // the items of expanders and routers
    std::vector<DeviceListRow> m_rows;  // list rows in insertion order with their sort texts
    ListSortMarks m_sortMarks;
    bool m_fittingColumns = false;   // while the columns are set to their shares of the list's width
    bool m_columnsByPerson = false;  // a person has set a column's width: the widths are theirs from then on
    ConfigNodeUi m_nodeUi{*this};
    ConfigChildUi m_childUi{*this};
    ConfigSystemUi m_systemUi{*this};
    ConfigSystemDeviceUi m_systemDeviceUi{*this};
    ClearingRunner m_clearingRunner;
    RamRomInputs m_ramRomInputs;  // the RAM/ROM tool's inputs, kept for the run of the program
};

}  // namespace vessari
