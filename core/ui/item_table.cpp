// How a table shows every column.
#include "core/ui/item_table.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <numeric>

namespace vessari {

void ShowEveryColumn(QTableView* table) {
    // The columns take their content widths first, so the header's length becomes their sum.
    table->resizeColumnsToContents();
    // A hidden row header adds nothing to the width.
    const int verticalHeader =
        table->verticalHeader()->isHidden() ? 0 : table->verticalHeader()->sizeHint().width();
    // Columns plus row header, scroll bar and a frame on both sides: for example 400 + 30 + 17 + 2
    // × 1 = 449 px.
    table->setMinimumWidth(table->horizontalHeader()->length() + verticalHeader +
                           table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth());
}

void FitColumnWidths(QHeaderView* header, std::vector<int> widths, int room, const std::vector<int>& least) {
    std::vector<int> titles;
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
        titles.push_back(header->sectionSizeHint(i));
        if (static_cast<std::size_t>(i) < least.size()) titles[i] = std::max(titles[i], least[i]);
        widths[i] = std::max(widths[i], titles[i]);
    }
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    const int slack = total - std::accumulate(titles.begin(), titles.end(), 0);
    // The columns shrink only when they overflow and have width beyond their titles; otherwise
    // they are set as asked, even past the room.
    if (total > room && slack > 0) {
        // For example, widths 150 and 250, titles 100 and 100, room 300: the total is 400 and the
        // slack 200, so keep is 0.5 and the widths become 125 and 175, exactly 300.
        const double keep = std::max(0.0, 1.0 - static_cast<double>(total - room) / slack);
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = titles[i] + static_cast<int>((widths[i] - titles[i]) * keep);
        // What the rounding left goes to the last column, so the columns end where the room does.
        const int left = room - std::accumulate(widths.begin(), widths.end(), 0);
        // When even the titles overflow, keep is 0 and nothing is added.
        if (keep > 0 && left > 0) widths.back() += left;
    }
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) header->resizeSection(i, widths[i]);
}

}  // namespace vessari
