// The Relay page of the TMEK family.
#include "editor/ui/ctmek_relay_props.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "core/ui/item_table.h"
#include "editor/pages/relay_page.h"
#include "editor/ui/crelay.h"

namespace vessari {
namespace {

// Header texts; the CN table takes only the first seven.
const QStringList kRelayColumns = {"Relay",   "Alarm",  "Fire",  "Fault",      "Tamper", "Disarming",
                                   "Duress.", "Format", "Delay", "Limitation", "Group"};
// The group column is the only left-aligned cell in the relay table.
constexpr int kGroupColumn = 10;

// Builds a read-only table with one whole-row selection and the first `columns` headers;
// FillRelayLists adds the rows later.
QTableWidget* makeTable(int id, int columns, QWidget* parent) {
    auto* table = new ItemTable(0, columns, parent);
    table->setObjectName(QString::number(id));
    table->setHorizontalHeaderLabels(kRelayColumns.mid(0, columns));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

// `leftColumn`: the one column not centred, -1 for none.
void fillRow(QTableWidget* table, int r, const std::vector<std::string>& texts, int leftColumn) {
    // Fills only as many cells as both the table and texts allow; extra texts are dropped and
    // missing cells stay empty.
    for (int column = 0; column < table->columnCount() && column < static_cast<int>(texts.size()); ++column) {
        auto* item = new QTableWidgetItem(QString::fromStdString(texts[static_cast<std::size_t>(column)]));
        if (column != leftColumn) item->setTextAlignment(Qt::AlignCenter);
        // Every cell carries relay index r, which selectedRelay reads back.
        item->setData(Qt::UserRole, r);
        table->setItem(r, column, item);
    }
}

}  // namespace

// The relay table has 11 columns and the CN table 7. Both are inserted above whatever the binder
// page already holds.
CTMEKRelayProps::CTMEKRelayProps(SystemModel& work, int node, NodeSheetKind kind, MessageService& messages,
                                 QWidget* parent)
    : BinderPage("Relay", "dialog154", kRelayDuplicationPage,
                 {.model = &work, .node = node, .messages = &messages}, parent),
      m_kind(kind),
      m_messages(messages),
      m_relays(makeTable(1005, 11, this)),
      m_cnRelays(makeTable(1006, 7, this)) {
    // Double-clicking a row opens the relay dialog in its full form.
    connect(m_relays, &QTableWidget::cellDoubleClicked, this, &CTMEKRelayProps::OnRelayDblClk);
    connect(m_cnRelays, &QTableWidget::cellDoubleClicked, this, &CTMEKRelayProps::OnCnRelayDblClk);
    QBoxLayout* layout = pageLayout();
    layout->insertWidget(0, new QLabel("Filter of events and expander relay properties", this));
    layout->insertWidget(1, m_relays);
    layout->insertWidget(2, new QLabel("Filter of events of the relay CN (TMEK 0)", this));
    layout->insertWidget(3, m_cnRelays);
}

// The binder's controls are loaded before the lists are filled.
void CTMEKRelayProps::OnInitDialog() {
    BinderPage::OnInitDialog();
    FillRelayLists();
}

// Rebuilds both tables from the model; it is called again after each accepted relay edit.
void CTMEKRelayProps::FillRelayLists() {
    const int n = m_node;
    m_relays->setRowCount(kRelayCount);
    for (int r = 0; r < kRelayCount; ++r) fillRow(m_relays, r, RelayRowTexts(m_work, n, r), kGroupColumn);
    // A TMEK-M has no relays of its own; only its CN filter can be edited.
    const std::uint32_t subtype = m_work.ExpanderSubtype[n];
    // Disabled only for subtypes 32 through 47 on a node other than 0; for example, subtype 40 on
    // node 3 disables it, and node 0 never does.
    m_relays->setEnabled(!(n != 0 && subtype >= 32 && subtype <= 47));
    // Node 0 gets an empty CN table, which the next steps leave disabled.
    m_cnRelays->setRowCount(n == 0 ? 0 : kRelayCount);
    for (int r = 0; n != 0 && r < kRelayCount; ++r) fillRow(m_cnRelays, r, CnRelayRowTexts(m_work, n, r), -1);
    m_cnRelays->setEnabled(n != 0);
}

// Reads the relay from UserRole of column 0 in the first selected row, not from the row number.
int CTMEKRelayProps::selectedRelay(const QTableWidget* table) {
    const auto rows = table->selectionModel()->selectedRows();
    if (rows.isEmpty()) return -1;
    const QTableWidgetItem* item = table->item(rows.front().row(), 0);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// An out-of-range r, including -1 when nothing is selected, does nothing. The lists are refilled
// only when the dialog is accepted.
void CTMEKRelayProps::editRelay(int r, int form) {
    if (r < 0 || r >= kRelayCount) return;
    CRelay dialog(m_work, m_node, r, form, m_messages, this);
    if (dialog.exec() == QDialog::Accepted) FillRelayLists();
}

void CTMEKRelayProps::OnRelayDblClk() {
    editRelay(selectedRelay(m_relays), kRelayFullForm);
}

void CTMEKRelayProps::OnCnRelayDblClk() {
    editRelay(selectedRelay(m_cnRelays), kRelayFilterForm);
}

void CTMEKRelayProps::WriteBack(SystemModel& model) const {
    if (m_kind == NodeSheetKind::Tmek) BinderPage::WriteBack(model);
}

}  // namespace vessari
