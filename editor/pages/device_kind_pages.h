// Which of the kinds' tables a child device's sheet shows by type and subtype, and which stroke list or
// triggering page follows it.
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
// The triggering page that is the second page of output modules, sounders, voice and light devices.
enum class TriggerPageKind { None, YtR, YtR2, Kobrel, Message };
TriggerPageKind DeviceTriggerPage(int type, int subtype);

}  // namespace vessari
