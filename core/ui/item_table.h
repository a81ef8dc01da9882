// The one table widget of the programs' windows, and how a table shows every column.
#pragma once

#include <QTableWidget>

#include <vector>

class QHeaderView;

namespace vessari {

// A person leaves the table with Tab and Shift+Tab like any other control and moves inside it with the
// arrows. Qt's own table moves from cell to cell on Tab and wraps round at its end, so a table of one row
// never lets the focus go.
class ItemTable : public QTableWidget {
public:
    explicit ItemTable(QWidget* parent = nullptr) : QTableWidget(parent) { setTabKeyNavigation(false); }
    ItemTable(int rows, int columns, QWidget* parent = nullptr) : QTableWidget(rows, columns, parent) {
        setTabKeyNavigation(false);
    }
};

// Every column as wide as its title and its cells, and the table never narrower than its columns with a
// vertical scroll bar, so that the window's layout makes room for all of them and none is cut or scrolled
// out of sight. Called again after the cells change where they may grow.
void ShowEveryColumn(QTableView* table);

// Sets the columns of a list to the widths asked for, none narrower than its title nor than its entry in
// `least` (the widest cell text, where a column must show its cells whole). When they do not all fit into
// `room` pixels, each gives way in proportion to what it has beyond that least width, so that every column
// stays in sight as long as the least widths themselves fit, and together they fill the room.
void FitColumnWidths(QHeaderView* header, std::vector<int> widths, int room,
                     const std::vector<int>& least = {});

}  // namespace vessari
