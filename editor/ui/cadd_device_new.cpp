// The child-device catalogue dialog.
#include "editor/ui/cadd_device_new.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace vessari {
namespace {

// Index k of these arrays matches category k of m_lists and view k of m_views.
constexpr const char* kListIds[4] = {"1005", "1006", "1007", "1008"};
constexpr const char* kListTitles[4] = {"Security detectors", "Fire detectors", "Control device",
                                        "Output devices"};
constexpr int kSpinTop = 32;

// The quantity box takes any quantity the dialog accepts (1-63) while its arrows step only 1-32.
class QuantitySpin final : public QSpinBox {
public:
    explicit QuantitySpin(QWidget* parent) : QSpinBox(parent) { setRange(1, CAddDeviceNew::kMaxQuantity); }

    // Arrow steps clamp to 1..kSpinTop: from 30, three steps up give 33, clamped to 32. Typed
    // values above 32 are still accepted up to kMaxQuantity.
    void stepBy(int steps) override { setValue(std::clamp(value() + steps, 1, kSpinTop)); }

protected:
    // The up arrow is disabled from kSpinTop upward, and the down arrow at 1.
    StepEnabled stepEnabled() const override {
        StepEnabled enabled = StepNone;
        if (value() < kSpinTop) enabled |= StepUpEnabled;
        if (value() > 1) enabled |= StepDownEnabled;
        return enabled;
    }
};

// The image comes from DeviceListKindOf, given the code's low five bits, the subtype and whether
// kGlobalCatalogueCode is set in the code. An image index outside `images` gives an empty icon.
QIcon iconOf(const AddDeviceEntry& e, const std::vector<QIcon>& images) {
    const int image = DeviceListKindOf(e.code & 0x1F, e.subtype, (e.code & kGlobalCatalogueCode) != 0).image;
    return image >= 0 && static_cast<std::size_t>(image) < images.size()
               ? images[static_cast<std::size_t>(image)]
               : QIcon();
}

}  // namespace

CAddDeviceNew::CAddDeviceNew(const std::array<AddDeviceCategory, 4>& lists, const std::vector<QIcon>& images,
                             MessageService& messages, QWidget* parent)
    : QDialog(parent), m_lists(lists), m_messages(messages) {
    setObjectName("dialog194");
    setWindowTitle("Add a child device");
    auto* grid = new QGridLayout;
    // Lists fill a two-column grid, each title one row above its list: k = 0 puts the title at row
    // 0, column 0 and the list at row 1; k = 3 puts the title at row 2, column 1 and the list at
    // row 3.
    for (std::size_t k = 0; k < m_views.size(); ++k) {
        auto* view = new QListWidget(this);
        view->setObjectName(kListIds[k]);
        for (const AddDeviceEntry& e : m_lists[k].entries)
            new QListWidgetItem(iconOf(e, images), QString::fromUtf8(e.text), view);
        view->setEnabled(m_lists[k].enabled);
        // A disabled or empty list gets no current row, so it starts with nothing selected.
        if (m_lists[k].enabled && view->count() > 0) view->setCurrentRow(0);
        // Every kind's name whole, without scrolling sideways.
        view->setMinimumWidth(view->sizeHintForColumn(0) + 2 * view->frameWidth() +
                              view->verticalScrollBar()->sizeHint().width());
        // The filter lets eventFilter see each list's FocusIn.
        view->installEventFilter(this);
        connect(view, &QListWidget::itemDoubleClicked, this, &CAddDeviceNew::accept);
        // A click gives the list the focus also where the window is not the active one.
        connect(view, &QListWidget::itemPressed, this, [this, view] { clearOtherLists(view); });
        // row is 0 for k = 0 and 1, and 2 for k = 2 and 3.
        const int row = static_cast<int>(k / 2) * 2;
        const int column = static_cast<int>(k % 2);
        grid->addWidget(new QLabel(kListTitles[k], this), row, column);
        grid->addWidget(view, row + 1, column);
        m_views[k] = view;
    }

    // The spin box carries the quantity edit as its text field.
    m_spin = new QuantitySpin(this);
    m_spin->setObjectName("1092");
    m_spin->setValue(1);
    m_spin->findChild<QLineEdit*>()->setObjectName("1001");
    auto* add = new QPushButton("Add", this);
    add->setObjectName("IDOK");
    add->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("IDCANCEL");
    connect(add, &QPushButton::clicked, this, &CAddDeviceNew::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Quantity", this));
    bottom->addWidget(m_spin);
    bottom->addStretch(1);
    bottom->addWidget(add);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
}

// The event is never consumed; it always continues to the base filter.
bool CAddDeviceNew::eventFilter(QObject* watched, QEvent* event) {
    // The list that takes the focus is the one that counts: the others lose their selection.
    if (event->type() == QEvent::FocusIn) clearOtherLists(watched);
    return QDialog::eventFilter(watched, event);
}

// Only the views are compared with `focused`, so a call for any other object clears all four
// lists.
void CAddDeviceNew::clearOtherLists(const QObject* focused) {
    for (QListWidget* view : m_views) {
        if (view != focused) view->clearSelection();
    }
}

// The loop does not stop at the first hit, so if several lists hold a selection, the last one
// wins. With no selection, m_nResult stays -1 and m_nSubtype keeps its previous value.
void CAddDeviceNew::accept() {
    m_nResult = -1;
    for (std::size_t k = 0; k < m_views.size(); ++k) {
        const auto selected = m_views[k]->selectedItems();
        if (selected.isEmpty()) continue;
        const AddDeviceEntry& e =
            m_lists[k].entries[static_cast<std::size_t>(m_views[k]->row(selected.front()))];
        m_nResult = e.code;
        m_nSubtype = e.subtype;
    }
    bool ok = false;
    // The typed text is checked against 1..kMaxQuantity. A value the arrows cannot reach, such as
    // 50, is accepted here.
    const int quantity = m_spin->findChild<QLineEdit*>()->text().trimmed().toInt(&ok);
    if (!ok || quantity < 1 || quantity > kMaxQuantity) {
        m_messages.show("Please enter an integer between 1 and 63.", "Talvoro", MsgIcon::Warning);
        m_spin->setFocus();
        return;
    }
    m_nQuantity = quantity;
    QDialog::accept();
}

}  // namespace vessari
