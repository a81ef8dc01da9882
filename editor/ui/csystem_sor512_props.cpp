// The Sorvel-512 page.
#include "editor/ui/csystem_sor512_props.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/ui/item_table.h"
#include "editor/pages/sorvel_page.h"
#include "editor/ui/column_shares.h"
#include "editor/ui/cpassword_dlg.h"

namespace vessari {

CSystemSor512Props::CSystemSor512Props(SystemModel& work, MessageService& messages, QWidget* parent)
    : BinderPage("Sorvel-512", "dialog164", kSorvelPage, {.model = &work, .messages = &messages}, parent),
      m_messages(messages),
      m_codes(new ItemTable(0, 3, this)) {
    // The table's object name comes from the code-list id.
    m_codes->setObjectName(QString::number(kSorvelCodeListId));
    m_codes->setHorizontalHeaderLabels({"Partition", "Address", "Code"});
    m_codes->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_codes->setSelectionMode(QAbstractItemView::SingleSelection);
    m_codes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_codes->verticalHeader()->hide();
    // Double-click passes the partition g stored in column 0, not the row index.
    connect(m_codes, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (const QTableWidgetItem* item = m_codes->item(row, 0)) EditCode(item->data(Qt::UserRole).toInt());
    });
    auto* group = new QGroupBox("Glob. partitions codes", this);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(m_codes);
    pageLayout()->insertWidget(1, group, 1);
    // The list follows the signal-line check, as the table's own controls do.
    if (auto* support = qobject_cast<QCheckBox*>(control(kSorvelSupportId)))
        connect(support, &QCheckBox::toggled, this,
                [this] { m_codes->setEnabled(SorvelListEnabled(binder())); });
}

void CSystemSor512Props::OnInitDialog() {
    // OnSorvelShown gets the binder before the base load. The list's enabled state is then taken
    // from the loaded values.
    OnSorvelShown(binder());
    BinderPage::OnInitDialog();
    m_codes->setEnabled(SorvelListEnabled(binder()));
    SetColumnShares(m_codes, {0.30, 0.30, 0.25});
    FillCodeList();
}

void CSystemSor512Props::FillCodeList() {
    // The qualified call reaches the namespace-level builder; each row keeps its partition g for
    // the items.
    const auto rows = vessari::FillCodeList(m_work);
    m_codes->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const SorvelCodeRow& row = rows[static_cast<std::size_t>(r)];
        const QString texts[3] = {QString::fromStdString(row.partition), QString::fromStdString(row.number),
                                  QString::fromStdString(row.code)};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Every cell stores g, so a double-click on any column gives the same partition.
            item->setData(Qt::UserRole, row.g);
            m_codes->setItem(r, c, item);
        }
    }
}

void CSystemSor512Props::EditCode(int g) {
    // A partition outside 0..kGlobalPartitionCount-1 is ignored.
    if (g < 0 || g >= kGlobalPartitionCount) return;
    CPasswordDlg dialog(m_work, g, m_messages, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog's values are stored into the working copy, then the list is refilled to show
    // them.
    StorePassword(m_work, g, dialog.values());
    FillCodeList();
}

}  // namespace vessari
