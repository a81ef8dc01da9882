// The event filter page: the table, and the list of global partitions over the page's copy.
#include "editor/ui/csystem_tirsel_props.h"

#include <QHeaderView>
#include <QTableWidget>

#include <mutex>

#include "core/model/model_defaults.h"
#include "core/ui/item_table.h"
#include "editor/pages/station_filter_page.h"
#include "editor/ui/binder_page.h"

namespace vessari {
namespace {

// The width of each column in pixels. The minimum width leaves room for one more column than the
// table has.
constexpr int kColumnWidth = 26;

// The masks are recalculated into the monitor state, and the in-use mask is then read under its
// mutex.
std::uint16_t partitionsInUse(const SystemModel& model, MonitorState& monitor) {
    RecalcPartitionMasks(model, monitor);
    std::lock_guard lock(monitor.mutex);
    return monitor.GlobalPartitions.withDevices;
}

}  // namespace

CSystemTirselProps::CSystemTirselProps(SystemModel& model, int s, MonitorState& monitor,
                                       MessageService& messages, QWidget* parent)
    : SystemDeviceBlockPage("Filter of events", "dialog260", kStationFilterPage, model, s, messages, {},
                            parent),
      m_list(new ItemTable) {
    const std::uint8_t* block = page()->binder().context().block;
    // The columns cover the partitions in use and those already set in the block's mask.
    m_partitions = FilterPartitionColumns(partitionsInUse(model, monitor), FilterPartitionMask(block));
    // Column 0 is a blank title column, so column c shows partition m_partitions[c-1].
    QStringList titles{" "};
    for (const int g : m_partitions) titles << QString::number(g);
    m_list->setRowCount(1);
    m_list->setColumnCount(static_cast<int>(titles.size()));
    m_list->setHorizontalHeaderLabels(titles);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    for (int c = 0; c < m_list->columnCount(); ++c) {
        m_list->setColumnWidth(c, kColumnWidth);
        m_list->setItem(0, c, new QTableWidgetItem);
        m_list->item(0, c)->setTextAlignment(Qt::AlignCenter);
    }
    m_list->setMinimumWidth(kColumnWidth * (m_list->columnCount() + 1));
    // The height fits the header, one row and 4 pixels.
    m_list->setFixedHeight(m_list->horizontalHeader()->sizeHint().height() + m_list->rowHeight(0) + 4);
    // Clicks on column 0 are ignored by toggle.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int, int column) { toggle(column); });
    page()->setCustomControl(kFilterPartitionListId, m_list);
    showMask();
}

void CSystemTirselProps::toggle(int column) {
    if (column < 1 || column > static_cast<int>(m_partitions.size())) return;
    ToggleFilterPartition(page()->binder().context().block,
                          m_partitions[static_cast<std::size_t>(column - 1)]);
    showMask();
}

void CSystemTirselProps::showMask() {
    const std::uint16_t mask = FilterPartitionMask(page()->binder().context().block);
    for (std::size_t c = 0; c < m_partitions.size(); ++c) {
        // Partition g is bit g-1: partition 3 tests bit 2 (value 4). A set bit shows "+" and a
        // clear bit shows a blank.
        const bool on = mask & (1u << (m_partitions[c] - 1));
        m_list->item(0, static_cast<int>(c + 1))->setText(on ? "+" : " ");
    }
}

}  // namespace vessari
