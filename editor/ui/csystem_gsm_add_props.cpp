// The GSM communicator's SMS page and its telephone table.
#include "editor/ui/csystem_gsm_add_props.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/model/model_defaults.h"
#include "core/ui/item_table.h"
#include "editor/pages/gsm_pages.h"
#include "editor/ui/cgsm_phone.h"
#include "platform/code_page.h"

namespace vessari {
namespace {

// The partition columns follow these leading columns.
constexpr int kFixedColumns = 3;  // "N", "Telephone", "Name"

}  // namespace

// The SMS controls bind to the copy's data block, and the telephone records are parsed from that
// same block once here. From then on m_phones is the working list; it goes back into the block
// only in WriteBack.
CSystemGSMAddProps::CSystemGSMAddProps(SystemModel& model, std::shared_ptr<GsmDeviceCopy> copy,
                                       MonitorState& monitor, MessageService& messages, QWidget* parent)
    : BinderPage("SMS / private users", "dialog236", kGsmSmsPage,
                 {.model = &model, .block = copy->data(), .messages = &messages}, parent),
      m_copy(std::move(copy)),
      m_monitor(monitor),
      m_messages(messages),
      m_phones(ReadGsmPhoneRecords(std::span<const std::uint8_t>(m_copy->data(), kGsmDataSize))) {
    auto* frame = new QGroupBox("Users' telephones", this);
    m_table = new ItemTable(0, kFixedColumns, frame);
    m_table->setObjectName("1005");
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(true);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sits on the viewport because mouse presses arrive there, and eventFilter compares
    // against the viewport.
    m_table->viewport()->installEventFilter(this);
    connect(m_table, &QTableWidget::customContextMenuRequested, this, &CSystemGSMAddProps::showContextMenu);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_table);
    // The frame goes before the layout's last item and takes the stretch.
    pageLayout()->insertWidget(pageLayout()->count() - 1, frame, 1);
}

void CSystemGSMAddProps::OnInitDialog() {
    BinderPage::OnInitDialog();
    // The partition masks are recalculated into the shared monitor state first, and the in-use
    // mask is then read under the monitor's mutex.
    RecalcPartitionMasks(m_work, m_monitor);
    {
        std::lock_guard lock(m_monitor.mutex);
        m_inUse = m_monitor.GlobalPartitions.withDevices;
    }
    FillPhoneList();
}

void CSystemGSMAddProps::FillPhoneList() {
    // The columns cover the partitions in use and those referenced by any telephone. Each header
    // shows partition g as g+1.
    const std::vector<int> columns = GsmPartitionColumns(m_inUse, GsmReferencedPartitions(m_phones));
    QStringList headers{"N", "Telephone", "Name"};
    for (const int g : columns) headers << QString::number(g + 1);
    // The rows are cleared and rebuilt from m_phones. Only telephones in use get a row, so row and
    // telephone indices can differ, and each cell stores its telephone index in UserRole for that
    // reason.
    m_table->setRowCount(0);
    m_table->setColumnCount(static_cast<int>(headers.size()));
    m_table->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < kGsmPhoneCount; ++i) {
        const GsmPhoneRecord& record = m_phones[static_cast<std::size_t>(i)];
        if (!IsGsmPhoneInUse(record)) continue;
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        const std::string name =
            GsmPhoneName(std::span<const std::uint8_t>(m_copy->extra(), kGsmExtraSize), i);
        const auto texts = GsmPhoneRowTexts(record, i, name, columns);
        for (std::size_t column = 0; column < texts.size(); ++column) {
            // Model texts are converted from code page 1251 to UTF-8 for display.
            auto* item = new QTableWidgetItem(QString::fromStdString(cp1251ToUtf8(texts[column])));
            item->setData(Qt::UserRole, i);
            m_table->setItem(row, static_cast<int>(column), item);
        }
    }
}

int CSystemGSMAddProps::selectedPhone() const {
    const auto rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty()) return -1;
    // Column 0 is read; every cell of a row holds the same index.
    const QTableWidgetItem* item = m_table->item(rows.front().row(), 0);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void CSystemGSMAddProps::selectPhone(int i) {
    // The row is found by its stored telephone index, since rows skip unused telephones. If no row
    // matches, the selection is left as it is.
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QTableWidgetItem* item = m_table->item(row, 0);
        if (!item || item->data(Qt::UserRole).toInt() != i) continue;
        m_table->selectRow(row);
        m_table->setCurrentItem(item);
        m_table->scrollToItem(item);
        m_table->setFocus();
        return;
    }
}

void CSystemGSMAddProps::showContextMenu(const QPoint& at) {
    QMenu menu(this);
    // "Add" appears only while fewer than kGsmPhoneCount telephones are in use, and "Remove all"
    // only when at least one is. The per-telephone entries need a selected row and capture its
    // index when the menu is built.
    const int inUse = GsmPhonesInUse(m_phones);
    if (inUse < kGsmPhoneCount)
        menu.addAction("Add a telephone", this, &CSystemGSMAddProps::AddPhone)->setObjectName("addPhone");
    if (inUse > 0)
        menu.addAction("Remove all telephones", this, &CSystemGSMAddProps::RemoveAllPhones)
            ->setObjectName("removeAllPhones");
    const int i = selectedPhone();
    if (i >= 0) {
        menu.addAction("Remove telephone", this, [this, i] { RemovePhone(i); })->setObjectName("removePhone");
        menu.addSeparator();
        menu.addAction("Properties", this, [this, i] { EditPhone(i); })->setObjectName("phoneProperties");
    }
    menu.exec(m_table->viewport()->mapToGlobal(at));
}

bool CSystemGSMAddProps::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_table->viewport()) return BinderPage::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        // As in a list view, a click on empty space leaves no telephone selected.
        if (!m_table->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid())
            m_table->clearSelection();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // A double-click is consumed here. A press on empty space clears the selection and is then
        // passed on.
        doubleClicked(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    return BinderPage::eventFilter(watched, event);
}

void CSystemGSMAddProps::doubleClicked(const QPoint& at) {
    const QModelIndex index = m_table->indexAt(at);
    if (index.isValid()) {
        m_table->selectRow(index.row());
    } else {
        m_table->clearSelection();
    }
    // A double-click on a row edits that telephone; one on empty space adds a new telephone.
    const int i = selectedPhone();
    if (i >= 0) {
        EditPhone(i);
    } else {
        AddPhone();
    }
}

void CSystemGSMAddProps::AddPhone() {
    // FirstFreeGsmPhone gives -1 when every slot is taken.
    const int i = FirstFreeGsmPhone(m_phones);
    if (i < 0) {
        m_messages.show("Maximum quantity of telephones - 8", "Maximum capacity", MsgIcon::Error);
        return;
    }
    EditPhone(i);
}

void CSystemGSMAddProps::EditPhone(int i) {
    // An out-of-range index is ignored.
    if (i < 0 || i >= kGsmPhoneCount) return;
    const std::span<std::uint8_t> extra(m_copy->extra(), kGsmExtraSize);
    CGSMPhone dialog(m_work, m_phones, i, GsmPhoneName(extra, i), m_inUse, m_messages, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog's full record set replaces the list, and its fields then go into telephone i. The
    // name is written straight into the copy's extra block, while the records wait for WriteBack.
    m_phones = dialog.records();
    WriteGsmPhone(m_phones[static_cast<std::size_t>(i)], dialog.fields());
    SetGsmPhoneName(extra, i, dialog.name());
    FillPhoneList();
    // The refill dropped the selection, so the edited telephone is selected again.
    selectPhone(i);
}

void CSystemGSMAddProps::RemovePhone(int i) {
    // Telephones are shown 1-based: i = 0 asks about "telephone 1".
    const std::string question = "Are you sure you want to remove telephone " + std::to_string(i + 1) + "?";
    // The default answer is No; a No answer leaves the list unchanged.
    if (m_messages.show(question, "Confirmation", MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) ==
        MsgAnswer::No)
        return;
    RemoveGsmPhone(m_phones, i);
    FillPhoneList();
}

void CSystemGSMAddProps::RemoveAllPhones() {
    if (m_messages.show("are you sure you want to remove all telephones?", "Confirmation", MsgIcon::Question,
                        MsgButtons::YesNo, MsgAnswer::No) == MsgAnswer::No)
        return;
    RemoveAllGsmPhones(m_phones);
    FillPhoneList();
}

// The records go into the copy's data block after the base write-back, and StoreInto comes last so
// the model receives both.
void CSystemGSMAddProps::WriteBack(SystemModel& model) const {
    BinderPage::WriteBack(model);
    WriteGsmPhoneRecords(std::span<std::uint8_t>(m_copy->data(), kGsmDataSize), m_phones);
    m_copy->StoreInto(model);
}

}  // namespace vessari
