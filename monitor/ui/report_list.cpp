// The monitoring tabs' list views.
#include "monitor/ui/report_list.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolTip>

#include <algorithm>
#include <limits>
#include <vector>

#include "core/ui/item_table.h"

namespace vessari {
namespace {

class LabelTips final : public QObject {
public:
    explicit LabelTips(QTableWidget* list) : QObject(list), m_list(list) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_list->indexAt(help->pos());
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = m_list->visualRect(index);
        // The cell draws its text inside the style's margins on either side.
        const int margin = m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
        if (!index.isValid() || m_list->fontMetrics().horizontalAdvance(text) <= cell.width() - 2 * margin) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(help->globalPos(), text, m_list->viewport(), cell);
        return true;
    }

private:
    QTableWidget* m_list;
};

}  // namespace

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

namespace {

// The widths were chosen for a smaller dialog font; a title (and a cell, where `least` asks) never reads cut,
// and a shown list keeps every column in sight, room kept for a vertical scroll bar that rows may bring.
void fitColumns(QTableWidget* list, std::span<const ListColumn> columns, const std::vector<int>& least) {
    std::vector<int> widths;
    for (const ListColumn& c : columns) widths.push_back(c.width);
    int room = std::numeric_limits<int>::max();
    if (list->isVisible()) {
        const QScrollBar* bar = list->verticalScrollBar();
        room = list->viewport()->width() - (bar->isVisible() ? 0 : bar->sizeHint().width());
    }
    FitColumnWidths(list->horizontalHeader(), std::move(widths), room, least);
}

}  // namespace

void SetListColumns(QTableWidget* list, std::span<const ListColumn> columns) {
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    for (const ListColumn& c : columns) titles << c.title;
    list->setHorizontalHeaderLabels(titles);
    fitColumns(list, columns, {});
}

void FitListCells(QTableWidget* list, std::span<const ListColumn> columns) {
    std::vector<int> least;
    bool cut = false;
    const QAbstractItemView* view = list;  // the table's own override is not public
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        least.push_back(view->sizeHintForColumn(c));
        cut = cut || least.back() > list->columnWidth(c);
    }
    if (cut) fitColumns(list, columns, least);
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

void EnableLabelTips(QTableWidget* list) {
    list->viewport()->installEventFilter(new LabelTips(list));
}

int SelectedListRow(const QTableWidget* list) {
    // From the selection itself: a click makes its row current before it selects it.
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

}  // namespace vessari
