// The monitoring tabs' list views.
#include "monitor/ui/report_list.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>

#include <algorithm>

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
    // The widths were chosen for a smaller dialog font; a title never reads cut.
    const QHeaderView* header = list->horizontalHeader();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        list->setColumnWidth(i, std::max(columns[i].width, header->sectionSizeHint(i)));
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
