// What a person does to the widgets, done through Qt's input events: click an item where it is drawn, tick
// a box by clicking it, choose a drop-list entry with the keyboard, bring a page forward by its tab.
// A setter would skip the signals in the order a click sends them (the current cell before the selection),
// and hide a control that no person could reach; these fail the test instead.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <utility>
#include <vector>

#include "tests/support/type_text.h"

namespace vessari::test {

namespace person_input_detail {

// A person acts only on what is shown and enabled.
inline bool reachable(const QWidget* w, const char* what) {
    if (w == nullptr) {
        ADD_FAILURE() << what << ": no such widget";
        return false;
    }
    if (!w->isVisible() || !w->isEnabled()) {
        ADD_FAILURE() << what << " '" << w->objectName().toStdString() << "' is "
                      << (w->isVisible() ? "disabled" : "not shown") << ": no person could use it";
        return false;
    }
    return true;
}

// Scrolls the cell into view, then clicks (or double-clicks) it in the view's viewport.
inline void clickIndex(QAbstractItemView* view, const QModelIndex& index, bool twice,
                       Qt::KeyboardModifiers modifiers) {
    if (!reachable(view, "item view")) return;
    if (!index.isValid()) {
        ADD_FAILURE() << "item view '" << view->objectName().toStdString() << "': no such item";
        return;
    }
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    if (!view->viewport()->rect().intersects(rect)) {
        ADD_FAILURE() << "item view '" << view->objectName().toStdString() << "': the item is not drawn";
        return;
    }
    const QPoint at = rect.intersected(view->viewport()->rect()).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
    if (twice) QTest::mouseDClick(view->viewport(), Qt::LeftButton, modifiers, at);
}

}  // namespace person_input_detail

// ---------------------------------------------------------------- item views

inline void clickItem(QTreeWidget* tree, const QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers = {}) {
    if (!item) {
        ADD_FAILURE() << "tree '" << (tree ? tree->objectName().toStdString() : "") << "': no item";
        return;
    }
    person_input_detail::clickIndex(tree, tree->indexFromItem(item), false, modifiers);
}

inline void doubleClickItem(QTreeWidget* tree, const QTreeWidgetItem* item) {
    if (!item) {
        ADD_FAILURE() << "tree '" << (tree ? tree->objectName().toStdString() : "") << "': no item";
        return;
    }
    person_input_detail::clickIndex(tree, tree->indexFromItem(item), true, {});
}

inline void clickCell(QAbstractItemView* view, int row, int column = 0,
                      Qt::KeyboardModifiers modifiers = {}) {
    if (!view) {
        ADD_FAILURE() << "no item view";
        return;
    }
    person_input_detail::clickIndex(view, view->model()->index(row, column), false, modifiers);
}

inline void doubleClickCell(QAbstractItemView* view, int row, int column = 0) {
    if (!view) {
        ADD_FAILURE() << "no item view";
        return;
    }
    person_input_detail::clickIndex(view, view->model()->index(row, column), true, {});
}

inline void clickItem(QTableWidget* table, const QTableWidgetItem* item) {
    if (!item) {
        ADD_FAILURE() << "table '" << (table ? table->objectName().toStdString() : "") << "': no item";
        return;
    }
    person_input_detail::clickIndex(table, table->indexFromItem(item), false, {});
}

// Column 0 of `row` (a top-level row of a tree).
inline void clickRow(QAbstractItemView* view, int row) {
    clickCell(view, row);
}

// A double click at a point of the view's viewport, drawn item or not.
inline void doubleClickAt(QAbstractItemView* view, const QPoint& at) {
    if (!person_input_detail::reachable(view, "item view")) return;
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// A right click: the press selects the row under it, then the view gets the context menu request that the
// window system sends with it (the test's mouse events do not make one).
inline void rightClickAt(QAbstractItemView* view, const QPoint& at) {
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
}

// The same on a widget that draws what it offers itself.
inline void rightClick(QWidget* widget, const QPoint& at) {
    if (!person_input_detail::reachable(widget, "widget")) return;
    QTest::mouseClick(widget, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

inline void rightClickRow(QTableWidget* table, int row) {
    table->scrollToItem(table->item(row, 0));
    rightClickAt(table, table->visualItemRect(table->item(row, 0)).center());
}

inline void clickItem(QListWidget* list, QListWidgetItem* item) {
    if (!item) {
        ADD_FAILURE() << "list '" << (list ? list->objectName().toStdString() : "") << "': no item";
        return;
    }
    clickCell(list, list->row(item));
}

// Clicks a column's header section, scrolled into view first.
inline void clickHeader(QTableView* table, int column) {
    if (!person_input_detail::reachable(table, "table")) return;
    table->scrollTo(table->model()->index(0, column));
    QHeaderView* header = table->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    if (header->logicalIndexAt(x) != column) {
        ADD_FAILURE() << "table '" << table->objectName().toStdString() << "': column " << column
                      << " has no header drawn";
        return;
    }
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// Drags the right edge of a column's header section `dx` pixels to the right (left when negative), as a
// person widens or narrows the column.
inline void dragColumnEdge(QTableView* table, int column, int dx) {
    if (!person_input_detail::reachable(table, "table")) return;
    QHeaderView* header = table->horizontalHeader();
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const int y = header->height() / 2;
    const auto mouse = [header](QEvent::Type type, int x, int y, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(x, y), header->viewport()->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                          held, {});
        QApplication::sendEvent(header->viewport(), &event);
    };
    mouse(QEvent::MouseButtonPress, edge, y, Qt::LeftButton);
    mouse(QEvent::MouseMove, edge + dx, y, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, edge + dx, y, Qt::NoButton);
}

// ---------------------------------------------------------------- buttons and boxes

// Clicks a check box or radio button on its indicator, where a click always lands on the button.
inline void clickButton(QAbstractButton* button) {
    if (!person_input_detail::reachable(button, "button")) return;
    QPoint at = button->rect().center();
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
        const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
        const int width = button->style()->pixelMetric(
            check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, button);
        const int x =
            button->layoutDirection() == Qt::RightToLeft ? button->width() - width / 2 - 1 : width / 2;
        at = QPoint(x, button->height() / 2);
    }
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

// Ticks or clears a box by clicking it when it is not as wanted; a box that does not follow fails.
inline void tick(QAbstractButton* box, bool on) {
    if (!person_input_detail::reachable(box, "box")) return;
    if (box->isChecked() != on) clickButton(box);
    EXPECT_EQ(box->isChecked(), on) << "box '" << box->objectName().toStdString()
                                    << "' did not follow the click";
}

// ---------------------------------------------------------------- typing

// Replaces what a box holds as a person does: everything selected with Ctrl+A, then typed over.
inline void retype(QWidget* box, const QString& typed) {
    if (!person_input_detail::reachable(box, "box")) return;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    typeText(box, typed);
}

// ---------------------------------------------------------------- drop lists and tabs

// Chooses entry `index` of a drop list as a person does: opens it (F4), moves to the entry with the arrow
// keys and takes it with Return, so the list is activated once, with the entry chosen.
inline void choose(QComboBox* box, int index) {
    if (!person_input_detail::reachable(box, "drop list")) return;
    const std::string name = box->objectName().toStdString();
    if (index < 0 || index >= box->count()) {
        ADD_FAILURE() << "drop list '" << name << "' has no entry " << index;
        return;
    }
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F4);
    QAbstractItemView* entries = box->view();
    if (!entries->isVisible()) {
        ADD_FAILURE() << "drop list '" << name << "' did not open";
        return;
    }
    while (entries->currentIndex().row() != index) {
        const int before = entries->currentIndex().row();
        QTest::keyClick(entries, before < index ? Qt::Key_Down : Qt::Key_Up);
        if (entries->currentIndex().row() == before) break;
    }
    if (entries->currentIndex().row() != index) {
        ADD_FAILURE() << "drop list '" << name << "': entry " << index << " cannot be reached";
        box->hidePopup();
        return;
    }
    // What the program makes of the choice (a refused entry may clear the box) is the test's to check.
    int activated = -1;
    const auto connection =
        QObject::connect(box, &QComboBox::activated, box, [&activated](int entry) { activated = entry; });
    QTest::keyClick(entries, Qt::Key_Return);
    QObject::disconnect(connection);
    EXPECT_EQ(activated, index) << "drop list '" << name << "' did not take the entry";
}

inline void chooseText(QComboBox* box, const QString& text) {
    if (!box) {
        ADD_FAILURE() << "no drop list";
        return;
    }
    const int index = box->findText(text);
    if (index < 0) {
        ADD_FAILURE() << "drop list '" << box->objectName().toStdString() << "' has no entry '"
                      << text.toStdString() << "'";
        return;
    }
    choose(box, index);
}

// Brings page `index` forward by clicking its tab; returns the page shown.
inline QWidget* clickTab(QTabWidget* tabs, int index) {
    if (!person_input_detail::reachable(tabs, "tab widget")) return nullptr;
    QTabBar* bar = tabs->tabBar();
    if (index < 0 || index >= bar->count()) {
        ADD_FAILURE() << "tab widget '" << tabs->objectName().toStdString() << "' has no tab " << index;
        return nullptr;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    EXPECT_EQ(tabs->currentIndex(), index) << "the tab did not come forward";
    // A page put into a shown window appears once the event queue has run, as it does after a click.
    QApplication::processEvents();
    return tabs->currentWidget();
}

// Brings forward, by clicking its tabs from the outermost in, the pages that hold `control`.
inline void showPageOf(QWidget* control) {
    if (!control) {
        ADD_FAILURE() << "no control";
        return;
    }
    // What a window does as it comes up (a sheet bringing its last page forward) is done before a person
    // looks.
    QApplication::processEvents();
    std::vector<std::pair<QTabWidget*, int>> tabs;
    for (QWidget* w = control; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        auto* stack = w->parentWidget();
        auto* owner = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (owner && owner->indexOf(w) >= 0) tabs.emplace_back(owner, owner->indexOf(w));
    }
    for (auto it = tabs.rbegin(); it != tabs.rend(); ++it)
        if (it->first->currentIndex() != it->second) clickTab(it->first, it->second);
}

}  // namespace vessari::test
