// The Configuration tab.
#include "editor/ui/cconfig.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <numeric>
#include <vector>

#include "core/ui/item_table.h"
#include "editor/system_statistics.h"
#include "editor/ui/config_images.h"
#include "editor/ui/cp1251_text.h"

namespace vessari {
namespace {

// The titles and shares are indexed by the list's column constants (kColDevice, kColPartition, and
// so on), in order.
const char* const kColumnTitles[kListColumnCount] = {"Device",    "Address", "Type",
                                                     "Partition", "Prog.",   "Comments"};
// Column widths as shares of the list's width.
constexpr double kColumnShares[kListColumnCount] = {1.0 / 3, 0.2, 0.5, 1.0 / 6, 1.0 / 6, 1.0 / 3};

// The palette's disabled text brush is used to dim cut items, meaning those not programmed or not
// stored.
QBrush dimmedBrush(const QWidget* widget) {
    return widget->palette().brush(QPalette::Disabled, QPalette::Text);
}

}  // namespace

CConfig::CConfig(AppState& state, MainWindowLink& mainWindow, QWidget* parent)
    : QWidget(parent), m_state(state), m_mainWindow(mainWindow), m_images(BuildConfigImages()) {
    setObjectName("dialog130");
    // Removing a programmed node clears it through the engine first.
    m_clearingRunner = [this](int node, const std::string& caption) { return runClearing(node, caption); };
    buildControls();
    FillTree();  // also empties the list: nothing is selected yet
}

// The tab's exchanges leave the port open; it goes with the tab.
CConfig::~CConfig() {
    m_state.comPort.Close();
}

void CConfig::buildControls() {
    // The tab's two service commands have no menu entry; these keys send them.
    const auto serviceKey = [this](const QKeySequence& keys, int command, const char* name) {
        auto* shortcut = new QShortcut(keys, this, [this, command] { OnCommand(command); });
        // The shortcuts fire only while focus is inside this tab.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setObjectName(name);
    };
    serviceKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), kCmdRamRomTool, "cmd36");
    serviceKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), kCmdDumpMemory, "cmd23");

    auto* frame = new QFrame(this);
    frame->setObjectName("1090");
    frame->setFrameShape(QFrame::StyledPanel);

    m_tree = new QTreeWidget(frame);
    m_tree->setObjectName("1002");
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport filter sees mouse presses, which mark the model as touched; the tree filter
    // sees key presses for onKey.
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    // Each change of the tree selection rebuilds the device list for the newly selected item.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CConfig::FillDeviceList);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CConfig::OnTreeContextMenu);

    m_statistics = new QPlainTextEdit(frame);
    m_statistics->setObjectName("1001");
    m_statistics->setReadOnly(true);

    auto* treeLayout = new QVBoxLayout(frame);
    treeLayout->addWidget(new QLabel("Network topology", frame));
    treeLayout->addWidget(m_tree, 3);
    treeLayout->addWidget(m_statistics, 1);

    m_list = new ItemTable(0, kListColumnCount, this);
    m_list->setObjectName("1005");
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->installEventFilter(this);
    // The list itself is watched for keys, and its viewport for resizes that re-fit the columns.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CConfig::OnListContextMenu);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, &CConfig::onListDoubleClicked);
    QStringList titles;
    for (const char* title : kColumnTitles) titles << title;
    m_list->setHorizontalHeaderLabels(titles);
    auto* header = m_list->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &CConfig::onHeaderClicked);
    // Resizes made by sizeColumns are excluded through m_fittingColumns, so only a person's drag
    // fixes the widths.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!m_fittingColumns) m_columnsByPerson = true;
    });
    // Shows the sort mark's state before any column has been clicked.
    showSortMark();

    auto* layout = new QGridLayout(this);
    layout->addWidget(frame, 0, 0, 2, 1);
    layout->addWidget(new QLabel("Child devices", this), 0, 1);
    layout->addWidget(m_list, 1, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 2);
}

void CConfig::FillTree() {
    m_mainWindow.UpdateTitle();
    {
        // The items go without selection signals; the list of the old selection is emptied below.
        const QSignalBlocker block(m_tree);
        m_tree->clear();
        // clear() deleted the old items, so their node pointers are reset before makeTreeItem
        // records the new ones.
        m_nodeItems.fill(nullptr);
        m_treeModel = BuildConfigTree(m_state.model());
        // The tree is built recursively from item 0 of the built tree model.
        m_tree->addTopLevelItem(makeTreeItem(0));
        m_tree->expandAll();
    }
    // After clear() nothing is selected, so this empties the list and returns early. That is why
    // the statistics are shown explicitly next.
    FillDeviceList();
    ShowStatistics();
    m_mainWindow.UpdateTitle();
}

QTreeWidgetItem* CConfig::makeTreeItem(int index) {
    const ConfigTreeItem& source = m_treeModel.items[index];
    auto* item = new QTreeWidgetItem(QStringList{fromCp1251(source.text)});
    item->setIcon(0, m_images.at(source.image));
    item->setData(0, kItemDataRole, source.data);
    item->setData(0, kImageRole, source.image);
    item->setData(0, kTreeIndexRole, index);
    item->setData(0, kCutRole, source.look == ItemLook::Cut);
    if (source.look == ItemLook::Bold) {
        QFont font = m_tree->font();
        font.setBold(true);
        item->setFont(0, font);
    }
    if (source.look == ItemLook::Cut) item->setForeground(0, dimmedBrush(m_tree));
    // Items whose node lies outside 0-31 are not recorded for treeItemOfNode.
    if (source.node >= 0 && source.node < kNodeCount) m_nodeItems[source.node] = item;
    for (int child : source.children) item->addChild(makeTreeItem(child));
    return item;
}

void CConfig::FillDeviceList() {
    // The old selection is restored by row position, not by device. After a rebuild, the same row
    // index may hold a different device.
    const int remembered = selectedRow();
    m_rows.clear();
    m_list->setRowCount(0);
    const int selected = selectedTreeIndex();
    // With no tree selection the list stays empty, and the statistics and title are left
    // unchanged.
    if (selected < 0) return;
    m_rows = BuildDeviceList(m_state.model(), m_treeModel, selected);
    std::vector<int> order(m_rows.size());
    // The identity order shows the rows in the order BuildDeviceList returned them.
    std::iota(order.begin(), order.end(), 0);
    showRows(order);
    selectRow(remembered);
    ShowStatistics();
    m_mainWindow.UpdateTitle();
}

void CConfig::showRows(const std::vector<int>& order) {
    // Blocking signals keeps the refill from emitting selection changes row by row.
    const QSignalBlocker block(m_list);
    m_list->setRowCount(static_cast<int>(order.size()));
    const QBrush dimmed = dimmedBrush(m_list);
    for (int r = 0; r < static_cast<int>(order.size()); ++r) {
        // `order` maps each displayed row to its index in m_rows. For example, order {2,0,1} shows
        // m_rows[2] first.
        const DeviceListRow& row = m_rows[order[r]];
        for (int c = 0; c < kListColumnCount; ++c) {
            const QString text = fromCp1251(row.texts[c]);
            auto* cell = new QTableWidgetItem(text);
            cell->setToolTip(text);
            if (c == kColPartition || c == kColProg) cell->setTextAlignment(Qt::AlignCenter);
            if (row.cut) cell->setForeground(dimmed);
            m_list->setItem(r, c, cell);
        }
        // Only the column 0 item carries the row's data, image and cut roles. The rest of the
        // class reads them from there.
        auto* first = m_list->item(r, kColDevice);
        first->setIcon(m_images.at(row.image));
        first->setData(kItemDataRole, row.data);
        first->setData(kImageRole, row.image);
        first->setData(kCutRole, row.cut);
    }
}

void CConfig::selectRow(int row) {
    // A row of -1 or beyond the current row count selects nothing.
    if (row < 0 || row >= m_list->rowCount()) return;
    m_list->setCurrentCell(row, 0);
    m_list->selectRow(row);
    m_list->scrollToItem(m_list->item(row, 0));
}

int CConfig::selectedTreeIndex() const {
    const auto items = m_tree->selectedItems();
    if (items.isEmpty()) return -1;
    // With single selection, the first selected item is the only one; its role gives an index into
    // m_treeModel.items.
    return items.front()->data(0, kTreeIndexRole).toInt();
}

int CConfig::selectedRow() const {
    const auto rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CConfig::ShowStatistics() {
    // The text's "\r\n" line endings are turned into "\n" before it is shown.
    m_strStatistics = QString::fromStdString(StatisticsText(m_state.model())).replace("\r\n", "\n");
    m_statistics->setPlainText(m_strStatistics);
}

bool CConfig::HasSystemDevices() const {
    return vessari::HasSystemDevices(m_state.model());
}

QTreeWidgetItem* CConfig::treeItemOfNode(int node) const {
    if (node < 0 || node >= kNodeCount) return nullptr;
    return m_nodeItems[node];
}

void CConfig::onHeaderClicked(int column) {
    // click() updates the marks and reports whether this column now sorts ascending.
    const bool ascending = m_sortMarks.click(column);
    showSortMark();
    // Keep the selected row selected wherever it moves.
    const int selected = selectedRow();
    const QVariant selectedData =
        selected >= 0 ? m_list->item(selected, kColDevice)->data(kItemDataRole) : QVariant();
    showRows(SortedRowOrder(m_rows, column, ascending));
    if (!selectedData.isValid()) return;
    for (int r = 0; r < m_list->rowCount(); ++r) {
        if (m_list->item(r, kColDevice)->data(kItemDataRole) == selectedData) selectRow(r);
    }
}

// Qt draws its ascending indicator as the sort-down mark, so the indicator's order is the rows' order.
void CConfig::showSortMark() {
    auto* header = m_list->horizontalHeader();
    const int column = m_sortMarks.lastColumn();
    switch (m_sortMarks.mark(column)) {
        case SortMark::Up:
            header->setSortIndicator(column, Qt::DescendingOrder);
            break;
        case SortMark::Down:
            header->setSortIndicator(column, Qt::AscendingOrder);
            break;
        case SortMark::None:
            // Column -1 removes the indicator from every section.
            header->setSortIndicator(-1, Qt::AscendingOrder);
            break;
    }
}

void CConfig::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Sizing runs after the base show, so the list's visibility and width are current.
    sizeColumns();
}

// The columns share the list's width, from when the tab is first shown. A tab shown as the window starts
// gets its final width only after that first showing, so the shares follow the list's width until a person
// sets a column's width.
void CConfig::sizeColumns() {
    const int width = m_list->viewport()->width();
    // Nothing is fitted once a person has set a width, while the list is hidden, or at zero width.
    if (m_columnsByPerson || !m_list->isVisible() || width <= 0) return;
    // The shares add up to more than the width; the columns give way so that all of them are seen.
    std::vector<int> widths;
    // The shares total 1.7. At a width of 600 they ask for 200, 120, 300, 100, 100 and 200 (1020
    // in all), and FitColumnWidths narrows them to fit 600.
    for (const double share : kColumnShares) widths.push_back(static_cast<int>(width * share));
    // The rollback keeps m_fittingColumns true only for this call, so the sectionResized signals
    // it causes are not taken as a person's resize.
    const QScopedValueRollback fitting(m_fittingColumns, true);
    FitColumnWidths(m_list->horizontalHeader(), std::move(widths), width);
}

bool CConfig::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) sizeColumns();
    // A click in the tree counts as touching the model.
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonPress)
        m_state.untouchedNew = false;
    // When onKey handles a key press on the tree or the list, the event is consumed there and goes
    // no further.
    if ((watched == m_tree || watched == m_list) && event->type() == QEvent::KeyPress &&
        onKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace vessari
