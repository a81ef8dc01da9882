// Clicks on the rows of item views as a person makes them: at the item's visual rectangle, through Qt's
// mouse events, so the row becomes current before it is selected, as it does on the screen.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace vessari::test {

inline void clickAt(QAbstractItemView* view, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(view->viewport(), button, {}, at);
}

inline void clickItem(QTableWidget* view, const QTableWidgetItem* item) {
    view->scrollToItem(item);
    clickAt(view, view->visualItemRect(item).center());
}

inline void clickItem(QTreeWidget* view, const QTreeWidgetItem* item) {
    view->scrollToItem(item);
    clickAt(view, view->visualItemRect(item).center());
}

// Column 0 of `row`.
inline void clickRow(QTableWidget* view, int row) {
    clickItem(view, view->item(row, 0));
}

// A right click: the press selects the row under it, then the view gets the context menu request that the
// window system sends with it (the test's mouse events do not make one).
inline void rightClickAt(QAbstractItemView* view, const QPoint& at) {
    clickAt(view, at, Qt::RightButton);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
}

inline void rightClickRow(QTableWidget* view, int row) {
    view->scrollToItem(view->item(row, 0));
    rightClickAt(view, view->visualItemRect(view->item(row, 0)).center());
}

}  // namespace vessari::test
