// Checks a shown window's layout as a person sees it: no two visible controls overlap, each lies inside its
// window and its frame, and none is squeezed below the smallest size it can be read or used at.
#pragma once

#include <string>
#include <vector>

class QAbstractItemView;
class QWidget;

namespace vessari::test {

// The control's id (its object name), else its class and text, as the fault lines name it.
std::string ControlName(const QWidget* w);

// One line per fault of the window as it is now ("1016 overlaps 1033", "IDOK outside its window"); empty
// when the layout is sound. Controls inside another control (a combo box's edit, a list's scroll bars) are
// the control's own business and are not looked at.
std::vector<std::string> LayoutFaults(const QWidget* window);

// One line per list of the window that does not show every column's title whole as it is now: a column
// narrower than its title, or columns wider than the list so that it scrolls sideways.
std::vector<std::string> ColumnTitleFaults(const QWidget* window);

// One line per cell of the list whose text its column cuts (the list draws it ending in "…"), or, in a
// plain list (no columns), whose text reaches past its right edge; the first `rows` rows are looked at.
std::vector<std::string> CutCellFaults(const QAbstractItemView* list, int rows = 200);

// The cut cell texts of every list of the window named in `lists` (their ids), each line prefixed with the
// list's name.
std::vector<std::string> CutCellFaults(const QWidget* window, const std::vector<std::string>& lists);

// The faults of the window at its present size (its column titles too) and then at its minimum size (the
// size a person can drag it down to), each line prefixed with the window's name and the size. The lists
// named in `wholeCells` must show every cell text whole at both sizes.
std::vector<std::string> LayoutFaultsAtBothSizes(QWidget* window,
                                                 const std::vector<std::string>& wholeCells = {});

}  // namespace vessari::test
