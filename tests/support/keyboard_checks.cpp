// Keyboard checks of shown windows.
#include "tests/support/keyboard_checks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <set>

#include "tests/support/layout_checks.h"

namespace vessari::test {
namespace {

bool isInside(const QWidget* w, const QWidget* view) {
    return w != nullptr && (w == view || view->isAncestorOf(w));
}

// What Tab may land on: shown, enabled, taking the focus by Tab, and not a part of an item view.
std::vector<QWidget*> tabStops(QWidget* window) {
    std::vector<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        bool inView = false;
        for (const QWidget* p = w->parentWidget(); p && p != window && !inView; p = p->parentWidget())
            inView = qobject_cast<const QAbstractItemView*>(p) != nullptr;
        if (!inView) stops.push_back(w);
    }
    return stops;
}

// Presses Tab (or Shift+Tab) from inside the view as often as there are places to go, and names what went
// wrong: the focus that stays in the view, or a button it never came to.
void pressFrom(QWidget* window, QAbstractItemView* view, bool forward, std::vector<std::string>& faults) {
    const std::string key = forward ? "Tab" : "Shift+Tab";
    const std::string name = ControlName(view);
    // Where a click into the list puts the focus; the click itself would also act on the row it hits.
    view->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    if (!isInside(window->focusWidget(), view)) {
        faults.push_back(name + ": takes no focus");
        return;
    }
    const std::vector<QWidget*> stops = tabStops(window);
    std::set<const QWidget*> visited;
    bool left = false;
    for (std::size_t i = 0; i < stops.size() + 1; ++i) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QApplication::processEvents();
        const QWidget* now = window->focusWidget();
        if (!isInside(now, view)) left = true;
        visited.insert(now);
    }
    if (!left) {
        faults.push_back(name + ": " + key + " stays inside");
        return;
    }
    for (const QWidget* stop : stops) {
        if (qobject_cast<const QPushButton*>(stop) && !visited.count(stop))
            faults.push_back(name + ": " + key + " never reaches " + ControlName(stop));
    }
}

}  // namespace

std::vector<std::string> KeyboardTrapFaults(QWidget* window) {
    std::vector<std::string> faults;
    window->activateWindow();
    QApplication::processEvents();
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        // A list's header is a part of it, not a list of its own.
        if (qobject_cast<QHeaderView*>(view) || view->window() != window || !view->isVisible() ||
            !view->isEnabled())
            continue;
        for (const bool forward : {true, false}) pressFrom(window, view, forward, faults);
    }
    return faults;
}

}  // namespace vessari::test
