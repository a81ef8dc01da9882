// The Lumeri-2K/4K page.
#include "editor/ui/csystem_lumeri_2k_props.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>

#include "core/ui/item_table.h"
#include "editor/pages/lumeri_2k_page.h"
#include "editor/ui/clum2_partition.h"
#include "editor/ui/column_shares.h"

namespace vessari {
namespace {

// This spec is empty, so the table and loop list are built in code instead.
const PageSpec kNoRows{};

}  // namespace

CSystemLumeri2KProps::CSystemLumeri2KProps(SystemModel& work, MessageService& messages, QWidget* parent)
    : BinderPage("Lumeri-2K/4K", "dialog165", kNoRows, {.model = &work, .messages = &messages}, parent),
      m_table(new ItemTable(0, 3, this)),
      m_loop(new QComboBox(this)) {
    m_table->setObjectName("1005");
    m_table->setHorizontalHeaderLabels({"Address in SL", "Expander", "Partition"});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // Rows are 0-based and addresses 1-based: row 0 is address 1.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row) { EditAddress(row + 1); });
    m_loop->setObjectName("1014");
    connect(m_loop, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A list being cleared reports -1, which is not stored.
        if (index >= 0) StoreLoopSupervision(m_work, m_loop->itemData(index).toInt());
    });
    auto* loop = new QHBoxLayout;
    loop->addWidget(new QLabel("Mode of loop supervision by address", this));
    loop->addWidget(m_loop);
    pageLayout()->insertWidget(0, m_table, 1);
    pageLayout()->insertLayout(1, loop);
}

void CSystemLumeri2KProps::OnInitDialog() {
    BinderPage::OnInitDialog();
    SetColumnShares(m_table, {1.0 / 3, 0.36, 0.22});
    FillTable();
}

void CSystemLumeri2KProps::FillTable() {
    const int current = m_table->currentRow();
    // The row count is fixed: address a is always row a-1, so the restored row index stays valid.
    m_table->setRowCount(kLumeri2KAddresses);
    for (int a = 1; a <= kLumeri2KAddresses; ++a) {
        const auto texts = Lumeri2KRow(m_work, a);
        for (int c = 0; c < 3; ++c)
            m_table->setItem(
                a - 1, c, new QTableWidgetItem(QString::fromStdString(texts[static_cast<std::size_t>(c)])));
    }
    if (current >= 0) m_table->selectRow(current);
    // The loop list is refilled too, since its items depend on the working copy.
    fillLoopList();
}

// Filled without storing: the stored value changes only by a person's choice.
void CSystemLumeri2KProps::fillLoopList() {
    // The blocker keeps clear() and setCurrentIndex from reaching the store handler.
    const QSignalBlocker block(m_loop);
    m_loop->clear();
    const auto items = LoopSupervisionItems(m_work);
    for (const LoopItem& item : items) m_loop->addItem(QString::fromStdString(item.text), item.value);
    m_loop->setCurrentIndex(LoopSupervisionIndex(m_work, items));
}

void CSystemLumeri2KProps::EditAddress(int a) {
    // An out-of-range address is ignored.
    if (a < 1 || a > kLumeri2KAddresses) return;
    CLum2Partition dialog(a, Lumeri2KChoiceOf(m_work, a), this);
    if (dialog.exec() != QDialog::Accepted) return;
    StoreLumeri2KChoice(m_work, a, dialog.choice());
    FillTable();
}

}  // namespace vessari
