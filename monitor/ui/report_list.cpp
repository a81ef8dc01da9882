// The monitoring tabs' list views.
#include "monitor/ui/report_list.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>
#include <limits>
#include <vector>

#include "core/ui/item_table.h"

namespace vessari {

QTableWidget* MakeReportList(QWidget* parent, const char* id) {
    auto* list = new ItemTable(0, 1, parent);
    list->setObjectName(id);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    return list;
}

void SetListColumns(QTableWidget* list, std::span<const ListColumn> columns) {
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    for (const ListColumn& c : columns) titles << c.title;
    list->setHorizontalHeaderLabels(titles);
    // The widths were chosen for a smaller dialog font; a title never reads cut, and a shown list keeps
    // every column in sight, room kept for a vertical scroll bar that rows may bring.
    std::vector<int> widths;
    for (const ListColumn& c : columns) widths.push_back(c.width);
    int room = std::numeric_limits<int>::max();
    if (list->isVisible()) {
        const QScrollBar* bar = list->verticalScrollBar();
        room = list->viewport()->width() - (bar->isVisible() ? 0 : bar->sizeHint().width());
    }
    FitColumnWidths(list->horizontalHeader(), std::move(widths), room);
}

void SetListCell(QTableWidget* list, int row, int column, const std::string& text) {
    const QString value = QString::fromStdString(text);
    QTableWidgetItem* item = list->item(row, column);
    if (item == nullptr) {
        list->setItem(row, column, new QTableWidgetItem(value));
    } else if (item->text() != value) {
        item->setText(value);
    }
}

int SelectedListRow(const QTableWidget* list) {
    // From the selection itself: a click makes its row current before it selects it.
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

}  // namespace vessari
