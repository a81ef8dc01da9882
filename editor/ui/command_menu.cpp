// Popup menus of command entries.
#include "editor/ui/command_menu.h"

#include <QMenu>

namespace vessari {
namespace {

// An entry with id 0 is a separator when it has no submenu, and otherwise a submenu filled by
// recursion; every other entry becomes an action that writes its id into `chosen` when triggered.
void addEntries(QMenu& menu, const std::vector<MenuEntry>& entries, int& chosen) {
    for (const MenuEntry& entry : entries) {
        if (entry.id == 0 && entry.submenu.empty()) {
            menu.addSeparator();
            continue;
        }
        if (entry.id == 0) {
            addEntries(*menu.addMenu(QString::fromUtf8(entry.text)), entry.submenu, chosen);
            continue;
        }
        QAction* action = menu.addAction(QString::fromUtf8(entry.text));
        action->setObjectName(QString("cmd%1").arg(entry.id));
        QObject::connect(action, &QAction::triggered, &menu, [&chosen, id = entry.id] { chosen = id; });
    }
}

}  // namespace

// The actions capture `chosen` by reference, which holds because exec blocks until the menu
// closes; if the menu is dismissed, it stays 0.
int ExecCommandMenu(QWidget* parent, const QPoint& globalPos, const std::vector<MenuEntry>& entries) {
    if (entries.empty()) return 0;
    QMenu menu(parent);
    int chosen = 0;
    addEntries(menu, entries, chosen);
    menu.exec(globalPos);
    return chosen;
}

}  // namespace vessari
