// Checks a shown window as a person at the keyboard meets it: Tab and Shift+Tab leave every table and list
// of the window (the arrows move inside them) and go on to the window's buttons.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace vessari::test {

// One line per table or list of the window, as it is now, that Tab or Shift+Tab does not leave or from
// which the window's buttons are not reached ("1006: Tab stays inside", "1005: Shift+Tab never reaches
// IDOK"); empty when none traps the focus. The focus is left where the check put it.
std::vector<std::string> KeyboardTrapFaults(QWidget* window);

}  // namespace vessari::test
