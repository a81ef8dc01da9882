// The sort marks of the device list's column headers and the order a header click asks for.
#pragma once

#include <array>

#include "editor/device_list.h"

namespace vessari {

enum class SortMark { None, Up, Down };

class ListSortMarks {
public:
    // Column 0 starts with the sort-up mark and is the remembered column.
    ListSortMarks();

    // A click on a column header: moves the marks; true when the rows are to be sorted ascending.
    bool click(int column);

    SortMark mark(int column) const { return m_marks[column]; }
    int lastColumn() const { return m_lastColumn; }

private:
    std::array<SortMark, kListColumnCount> m_marks{};
    int m_lastColumn = 0;
};

}  // namespace vessari
