// Column widths of a list as shares of its width.
#include "editor/ui/column_shares.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace vessari {

void SetColumnShares(QTableWidget* table, std::initializer_list<double> shares) {
    const int width = table->viewport()->width();
    int column = 0;
    // A share never cuts its column's title.
    for (double share : shares) {
        table->setColumnWidth(column, std::max(static_cast<int>(width * share),
                                               table->horizontalHeader()->sectionSizeHint(column)));
        ++column;
    }
}

}  // namespace vessari
