// The Events tab.
#include "monitor/ui/cevent_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>
#include <system_error>

#include "core/ui/item_table.h"
#include "monitor/event_filter_rules.h"
#include "monitor/event_sound.h"
#include "monitor/ui/cevent_filter.h"
#include "monitor/ui/plain_header.h"
#include "platform/qt/lazy_sound_player.h"

namespace vessari {
namespace {

// The interval at which the worker's inputs are refreshed from the model and the settings.
constexpr int kInputsRefreshMs = 500;

QPushButton* button(const char* id, const char* text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(id);
    return b;
}

}  // namespace

CEventPage::CEventPage(AppState& state, MainWindowLink& mainWindow, QWidget* parent, SoundPlayer* sound,
                       std::filesystem::path executableDir)
    : QWidget(parent),
      m_state(state),
      m_mainWindow(mainWindow),
      m_sound(sound),
      m_executableDir(std::move(executableDir)),
      m_log(state.programDir / "ProtocolFilt.txt"),
      m_workerMessages(state.messages(), this) {
    setObjectName("dialog129");
    // Without a player from the caller, the page creates its own. m_ownSound keeps it alive for as
    // long as m_sound points to it.
    if (!m_sound) {
        m_ownSound = std::make_unique<LazySoundPlayer>(m_executableDir);
        m_sound = m_ownSound.get();
    }

    m_logGroup = new QGroupBox("Log-file", this);
    m_logGroup->setObjectName("1079");
    m_exchange = button("1013", "Activate data exchange", m_logGroup);
    // The button's checked state is the exchange switch that OnExchangeClicked reads.
    m_exchange->setCheckable(true);
    m_selectAll = button("1011", "Select all", m_logGroup);
    m_clear = button("1012", "Clear", m_logGroup);
    auto* logRow = new QHBoxLayout(m_logGroup);
    logRow->addWidget(m_exchange);
    logRow->addWidget(m_selectAll);
    logRow->addWidget(m_clear);

    auto* filterGroup = new QGroupBox("Filter", this);
    m_useFilter = new QCheckBox("Use", filterGroup);
    m_useFilter->setObjectName("1020");
    m_adjust = button("1010", "Adjust", filterGroup);
    auto* filterRow = new QHBoxLayout(filterGroup);
    filterRow->addWidget(m_useFilter);
    filterRow->addWidget(m_adjust);

    m_index = new QLineEdit(this);
    m_index->setObjectName("1001");
    m_index->setReadOnly(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName("1005");
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setUniformRowHeights(true);
    UsePlainHeader(m_list);
    // The columns follow the list's own width: a page shown for the first time after another tab gets its
    // size before its list has laid out its viewport.
    m_list->viewport()->installEventFilter(this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_logGroup);
    top->addWidget(filterGroup);
    top->addWidget(m_index);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);

    connect(m_exchange, &QPushButton::clicked, this, &CEventPage::OnExchangeClicked);
    connect(m_selectAll, &QPushButton::clicked, this, &CEventPage::OnSelectAll);
    connect(m_clear, &QPushButton::clicked, this, &CEventPage::OnClear);
    connect(m_adjust, &QPushButton::clicked, this, &CEventPage::OnFilterSettings);

    // OnInitDialog: the link is free, the port's open flag is cleared and the partition arrays are empty.
    m_state.linkBusy.set(false);
    m_state.comPort.MarkClosed();
    {
        // The tables are cleared under the monitor mutex that guards the shared partition arrays
        // and active word.
        std::lock_guard lock(m_state.monitor.mutex);
        std::memset(m_state.monitor.PartitionStateArrays, 0, sizeof m_state.monitor.PartitionStateArrays);
        m_state.monitor.GlobalActiveWord = 0;
    }
    InitColumns();
    ResizeColumns();

    // The page hands itself to the worker as its link. The worker calls back through the methods
    // below, possibly from its own thread.
    MonitorPageLink& link = *this;
    m_worker = std::make_unique<MonitorWorker>(m_state.comPort, m_state.linkBusy, m_state.monitor,
                                               m_state.clock(), link, m_workerMessages);
    // The inputs are set before the thread starts, so the worker's first pass already has them.
    // After that the timer renews them every 500 ms.
    RefreshWorkerInputs();
    m_inputsTimer = new QTimer(this);
    connect(m_inputsTimer, &QTimer::timeout, this, &CEventPage::RefreshWorkerInputs);
    m_inputsTimer->start(kInputsRefreshMs);
    // If thread creation fails, only a message is shown. m_thread then stays unjoinable, and the
    // destructor skips the stop and join.
    try {
        m_thread = std::jthread([this](std::stop_token stop) { MonitorThreadProc(stop, *m_worker); });
    } catch (const std::system_error&) {
        m_state.messages().show("Error in creating working thread!", "Talvoro", MsgIcon::None);
    }
}

CEventPage::~CEventPage() {
    // The worker's message channel is abandoned before the thread is stopped and joined.
    m_workerMessages.Abandon();
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    // The worker's session ends with it, unless another exchange holds the port.
    if (m_state.comPort.IsOpen() && !m_state.linkBusy.isBusy()) m_worker->EndSession();
    // The port is closed whether or not a session was ended.
    m_state.comPort.Close();
}

void CEventPage::RefreshWorkerInputs() {
    m_worker->setInputs(TakeMonitorInputs(m_state.model(), m_state.settings));
}

void CEventPage::InitColumns() {
    m_list->clear();
    m_list->setColumnCount(6);
    m_list->setHeaderLabels({"Time", "Event", "Ostra number", "Partition", "Detector/User", "Type"});
}

void CEventPage::ResizeColumns() {
    // Each column gets a share of the list width. With w = 800 the shares are 100, 360, 80, 57, 88
    // and 88, and FitColumnWidths adjusts them to the viewport width.
    const int w = m_list->width();
    // A title never reads cut; the wide "Event" column gives most of the room it takes.
    FitColumnWidths(m_list->header(), {w / 8, w * 45 / 100, w / 10, w / 14, w / 9, w / 9},
                    m_list->viewport()->width());
}

bool CEventPage::eventFilter(QObject* watched, QEvent* event) {
    // Every resize of the list's viewport refits the columns. The event is then passed on
    // unchanged.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) ResizeColumns();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- what the worker asks for

void CEventPage::showExchangeSwitch(bool on) {
    // The worker calls this from its own thread, so the widget work is queued to the page's
    // thread.
    QMetaObject::invokeMethod(
        this,
        [this, on] {
            // A switch turned off meanwhile stays off. "Select all" is there whenever the exchange is off
            // (also after the worker failed to open the port), except while the whole log is being read.
            const bool exchange = m_worker->exchangeOn();
            // The worker's request is combined with its current switch. For example, on = true
            // after the user has switched off still leaves the button unchecked.
            m_exchange->setChecked(on && exchange);
            if (m_exchange->isEnabled()) m_selectAll->setEnabled(!exchange);
        },
        Qt::QueuedConnection);
}

void CEventPage::setStatusText(const std::string& text) {
    // The status text goes straight to the shared state, with no queueing.
    m_state.setStatusText(text);
}

void CEventPage::setIndexText(const std::string& text) {
    QMetaObject::invokeMethod(
        this, [this, text] { m_index->setText(QString::fromStdString(text)); }, Qt::QueuedConnection);
}

void CEventPage::addEventLine(const EventLine& line) {
    // A call from the page's own thread adds the line at once. A call from the worker is queued
    // with a copy of the line.
    if (QThread::currentThread() == thread()) {
        AddEventLine(line);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, line] { AddEventLine(line); }, Qt::QueuedConnection);
}

void CEventPage::playEventSound(int kind) {
    QMetaObject::invokeMethod(
        this, [this, kind] { PlayEventSound(*m_sound, m_state.programDir, m_executableDir, kind); },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- the list and the file

void CEventPage::AddEventLine(const EventLine& line) {
    // The filter applies only while "Use" is checked. A line it rejects is neither written to the
    // file nor listed.
    if (m_useFilter->isChecked() && !PassesFilter(line.record, m_state.settings)) return;
    const EventCells cells = EventLineCells(line.record, m_state.model());
    // The line goes to ProtocolFilt.txt only while the ProtocolLog flag is set in the settings.
    if (SettingsFlags::ProtocolLog::test(m_state.settings.Flags)) writeLogLine(line, cells);
    insertRow(cells);
}

void CEventPage::writeLogLine(const EventLine& line, const EventCells& cells) {
    const std::string key = EventKey(line);
    int error = 0;
    // Only the OpenFailed result is reported; every other result returns silently.
    if (m_log.add(key, ProtocolLogLine(line.systemCodeByte, cells, key), error) !=
        ProtocolLog::Result::OpenFailed)
        return;
    m_state.messages().show("Can't open or create file: ''" + m_log.path().string() +
                                "''!\nError number: " + std::to_string(error) +
                                ".\nLogging into file is disactivated in program settings!",
                            "Opening/creating error", MsgIcon::Error);
    // The in-memory flag is cleared, so later lines neither try the file again nor repeat this
    // message.
    SettingsFlags::ProtocolLog::assign(m_state.settings.Flags, 0);
}

void CEventPage::insertRow(const EventCells& cells) {
    // The oldest row is dropped only when the count already exceeds kMaxRows. The list therefore
    // holds at most kMaxRows + 1 rows. takeTopLevelItem hands over the item, so it is deleted
    // here.
    if (m_list->topLevelItemCount() > kMaxRows) delete m_list->takeTopLevelItem(0);
    auto* item = new QTreeWidgetItem(
        QStringList{QString::fromStdString(cells.time), QString::fromStdString(cells.event),
                    QString::fromStdString(cells.expander), QString::fromStdString(cells.partition),
                    QString::fromStdString(cells.detector), QString::fromStdString(cells.type)});
    m_list->addTopLevelItem(item);
    if (m_list->updatesEnabled()) m_list->scrollToItem(item);  // else the whole-log reading shows it later
}

// ---------------------------------------------------------------- commands

void CEventPage::OnExchangeClicked() {
    const bool on = m_exchange->isChecked();
    // "Select all" is usable only while the exchange is off.
    m_selectAll->setEnabled(!on);
    if (on) {
        // When switching on, the worker gets fresh inputs, the link is marked OK and the status
        // line is set, all before the worker learns the switch is on.
        RefreshWorkerInputs();
        m_state.monitor.LinkOk = true;
        m_state.setStatusText("Establish communication with an expander ...");
    }
    m_worker->setExchangeOn(on);
}

void CEventPage::OnClear() {
    // Only the list is cleared; the log file keeps its lines.
    m_list->clear();
}

void CEventPage::StopExchange() {
    // The switch shows off for a moment while the worker opens the port; the worker knows it is on.
    if (!m_exchange->isChecked() && !m_worker->exchangeOn()) return;
    // setChecked emits no clicked signal, so OnExchangeClicked is called by hand to tell the
    // worker the exchange is off.
    m_exchange->setChecked(false);
    OnExchangeClicked();
    m_state.comPort.Close();
    // A 100 ms pause on the state's clock follows closing the port.
    m_state.clock().sleep(100);
}

void CEventPage::OnFilterSettings() {
    CEventFilter filter(m_state.settings, m_state.messages(), this);
    // The dialog changes the settings only in OnAccept. The settings file is therefore saved only
    // after Accept, and Cancel leaves both untouched.
    if (filter.exec() == QDialog::Accepted) m_mainWindow.SaveSettingsFile();
}

}  // namespace vessari
