// Which of the detector, keypad and keyfob tables a child device's sheet shows by type and subtype, and
// which stroke list follows it.
#pragma once

#include <optional>

#include "editor/page_binder.h"
#include "editor/stroke_actions.h"

namespace vessari {

// The kind's "General" table (its context `form` is the subtype); nullptr for kinds built elsewhere or
// without pages.
const PageSpec* DeviceKindPage(int type, int subtype);
// The dialog number of that "General" page; 0 with no table.
int DeviceKindDialog(int type, int subtype);
// The stroke list that is the second page of keypads and keyfobs.
std::optional<StrokeDevice> DeviceStrokePage(int type, int subtype);

}  // namespace vessari
