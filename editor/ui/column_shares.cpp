// Column widths of a list as shares of its width.
#include "editor/ui/column_shares.h"

#include <QTableWidget>

namespace vessari {

void SetColumnShares(QTableWidget* table, std::initializer_list<double> shares) {
    const int width = table->viewport()->width();
    int column = 0;
    for (double share : shares) table->setColumnWidth(column++, static_cast<int>(width * share));
}

}  // namespace vessari
