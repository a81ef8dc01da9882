// The event filter page: the table, and the list of global partitions over the page's copy.
#include "editor/ui/csystem_tirsel_props.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <mutex>

#include "core/model/model_defaults.h"
#include "editor/pages/station_filter_page.h"
#include "editor/ui/binder_page.h"

namespace vessari {
namespace {

constexpr int kColumnWidth = 26;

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
      m_list(new QTreeWidget) {
    const std::uint8_t* block = page()->binder().context().block;
    m_partitions = FilterPartitionColumns(partitionsInUse(model, monitor), FilterPartitionMask(block));
    QStringList headers{" "};
    for (const int g : m_partitions) headers << QString::number(g);
    m_list->setColumnCount(static_cast<int>(headers.size()));
    m_list->setHeaderLabels(headers);
    m_list->setRootIsDecorated(false);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsClickable(false);
    for (int c = 0; c < m_list->columnCount(); ++c) m_list->setColumnWidth(c, kColumnWidth);
    m_list->setMinimumWidth(kColumnWidth * (m_list->columnCount() + 1));
    new QTreeWidgetItem(m_list);  // the one row
    m_list->setFixedHeight(m_list->header()->sizeHint().height() * 3);
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem*, int column) { toggle(column); });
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
    QTreeWidgetItem* row = m_list->topLevelItem(0);
    for (std::size_t c = 0; c < m_partitions.size(); ++c) {
        const bool on = mask & (1u << (m_partitions[c] - 1));
        row->setText(static_cast<int>(c + 1), on ? "+" : " ");
        row->setTextAlignment(static_cast<int>(c + 1), Qt::AlignCenter);
    }
}

}  // namespace vessari
