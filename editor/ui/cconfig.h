// The Configuration tab: topology tree, device list of the selected item and the statistics text.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

#include "core/app_state.h"
#include "core/ui/main_window_link.h"
#include "editor/config_tree.h"
#include "editor/device_list.h"
#include "editor/list_sort_marks.h"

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
    bool m_columnsSized = false;
};

}  // namespace vessari
