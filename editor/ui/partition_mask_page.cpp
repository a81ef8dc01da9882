// The partition-mask page's widgets.
#include "editor/ui/partition_mask_page.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/ui/item_table.h"
#include "editor/pages/device_page_words.h"
#include "editor/ui/binder_page.h"

namespace vessari {

// The mask list is built from the model, the node, the page's device and the block. The binder
// table edits `table` and sits under the list in the same layout.
PartitionMaskPage::PartitionMaskPage(const QString& caption, int dialog, const PageSpec& table,
                                     const PageContext& context, const DeviceExtBlock& block, QWidget* parent)
    : DeviceBlockPage(caption, parent),
      m_masks(*context.model, context.node, pageDevice(context), block),
      m_table(new BinderPage(caption, "triggerTable", table, context, this)) {
    setObjectName("dialog" + QString::number(dialog));
    auto* layout = new QVBoxLayout(this);
    m_list = new ItemTable(this);
    m_list->setObjectName("1005");
    QStringList titles;
    for (const std::string& title : PartitionMaskList::ColumnTitles())
        titles << QString::fromStdString(title);
    m_list->setColumnCount(PartitionMaskList::kColumns);
    m_list->setHorizontalHeaderLabels(titles);
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // There is no selection. A cell or header click acts on the masks directly through the
    // handlers below.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_list);
    layout->addWidget(m_table);
    // After each click the masks change and the whole list is rebuilt, so every cell shows the
    // current state.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int column) {
        m_masks.clickCell(row, column);
        fill();
    });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_masks.clickHeader(column);
        fill();
    });
    fill();
    ShowEveryColumn(m_list);
}

// Replaces every item of every row and column with the text m_masks gives for it.
void PartitionMaskPage::fill() {
    m_list->setRowCount(m_masks.rowCount());
    for (int row = 0; row < m_masks.rowCount(); ++row) {
        for (int column = 0; column < PartitionMaskList::kColumns; ++column)
            m_list->setItem(row, column,
                            new QTableWidgetItem(QString::fromStdString(m_masks.cell(row, column))));
    }
}

void PartitionMaskPage::storeInto(ChildDeviceRecord& record, DeviceExtBlock& block) const {
    // The table's values go out through its binder before the masks write into the record and the
    // block.
    m_table->binder().store();
    m_masks.storeInto(record, block);
}

}  // namespace vessari
