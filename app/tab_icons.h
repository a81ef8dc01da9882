// The five 16 x 16 tab images of Talvoro's main window, drawn from small pictures of our own.
#pragma once

#include <QIcon>

namespace vessari {

// Image `index` of the tab image list (Events, Configuration, Status, Link quality, System service).
QIcon TabIcon(int index);

}  // namespace vessari
