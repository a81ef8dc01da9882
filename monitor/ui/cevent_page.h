// The Events tab: the exchange switch that runs the monitoring worker, the event list, the protocol log,
// the event sounds, the reading of the whole log and the list filter.
#pragma once

#include <QWidget>

#include <memory>
#include <thread>

#include "core/app_state.h"
#include "core/ui/main_window_link.h"
#include "monitor/monitor_worker.h"
#include "monitor/protocol_log.h"
#include "monitor/ui/worker_messages.h"
#include "platform/sound_player.h"

class QLineEdit;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace vessari {

class CEventPage : public QWidget, private MonitorPageLink {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 5000;  // one more row is kept after an insertion

    // `sound` plays the event sounds (the Qt player when null); `executableDir` is where the sounds are
    // also looked up.
    CEventPage(AppState& state, MainWindowLink& mainWindow, QWidget* parent = nullptr,
               SoundPlayer* sound = nullptr, std::filesystem::path executableDir = {});
    // Stops the worker, which ends its session, and closes the port.
    ~CEventPage() override;

    // Filters, lists and logs one event line (GUI thread).
    void AddEventLine(const EventLine& line);
    void OnExchangeClicked();
    void OnSelectAll();
    void OnClear();
    void OnFilterSettings();
    // Switches the exchange off and closes the port (before a companion program takes the port).
    void StopExchange();

    MonitorWorker& worker() { return *m_worker; }
    // The worker's copy of the model and settings fields, taken now.
    void RefreshWorkerInputs();

private:
    // What the worker asks for, carried out on the GUI thread.
    void showExchangeSwitch(bool on) override;
    void setStatusText(const std::string& text) override;
    void setIndexText(const std::string& text) override;
    void addEventLine(const EventLine& line) override;
    void playEventSound(int kind) override;

    void InitColumns();
    void ResizeColumns();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void writeLogLine(const EventLine& line, const EventCells& cells);
    void insertRow(const EventCells& cells);
    void setControlsIdle(bool idle);
    // The whole-log reading's steps; false when it ended early (the port is then closed).
    bool connectForLogReading();
    bool readWholeLog(int newest);
    void finishLogReading();

    AppState& m_state;
    MainWindowLink& m_mainWindow;
    std::unique_ptr<SoundPlayer> m_ownSound;
    SoundPlayer* m_sound = nullptr;
    std::filesystem::path m_executableDir;
    ProtocolLog m_log;
    WorkerMessages m_workerMessages;

    QTreeWidget* m_list = nullptr;
    QGroupBox* m_logGroup = nullptr;
    QPushButton* m_exchange = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_clear = nullptr;
    QCheckBox* m_useFilter = nullptr;
    QPushButton* m_adjust = nullptr;
    QLineEdit* m_index = nullptr;
    QTimer* m_inputsTimer = nullptr;

    int m_newestRead = 0;
    std::unique_ptr<MonitorWorker> m_worker;
    std::jthread m_thread;
};

}  // namespace vessari
