// Layout checks of shown windows.
#include "tests/support/layout_checks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace vessari::test {
namespace {

// A control a person reads or uses; its own children are its parts.
bool isLeafControl(const QWidget* w) {
    // Each test is a qobject_cast to a base class. QAbstractScrollArea is a base of the item views
    // and text boxes, so a whole list counts as one control and its viewport and scroll bars count
    // as its parts.
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QTabBar*>(w);
}

// A frame that holds controls and is itself seen: it must not overlap its neighbours either.
bool isFrame(const QWidget* w) {
    // Only group boxes and tab widgets count as frames. A plain container widget is neither a
    // frame nor a leaf control, so LayoutFaults never checks it itself.
    return qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w);
}

// Walks up from the parent (not the widget itself) to the window. It is true when any widget on
// the way is a leaf control, such as the QComboBox above a combo box's line edit.
bool isPartOfControl(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (isLeafControl(p)) return true;
    return false;
}

// An empty label (no text, no pixmap) takes up no room a person sees, so it may lie under other
// controls without a fault.
bool isSeen(const QWidget* w) {
    if (!w->isVisible()) return false;
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return true;
}

}  // namespace

std::string ControlName(const QWidget* w) {
    std::string name = w->objectName().toStdString();
    // A name starting with "qt_" is treated like no name at all. For example, an unnamed
    // QPushButton with the text OK becomes: QPushButton "OK".
    if (name.empty() || name.rfind("qt_", 0) == 0) {
        name = w->metaObject()->className();
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
        if (const auto* box = qobject_cast<const QGroupBox*>(w)) text = box->title();
        if (!text.isEmpty()) name += " \"" + text.toStdString() + "\"";
    }
    return name;
}

namespace {

// Strict ancestry: the walk starts at b's parent, so a widget is never its own ancestor.
bool isAncestor(const QWidget* a, const QWidget* b) {
    for (const QWidget* p = b->parentWidget(); p; p = p->parentWidget())
        if (p == a) return true;
    return false;
}

std::string sizeText(QSize s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

}  // namespace

// First collects the seen leaf controls and frames with their rectangles. Then it checks each
// control on its own: its window, its parent, its tab bar or its least size. Last it checks each
// pair for overlap.
std::vector<std::string> LayoutFaults(const QWidget* window) {
    struct Seen {
        const QWidget* widget;
        QRect rect;  // in the window's coordinates
    };
    std::vector<Seen> controls;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !isSeen(w) || isPartOfControl(w, window)) continue;
        if (!isLeafControl(w) && !isFrame(w)) continue;
        // Each rectangle is mapped into the window's coordinates, so controls under different
        // parents can be compared in one space.
        controls.push_back({w, QRect(w->mapTo(window, QPoint(0, 0)), w->size())});
    }
    std::vector<std::string> faults;
    for (const Seen& c : controls) {
        const std::string name = ControlName(c.widget);
        // The window's rect() starts at (0,0), so a control must lie wholly in the window's client
        // area.
        if (!window->rect().contains(c.rect)) faults.push_back(name + " outside its window");
        const QWidget* parent = c.widget->parentWidget();
        // geometry() is in the parent's coordinates, so it is compared with the parent's own
        // rect(). The window itself is already covered by the check above.
        if (parent != window && !parent->rect().contains(c.widget->geometry()))
            faults.push_back(name + " cut off by " + ControlName(parent));
        if (const auto* bar = qobject_cast<const QTabBar*>(c.widget)) {
            // A tab bar may shrink behind scroll arrows; every tab must still be seen.
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i) && !bar->rect().contains(bar->tabRect(i)))
                    faults.push_back(name + " hides its tab \"" + bar->tabText(i).toStdString() + "\"");
            // A tab bar gets no size check; the tab check above takes its place.
            continue;
        }
        // The size a layout gives at the least: a minimum set on the control itself, else its hint.
        const QSize hint = c.widget->minimumSizeHint();
        // Example: no minimum set and a hint of 80x24 give 80x24. After setMinimumWidth(120) the
        // least size is 120x24.
        QSize least(c.widget->minimumWidth() > 0 ? c.widget->minimumWidth() : hint.width(),
                    c.widget->minimumHeight() > 0 ? c.widget->minimumHeight() : hint.height());
        // Wrapped text needs the height of its lines at the width it has.
        if (c.widget->hasHeightForWidth() && c.widget->minimumHeight() == 0)
            least.setHeight(c.widget->heightForWidth(c.rect.width()));
        // A control fails when either side is smaller, even if the other side is larger than
        // needed.
        if (c.rect.width() < least.width() || c.rect.height() < least.height())
            faults.push_back(name + " squeezed to " + sizeText(c.rect.size()) + " below " + sizeText(least));
    }
    // Each pair is looked at once. A frame and the controls inside it are skipped, since it
    // contains them by design. Rectangles that only touch at an edge do not intersect.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Seen& a = controls[i];
            const Seen& b = controls[j];
            if (isAncestor(a.widget, b.widget) || isAncestor(b.widget, a.widget)) continue;
            if (a.rect.intersects(b.rect))
                faults.push_back(ControlName(a.widget) + " overlaps " + ControlName(b.widget));
        }
    }
    return faults;
}

// Only horizontal headers are looked at; a header's parent widget is the list that owns it.
std::vector<std::string> ColumnTitleFaults(const QWidget* window) {
    std::vector<std::string> faults;
    for (const QHeaderView* header : window->findChildren<QHeaderView*>()) {
        const QWidget* list = header->parentWidget();
        if (header->orientation() != Qt::Horizontal || !header->isVisible() || header->window() != window ||
            isPartOfControl(list, window))
            continue;
        const std::string name = ControlName(list);
        // length() is the sum of the section sizes. Example: three columns of 200 pixels in a
        // header 500 pixels wide gives 600 > 500.
        if (header->length() > header->width())
            faults.push_back(name + " scrolls sideways: its columns take " +
                             std::to_string(header->length()) + " of " + std::to_string(header->width()) +
                             " pixels");
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i)) continue;
            const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
            // sectionSizeHint is the width the header's title needs, so a narrower section cuts
            // it.
            if (header->sectionSize(i) < header->sectionSizeHint(i))
                faults.push_back(name + " cuts the title of its column \"" + title.toStdString() + "\"");
        }
    }
    return faults;
}

std::vector<std::string> CutCellFaults(const QAbstractItemView* list, int rows) {
    std::vector<std::string> faults;
    const QAbstractItemModel* model = list->model();
    if (!model) return faults;
    const auto* table = qobject_cast<const QTableView*>(list);
    const auto* tree = qobject_cast<const QTreeView*>(list);
    // The model is asked with no parent index, so only top-level rows are looked at, up to `rows`
    // of them.
    for (int r = 0; r < std::min(rows, model->rowCount()); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            // Columns a person cannot see are skipped. A plain list has no hidden columns to test.
            if ((table && table->isColumnHidden(c)) || (tree && tree->isColumnHidden(c))) continue;
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            // What the list's delegate asks for the cell against the rectangle it draws it in.
            const int needed = list->sizeHintForIndex(index).width();
            const QRect rect = list->visualRect(index);
            int shown = rect.width();
            // A plain list clips what lies past its right edge instead: the text must be in sight there.
            if (!table && !tree) shown = std::min(shown, list->viewport()->width() - rect.left());
            if (needed > shown)
                faults.push_back(ControlName(list) + " cuts \"" + text.toStdString() + "\" (row " +
                                 std::to_string(r) + ", column " + std::to_string(c) + ": " +
                                 std::to_string(shown) + " of " + std::to_string(needed) + " pixels)");
        }
    }
    return faults;
}

std::vector<std::string> CutCellFaults(const QWidget* window, const std::vector<std::string>& lists) {
    std::vector<std::string> faults;
    for (const std::string& id : lists) {
        const auto* list = window->findChild<QAbstractItemView*>(QString::fromStdString(id));
        // A list id that finds no list is itself a fault. A list that exists but is hidden is
        // skipped without one.
        if (!list) {
            faults.push_back("no list " + id);
            continue;
        }
        if (!list->isVisible()) continue;
        for (const std::string& f : CutCellFaults(list)) faults.push_back(f);
    }
    return faults;
}

std::vector<std::string> LayoutFaultsAtBothSizes(QWidget* window,
                                                 const std::vector<std::string>& wholeCells) {
    std::vector<std::string> faults;
    const std::string name = ControlName(window);
    const QSize before = window->size();
    // Lets pending layout requests settle before anything is measured.
    QApplication::processEvents();
    for (const std::string& f : LayoutFaults(window))
        faults.push_back(name + " at " + sizeText(window->size()) + ": " + f);
    for (const std::string& f : ColumnTitleFaults(window))
        faults.push_back(name + " at " + sizeText(window->size()) + ": " + f);
    for (const std::string& f : CutCellFaults(window, wholeCells))
        faults.push_back(name + " at " + sizeText(window->size()) + ": " + f);
    // As small as a person can drag it: the window keeps its minimum size, which covers its layout's.
    if (QLayout* layout = window->layout()) {
        // Activating first makes totalMinimumSize reflect the layout's present contents and
        // margins.
        layout->activate();
        const QSize least = layout->totalMinimumSize();
        if (window->minimumWidth() < least.width() || window->minimumHeight() < least.height())
            faults.push_back(name + ": minimum size " + sizeText(window->minimumSize()) +
                             " below its layout's " + sizeText(least));
    }
    // resize clamps the size to the window's minimum size, so this reaches the smallest size a
    // person can drag it to. Column titles are not checked at that size.
    window->resize(1, 1);
    QApplication::processEvents();
    for (const std::string& f : LayoutFaults(window))
        faults.push_back(name + " at " + sizeText(window->size()) + ": " + f);
    for (const std::string& f : CutCellFaults(window, wholeCells))
        faults.push_back(name + " at " + sizeText(window->size()) + ": " + f);
    // Puts back the size taken before any events ran, so the window is left as the caller had it.
    window->resize(before);
    QApplication::processEvents();
    return faults;
}

}  // namespace vessari::test
