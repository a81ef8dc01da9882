// Header sort marks of the device list: the sort-up mark goes with descending order.
#include "editor/list_sort_marks.h"

namespace vessari {

ListSortMarks::ListSortMarks() {
    m_marks[0] = SortMark::Up;
}

bool ListSortMarks::click(int column) {
    if (column < 0 || column >= kListColumnCount) return true;
    const bool ascending = m_marks[column] == SortMark::Up;
    m_marks[column] = ascending ? SortMark::Down : SortMark::Up;
    if (column != m_lastColumn) m_marks[m_lastColumn] = SortMark::None;
    m_lastColumn = column;
    return ascending;
}

}  // namespace vessari
