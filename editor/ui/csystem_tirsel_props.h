// The monitoring stations' event filter page (dialog 260).
#pragma once

#include <vector>

#include "core/model/monitor_state.h"
#include "editor/ui/system_device_block_page.h"

class QTableWidget;

namespace vessari {

class CSystemTirselProps : public SystemDeviceBlockPage {
    Q_OBJECT
public:
    // Brings the monitoring's partitions in use up to date first: they decide the list's columns.
    CSystemTirselProps(SystemModel& model, int s, MonitorState& monitor, MessageService& messages,
                       QWidget* parent = nullptr);

private:
    void toggle(int column);
    void showMask();

    std::vector<int> m_partitions;  // global partition of column c + 1
    QTableWidget* m_list;
};

}  // namespace vessari
