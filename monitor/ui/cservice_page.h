// The System service tab (dialog 248): the expanders, the devices of the selected one with their analog
// values and ages, refreshed every second while visible, and the export of the analog values.
#pragma once

#include <QTimer>
#include <QWidget>

#include <ctime>
#include <functional>
#include <vector>

#include "core/app_state.h"
#include "core/ui/main_window_link.h"
#include "monitor/service_view.h"

class QLabel;
class QTableWidget;

namespace vessari {

class CServicePage : public QWidget {
    Q_OBJECT
public:
    CServicePage(AppState& state, MainWindowLink& mainWindow, QWidget* parent = nullptr);

    void FillExpanderList();
    void FillDeviceList();
    void UpdateAnalogValues();
    // Timer 5's tick.
    void OnTimer();
    // A command of the page; false when it is not one of its own.
    bool OnCommand(int id);
    void ExportAnalogData();

    // The local time of an export; tests set their own.
    using LocalTime = std::function<std::tm()>;
    void setLocalTimeSource(LocalTime source) { m_localTime = std::move(source); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void OnExpanderClick();
    void OnExpanderMenu(const QPoint& pos);
    const ServiceRow* selectedExpanderRow() const;

    AppState& m_state;
    MainWindowLink& m_mainWindow;
    QTimer m_timer;
    QTableWidget* m_expanders = nullptr;  // 1118
    QTableWidget* m_devices = nullptr;    // 1119
    QLabel* m_expanderLabel = nullptr;
    QLabel* m_deviceLabel = nullptr;
    std::vector<ServiceRow> m_expanderRows;  // what each expander row stands for
    int m_selectedExpander = -1;
    int m_selectedDevice = -1;
    LocalTime m_localTime;
};

}  // namespace vessari
