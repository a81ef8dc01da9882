// The Lumeri-240 page.
#include "editor/ui/csystem_lumeri_255_props.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

#include <set>

#include "core/ui/item_table.h"
#include "editor/pages/lumeri_240_page.h"
#include "editor/ui/clum255_address.h"
#include "editor/ui/column_shares.h"

namespace vessari {

// The table and the spin box are created here and inserted into the page layout below.
CSystemLumeri255Props::CSystemLumeri255Props(SystemModel& work, MessageService& messages, QWidget* parent)
    : BinderPage("Lumeri-3 / Lumeri-240", "dialog170", kLumeri240Page,
                 {.model = &work, .messages = &messages}, parent),
      m_messages(messages),
      m_table(new ItemTable(0, 3, this)),
      m_spin(new QSpinBox(this)) {
    m_table->setObjectName("1005");
    m_table->setHorizontalHeaderLabels({"Address in SL", "Expander", "Device"});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sits on the table itself, where key presses arrive, so that Delete is caught.
    m_table->installEventFilter(this);
    connect(m_table, &QTableWidget::customContextMenuRequested, this,
            &CSystemLumeri255Props::showContextMenu);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row) { EditRow(row); });
    pageLayout()->insertWidget(0, m_table, 1);

    // The spin steps the base edit, which stores and refills.
    m_spin->setObjectName("1092");
    // The base address ranges from 1 to 240.
    m_spin->setRange(1, 240);
    pageLayout()->insertWidget(2, m_spin);
    auto* edit = qobject_cast<QLineEdit*>(control(kLumeri240BaseId));
    // The spin only sets the edit's text. The edit's textChanged then calls FillRows, which resets
    // the spin under a signal blocker, so the chain stops there. Without the edit the spin changes
    // nothing.
    connect(m_spin, &QSpinBox::valueChanged, this, [edit](int value) {
        if (edit) edit->setText(QString::number(value));
    });
    if (edit) connect(edit, &QLineEdit::textChanged, this, [this] { FillRows(); });
}

void CSystemLumeri255Props::OnInitDialog() {
    BinderPage::OnInitDialog();
    // The shares cover three columns of the table's width.
    SetColumnShares(m_table, {0.25, 0.33, 0.33});
    FillRows();
}

void CSystemLumeri255Props::FillRows() {
    // Refills requested before the page has been shown are skipped.
    if (!wasShown()) return;
    const int current = m_table->currentRow();
    // The qualified call reaches the namespace-level builder, which shares the member's name, and
    // builds the rows from the working copy.
    const auto rows = vessari::FillRows(m_work);
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const Lumeri240Row& row = rows[static_cast<std::size_t>(r)];
        const QString texts[3] = {QString::fromStdString(row.address), QString::fromStdString(row.expander),
                                  QString::fromStdString(row.device)};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Every cell carries the row's entry, which entryOfRow reads from column 0.
            item->setData(Qt::UserRole, row.entry);
            m_table->setItem(r, c, item);
        }
    }
    // The selection comes back by row index only, so after a refill it may sit on a different
    // entry. An index beyond the new count is dropped.
    if (current >= 0 && current < m_table->rowCount()) m_table->selectRow(current);
    // The blocker stops the spin from writing into the edit and starting another refill.
    const QSignalBlocker block(m_spin);
    m_spin->setValue(Lumeri240Base(m_work));
}

int CSystemLumeri255Props::entryOfRow(int row) const {
    const QTableWidgetItem* item = m_table->item(row, 0);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void CSystemLumeri255Props::EditRow(int row) {
    const int entry = entryOfRow(row);
    // Missing items give -1, and entries below 1 are not edited.
    if (entry < 1) return;
    CLum255Address dialog(m_work, entry, m_messages, this);
    if (dialog.exec() != QDialog::Accepted) return;
    m_work.Lumeri240Table[entry] = dialog.entry();
    FillRows();
}

void CSystemLumeri255Props::ClearSelected() {
    // The set removes duplicate rows and orders them. Every entry is cleared before FillRows
    // rebuilds the table.
    std::set<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows()) rows.insert(index.row());
    for (int row : rows) {
        const int entry = entryOfRow(row);
        if (entry >= 1) m_work.Lumeri240Table[entry] = kLumeri240Empty;
    }
    FillRows();
}

void CSystemLumeri255Props::ClearTable() {
    if (m_messages.show("Are you sure you want to clear the whole table?", "Deletion confirmation",
                        MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) != MsgAnswer::Yes)
        return;
    ClearLumeri240Table(m_work);
    // The binder reloads its controls from the changed model before the rows are refilled.
    binder().load();
    refresh();
    FillRows();
}

void CSystemLumeri255Props::FillAddressTable() {
    // Only Yes includes the child expanders.
    const bool expanders = m_messages.show("Represent child radioexpanders in SL?", "Confirmation request",
                                           MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
    vessari::FillAddressTable(m_work, expanders);
    binder().load();
    refresh();
    FillRows();
}

void CSystemLumeri255Props::showContextMenu(const QPoint& at) {
    QMenu menu(this);
    // With no current row, the index is -1, item() gives null and EditRow ignores it.
    menu.addAction("Address properties", this, [this] { EditRow(m_table->currentRow()); })
        ->setObjectName("addressProperties");
    menu.addAction("Clear address", this, &CSystemLumeri255Props::ClearSelected)
        ->setObjectName("clearAddress");
    menu.addSeparator();
    menu.addAction("Fill the table automatically", this, &CSystemLumeri255Props::FillAddressTable)
        ->setObjectName("fillTable");
    menu.addAction("Clear table", this, &CSystemLumeri255Props::ClearTable)->setObjectName("clearTable");
    menu.exec(m_table->viewport()->mapToGlobal(at));
}

bool CSystemLumeri255Props::eventFilter(QObject* watched, QEvent* event) {
    // Delete on the table clears the selected addresses and is consumed.
    if (watched == m_table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        ClearSelected();
        return true;
    }
    return BinderPage::eventFilter(watched, event);
}

}  // namespace vessari
