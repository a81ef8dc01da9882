// A popup menu of command entries: each entry's action carries its command as "cmd<id>".
#pragma once

#include <QPoint>

#include <vector>

#include "editor/config_menus.h"

class QWidget;

namespace vessari {

// Shows the entries (submenus included) at a global position; the chosen command, or 0.
int ExecCommandMenu(QWidget* parent, const QPoint& globalPos, const std::vector<MenuEntry>& entries);

}  // namespace vessari
