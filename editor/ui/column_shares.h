// Column widths of a list as shares of its width.
#pragma once

#include <initializer_list>

class QTableWidget;

namespace vessari {

void SetColumnShares(QTableWidget* table, std::initializer_list<double> shares);

}  // namespace vessari
