// The Link quality tab (dialog 137): the expanders and their child devices with their levels, the live level
// chart and text block, the mode commands, the radio level log writer and the history window.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/ui/main_window_link.h"
#include "monitor/net_view.h"
#include "monitor/topology_pictures.h"
#include "monitor/ui/cnetwork_topology_dm.h"
#include "platform/qt/chart_loader.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vessari {

class CNetPage : public QWidget {
    Q_OBJECT
public:
    // The chart module is loaded from `executableDir` when the page is built.
    CNetPage(AppState& state, MainWindowLink& mainWindow, std::filesystem::path executableDir,
             QWidget* parent = nullptr);
    ~CNetPage() override;

    void InitLists();
    void FillChildList();
    void UpdateQuality();
    void ShowTopology();
    void ShowHistory();
    // The 500 ms timer's tick.
    void OnTimer();
    // A command of the tab's context menus; false when it is not one of them.
    bool OnCommand(int id);
    // OK on the page (Enter, a double click on a device row).
    void OnOK();

    // The minute and second of the local time, for the log's sampling slot; tests set their own.
    using MinuteSecond = std::function<std::pair<int, int>()>;
    void setMinuteSecondSource(MinuteSecond source) { m_minuteSecond = std::move(source); }
    double meanTraffic() const { return m_meanTraffic; }
    // The live level chart; its series 0 holds the levels.
    ChartArea* liveChart() const { return m_chart; }
    // The open topology window, if any.
    CNetworkTopologyDM* topologyWindow() const { return m_topologyWindow; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void OnExpanderMenu(const QPoint& pos);
    void OnDeviceMenu(const QPoint& pos);
    void RunModeCommand(const NetCommand& command);
    void ClearHistory();
    void ClearAllHistories();
    void addChartPoint(std::uint32_t tick, int level);
    int selectedExpanderParam() const;
    int selectedDeviceParam() const;

    AppState& m_state;
    MainWindowLink& m_mainWindow;
    QTimer m_timer;
    QTableWidget* m_expanders = nullptr;  // 1078
    QTableWidget* m_devices = nullptr;    // 1005
    QGroupBox* m_level = nullptr;         // 1087
    // Made before the charts: the history and topology windows get theirs from it too.
    ChartLoader m_charts;
    ChartArea* m_chart = nullptr;       // 1091
    QLabel* m_text = nullptr;           // 1088
    QPushButton* m_topology = nullptr;  // 1010
    std::string m_submenuTitle;
    MinuteSecond m_minuteSecond;

    std::int64_t m_calendarTime = 0;
    double m_meanTraffic = 0;
    int m_tick = 0;
    int m_lastPeriod = 0;
    // The expander list's selection changed since the last mouse press on it: that click listed already.
    bool m_listedSincePress = false;
    // The topology window's autosave lives as long as the program; the window comes and goes.
    TopologyAutosave m_topologyAutosave;
    QPointer<CNetworkTopologyDM> m_topologyWindow;  // set while one is open
};

}  // namespace vessari
