// The one table widget of the programs' windows: a person leaves it with Tab and Shift+Tab like any other
// control and moves inside it with the arrows. Qt's own table moves from cell to cell on Tab and wraps round
// at its end, so a table of one row never lets the focus go.
#pragma once

#include <QTableWidget>

namespace vessari {

class ItemTable : public QTableWidget {
public:
    explicit ItemTable(QWidget* parent = nullptr) : QTableWidget(parent) { setTabKeyNavigation(false); }
    ItemTable(int rows, int columns, QWidget* parent = nullptr) : QTableWidget(rows, columns, parent) {
        setTabKeyNavigation(false);
    }
};

}  // namespace vessari
