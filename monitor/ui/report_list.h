// The list views of the monitoring tabs: a read-only table with full-row selection, columns from a table of
// titles and widths, and cells written only when their text changes.
#pragma once

#include <span>
#include <string>

class QTableWidget;
class QWidget;

namespace vessari {

struct ListColumn {
    const char* title;
    int width;  // pixels
};

QTableWidget* MakeReportList(QWidget* parent, const char* id);
// The columns become `columns`, each at least as wide as its title; the rows stay.
void SetListColumns(QTableWidget* list, std::span<const ListColumn> columns);
// The widths of `columns` again where a cell's text has grown wider than its column: every column then at
// least as wide as its widest text, the others giving way while the list has room.
void FitListCells(QTableWidget* list, std::span<const ListColumn> columns);
// Repainting is left alone when the cell already holds the text.
void SetListCell(QTableWidget* list, int row, int column, const std::string& text);
// A cell whose column cuts its text shows the whole text in a tip under the pointer.
void EnableLabelTips(QTableWidget* list);
// The selected row, -1 for none.
int SelectedListRow(const QTableWidget* list);

}  // namespace vessari
