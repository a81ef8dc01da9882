// The Link quality tab.
#include "monitor/ui/cnet_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <span>

#include "core/programming/cprogram_dialog.h"
#include "core/ui/program_progress_window.h"
#include "editor/ui/cmulty_query.h"
#include "editor/ui/command_menu.h"
#include "monitor/rssi_log.h"
#include "monitor/ui/cnetwork_topology_dm.h"
#include "monitor/ui/crssi_history.h"
#include "monitor/ui/report_list.h"
#include "platform/qt/chart_area.h"

namespace vessari {
namespace {

// OnTimer refreshes the lists on every fourth tick, so they update every 2 s while the level chart
// and text update every 500 ms.
constexpr int kNetTimerMs = 500;
// addChartPoint keeps at most 40 points: the 41st append drops the oldest point.
constexpr int kChartPoints = 40;
// Each row's parameter (expander node or device code) is stored under this role in the item of
// column 0.
constexpr int kParamRole = Qt::UserRole;

constexpr ListColumn kNetExpanderColumns[] = {{"Device", 90}, {"Levels sending", 70}};
constexpr ListColumn kNetDeviceColumns[] = {{"Device", 110},     {"Address", 70},    {"Quality, RSSI", 110},
                                            {"Quality, dB", 97}, {"Evaluation", 60}, {"Comments", 110},
                                            {"Link", 120}};

// Titles and widths anew; the rows go with the old columns.
void setColumns(QTableWidget* list, std::span<const ListColumn> columns) {
    list->clear();
    SetListColumns(list, columns);
}

QTableWidget* makeList(QWidget* parent, const char* id) {
    QTableWidget* list = MakeReportList(parent, id);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

// Returns -1 when column 0 of the row has no item.
int rowParam(const QTableWidget* list, int row) {
    const QTableWidgetItem* item = list->item(row, 0);
    return item ? item->data(kParamRole).toInt() : -1;
}

// Rows from data; the remembered selection (a row number) is selected and focused again.
void fillRows(QTableWidget* list, const std::vector<NetListRow>& rows, int remembered) {
    // The row count is set to 0 first so every old item is dropped before the new rows are sized
    // and filled.
    list->setRowCount(0);
    list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* item = new QTableWidgetItem(QString::fromStdString(rows[r].name));
        item->setData(kParamRole, static_cast<int>(rows[r].param));
        list->setItem(r, 0, item);
    }
    // A remembered row that no longer exists (the list got shorter) leaves no current cell.
    if (remembered >= 0 && remembered < list->rowCount()) list->setCurrentCell(remembered, 0);
}

// Uses localtime_r, the reentrant form, so no static tm buffer is shared.
std::pair<int, int> localMinuteSecond() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_min, local.tm_sec};
}

}  // namespace

// m_charts reports chart loading errors through the message box. m_minuteSecond defaults to local
// time until a test replaces it with setMinuteSecondSource.
CNetPage::CNetPage(AppState& state, MainWindowLink& mainWindow, std::filesystem::path executableDir,
                   QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_mainWindow(mainWindow),
      m_charts(std::move(executableDir),
               [&state](const std::string& text) { state.messages().show(text, "Error", MsgIcon::Error); }),
      m_minuteSecond(localMinuteSecond) {
    setObjectName("dialog137");
    buildControls();
    InitLists();
    // With no expander selected yet, the device list starts empty.
    FillChildList();
    connect(&m_timer, &QTimer::timeout, this, &CNetPage::OnTimer);
    m_timer.start(kNetTimerMs);
    m_lastPeriod = 0;
    // A zero RSSI period is raised to 1, so RssiPeriodIndex is never given a period of 0.
    if (m_state.settings.RssiPeriod == 0) m_state.settings.RssiPeriod = 1;
}

// QPointer turns null once a closed window has deleted itself, and deleting null does nothing.
CNetPage::~CNetPage() {
    // The window uses the autosave counters, which go with this page.
    delete m_topologyWindow;
}

void CNetPage::buildControls() {
    m_expanders = makeList(this, "1078");
    m_devices = makeList(this, "1005");
    m_level = new QGroupBox("Level, RSSI", this);
    m_level->setObjectName("1087");
    m_chart = m_charts.newChartArea(m_level);
    m_chart->setObjectName("1091");
    m_chart->addSeries(ChartArea::SeriesKind::Line);
    // The level axis spans 0 to 64; the time axis has no labels and follows the points in
    // addChartPoint.
    m_chart->setAxisRange(Qt::Vertical, 0, 64);
    m_chart->setAxisLabelsVisible(Qt::Horizontal, false);
    m_text = new QLabel(m_level);
    m_text->setObjectName("1088");
    m_topology = new QPushButton("Show topology", this);
    m_topology->setObjectName("1010");
    connect(m_topology, &QPushButton::clicked, this, &CNetPage::ShowTopology);

    auto* levelLayout = new QHBoxLayout(m_level);
    levelLayout->addWidget(m_chart, 3);
    levelLayout->addWidget(m_text, 1);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Expanders", this), 0, 0);
    layout->addWidget(m_expanders, 1, 0, 2, 1);
    layout->addWidget(m_level, 1, 1);
    layout->addWidget(new QLabel("Child devices", this), 2, 1, Qt::AlignBottom);
    layout->addWidget(m_devices, 3, 1);
    layout->addWidget(m_topology, 3, 0, Qt::AlignBottom);
    // Column 1 (chart and devices) takes three parts of the width; row 3 (devices) takes the extra
    // height.
    layout->setColumnStretch(1, 3);
    layout->setRowStretch(3, 2);

    // A click makes its row current before it selects it, so the page follows the selection; a click on
    // the row already selected lists its devices again. A click that changed the selection has listed them
    // already and does not list them twice.
    const auto expanderChosen = [this] {
        // Marks that this press has already listed the devices, so the cellClicked that follows
        // does not list them again.
        m_listedSincePress = true;
        FillChildList();
        UpdateQuality();
    };
    connect(m_expanders, &QTableWidget::itemSelectionChanged, this, expanderChosen);
    connect(m_expanders, &QTableWidget::cellClicked, this, [this, expanderChosen] {
        if (!m_listedSincePress) expanderChosen();
    });
    // Mouse presses on the viewport go through eventFilter, which clears m_listedSincePress before
    // the click's signals arrive.
    m_expanders->viewport()->installEventFilter(this);
    connect(m_expanders, &QWidget::customContextMenuRequested, this, &CNetPage::OnExpanderMenu);
    connect(m_devices, &QWidget::customContextMenuRequested, this, &CNetPage::OnDeviceMenu);
    connect(m_devices, &QTableWidget::cellDoubleClicked, this, &CNetPage::OnOK);
}

// ---------------------------------------------------------------- lists

int CNetPage::selectedExpanderParam() const {
    // -1 when no expander row is selected.
    const int row = SelectedListRow(m_expanders);
    return row >= 0 ? rowParam(m_expanders, row) : -1;
}

int CNetPage::selectedDeviceParam() const {
    const int row = SelectedListRow(m_devices);
    return row >= 0 ? rowParam(m_devices, row) : -1;
}

void CNetPage::InitLists() {
    // The selected row is taken before the lists are cleared. The blocker keeps
    // itemSelectionChanged from relisting devices while the expander rows are rebuilt.
    const int remembered = SelectedListRow(m_expanders);
    const QSignalBlocker block(m_expanders);
    setColumns(m_expanders, kNetExpanderColumns);
    setColumns(m_devices, kNetDeviceColumns);
    // The topology button appears only for a model that uses dynamic routing.
    m_topology->setVisible(isDynamicRouting(m_state.model()));
    fillRows(m_expanders, NetExpanderRows(m_state.model()), remembered);
}

void CNetPage::FillChildList() {
    const int remembered = SelectedListRow(m_devices);
    // A negative parameter (no selection) gives an empty device list.
    const int param = selectedExpanderParam();
    fillRows(m_devices, param < 0 ? std::vector<NetListRow>{} : NetDeviceRows(m_state.model(), param),
             remembered);
}

void CNetPage::UpdateQuality() {
    // One copy of the monitor state is used for every row, so all cells reflect the same moment.
    const MonitorLinkCopy c = CopyMonitorLink(m_state.monitor);
    const SystemModel& m = m_state.model();
    for (int r = 0; r < m_expanders->rowCount(); ++r) {
        const int node = rowParam(m_expanders, r);
        // Only rows with a node number of 1 or more get a levels-sending text.
        if (node >= 1) SetListCell(m_expanders, r, 1, LevelsSendingText(c, node));
    }
    // One tick count serves every device row, so their ages are measured from the same time.
    const std::uint32_t now = m_state.clock().tickCount();
    for (int r = 0; r < m_devices->rowCount(); ++r) {
        const NetDeviceColumns col =
            NetDeviceRowColumns(m, c, static_cast<std::uint32_t>(rowParam(m_devices, r)), now);
        const std::string* texts[] = {&col.address,    &col.rssi,    &col.db,
                                      &col.evaluation, &col.comment, &col.link};
        // The six texts fill columns 1 to 6; column 0 keeps the device name.
        for (int k = 0; k < 6; ++k) SetListCell(m_devices, r, k + 1, *texts[k]);
    }
}

// Both lists are rebuilt and refilled each time the page is shown, so they follow the current
// model.
void CNetPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    InitLists();
    FillChildList();
    UpdateQuality();
}

// ---------------------------------------------------------------- timer

void CNetPage::addChartPoint(std::uint32_t tick, int level) {
    // The x value is the tick count, so the horizontal axis is in clock ticks.
    m_chart->appendPoint(0, QPointF(static_cast<double>(tick), level));
    if (m_chart->points(0).size() - 1 >= kChartPoints) m_chart->removePoint(0, 0);
    const auto points = m_chart->points(0);
    if (points.isEmpty()) return;  // no chart to show them
    // The upper bound is at least one tick above the lower, so a single point at tick 1000 gives
    // the range 1000 to 1001 rather than an empty one.
    m_chart->setAxisRange(Qt::Horizontal, points.front().x(),
                          std::max(points.back().x(), points.front().x() + 1));
}

void CNetPage::OnTimer() {
    const auto [minute, second] = m_minuteSecond();
    const MonitorLinkCopy c = CopyMonitorLink(m_state.monitor);
    const double traffic = TrafficPercent(c);
    // A chart point and a new mean traffic are taken only when CurrentLevel is not 0xFF; the text
    // block is rewritten on every tick regardless.
    if (c.CurrentLevel != 0xFF) {
        addChartPoint(m_state.clock().tickCount(), c.CurrentLevel);
        m_meanTraffic = UpdateMeanTraffic(m_meanTraffic, traffic, c.DeviceMode);
    }
    m_text->setText(QString::fromStdString(LevelTextBlock(c, traffic, m_meanTraffic)));

    // m_tick counts 0, 1, 2, 3; at 3 it resets, so the refresh runs on every fourth tick. A hidden
    // page resets the count but skips the refresh.
    if (m_tick == 3) {
        m_tick = 0;
        if (!isVisible()) return;
        // Updates are off while every cell is rewritten, so the page repaints once afterwards.
        setUpdatesEnabled(false);
        // Clears the levels-sending bits that ExpiredLevelsBits returns for the current tick; the
        // atomic AND leaves all other bits as they are.
        m_state.monitor.LevelsSendingMask.fetch_and(
            ~ExpiredLevelsBits(m_state.model(), c, m_state.clock().tickCount()));
        UpdateQuality();
        setUpdatesEnabled(true);
        update();
    } else {
        ++m_tick;
    }

    // A sample is written once per period slot, and only when the log flag is on, a level is
    // present and noise or mean traffic is nonzero. m_lastPeriod moves only when a sample is
    // written, so a slot that fails these checks can still be written later.
    const int k = RssiPeriodIndex(minute, second, m_state.settings.RssiPeriod);
    if (k != m_lastPeriod && SettingsFlags::RssiLog::test(m_state.settings.Flags) && c.CurrentLevel != 0xFF &&
        (c.CurrentNoise != 0 || m_meanTraffic != 0)) {
        m_lastPeriod = k;
        AppendRssiLog(m_state.programDir,
                      RssiLogSample{m_state.model(), m_state.settings.Flags, c, m_meanTraffic},
                      m_state.clock());
    }
}

// ---------------------------------------------------------------- menus and commands

void CNetPage::OnExpanderMenu(const QPoint& pos) {
    // Entries with id 0 and no text are separators; the ids are decoded by DecodeNetCommand in
    // OnCommand.
    std::vector<MenuEntry> entries = {
        {0, "Power automatic control in the system", {{0x0B00, "Activate", {}}, {0x0B01, "Turn off", {}}}},
        {0, "", {}},
        {0, "Sending signal levels from all expanders", {{0x0C01, "Activate", {}}, {0x0C00, "Turn off", {}}}},
    };
    const int n = selectedExpanderParam();
    // A per-expander submenu is added for node 1 to 31. For n = 2 its ids are 0x0C09 (Activate)
    // and 0x0C08 (Turn off). The title is stored in a member because the entry keeps only its
    // c_str pointer.
    if (n >= 1 && n <= 31) {
        m_submenuTitle = LevelsSubmenuTitle(n);
        entries.push_back({0,
                           m_submenuTitle.c_str(),
                           {{0x0C01 + 4 * n, "Activate", {}}, {0x0C00 + 4 * n, "Turn off", {}}}});
    }
    // 0 means the menu was dismissed without a choice.
    if (const int chosen = ExecCommandMenu(this, m_expanders->viewport()->mapToGlobal(pos), entries);
        chosen != 0)
        OnCommand(chosen);
}

void CNetPage::OnDeviceMenu(const QPoint& pos) {
    // The history menu appears only when RSSI logging is on and a device row is selected.
    if (!SettingsFlags::RssiLog::test(m_state.settings.Flags) || selectedDeviceParam() < 0) return;
    const std::vector<MenuEntry> entries = {
        {0x1400, "Show hystory for this system", {}},
        {0, "", {}},
        {0x1500, "Clear the hystory for this system", {}},
        {0x1600, "Clear the hystory for all systems", {}},
    };
    if (const int chosen = ExecCommandMenu(this, m_devices->viewport()->mapToGlobal(pos), entries);
        chosen != 0)
        OnCommand(chosen);
}

bool CNetPage::OnCommand(int id) {
    const NetCommand command = DecodeNetCommand(id);
    switch (command.action) {
        case NetAction::PowerControl:
        case NetAction::LevelsSending:
            RunModeCommand(command);
            return true;
        case NetAction::ShowHistory:
            ShowHistory();
            return true;
        case NetAction::ClearHistory:
            ClearHistory();
            return true;
        case NetAction::ClearAllHistories:
            ClearAllHistories();
            return true;
        case NetAction::None:
            break;
    }
    return false;
}

void CNetPage::RunModeCommand(const NetCommand& command) {
    const MonitorLinkCopy c = CopyMonitorLink(m_state.monitor);
    const NetModeRequest r =
        ModeRequestOf(command, m_state.monitor.LevelsSendingMask.load(), c.PowerControlBit);
    // The dialog carries the mode request to the expander and sets m_bFailed when the request does
    // not go through.
    CProgramDialog request(m_state.programServices());
    request.m_pModel = &m_state.model();
    request.m_pRandom = &m_state.random;
    request.m_nExpander = r.node;
    request.m_nParam = r.param;
    request.m_nOperation = r.operation;
    request.m_strCaption = r.caption;
    RunProgramDialog(request, this);
    // Only a successful levels-mode request changes the local mask. Bits are set first and then
    // cleared, so a bit present in both ends up cleared.
    if (!request.m_bFailed && r.operation == PROG_OP_LEVELS_MODE) {
        const MaskChange change = LevelsCommandMaskChange(command);
        m_state.monitor.LevelsSendingMask.fetch_or(change.set);
        m_state.monitor.LevelsSendingMask.fetch_and(~change.clear);
    }
    UpdateQuality();
}

void CNetPage::ShowHistory() {
    const int n = selectedExpanderParam();
    const int param = selectedDeviceParam();
    // Runs only while the device list has focus, with an expander in range and a device selected.
    if (!m_devices->hasFocus() || n < 0 || n >= kExpanderCount || param < 0) return;
    // The expander number is bits 8 to 11 of the parameter and the address its low six bits; for
    // example 0x0305 gives e = 3, a = 5. Rows at or above kChildExpanderRow get address 0.
    const int e = (param >> 8) & 0x0F;
    const int a = param >= static_cast<int>(kChildExpanderRow) ? 0 : param & 0x3F;
    CRSSIHistory history(m_state, m_charts, n, e, a, this);
    history.exec();
}

void CNetPage::ClearHistory() {
    // The answer defaults to No, so only an explicit Yes deletes the file.
    if (m_state.messages().show("are you sure you want to clear the history file for open system?",
                                "Clearance confirmation", MsgIcon::Question, MsgButtons::YesNo,
                                MsgAnswer::No) != MsgAnswer::Yes)
        return;
    // Removal errors are ignored, so a file that does not exist raises no message.
    std::error_code ignored;
    std::filesystem::remove(RssiLogPath(m_state.programDir, m_state.model(), m_state.settings.Flags),
                            ignored);
}

void CNetPage::ClearAllHistories() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A folder that cannot be read yields no entries. Names must start with RSSI_LOG and end with
    // .dat; "RSSI_LOG.dat" itself, at exactly 12 characters, qualifies.
    for (const auto& entry : std::filesystem::directory_iterator(m_state.programDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("RSSI_LOG", 0) == 0 && name.size() >= 12 && name.substr(name.size() - 4) == ".dat")
            files.push_back(entry.path());
    }
    // Sorted so the files are offered in name order.
    std::sort(files.begin(), files.end());
    int answer = CMultyQuery::kAnswerYes;
    bool asking = true;
    for (const auto& file : files) {
        if (asking) {
            CMultyQuery query(this);
            query.m_strQuestion = QString("Are you sure you want to remove the hystory file '%1'?")
                                      .arg(QString::fromStdString(file.filename().string()));
            query.exec();
            answer = query.m_nAnswer;
            // Once the query's check box is ticked, its answer is reused for every remaining file
            // without asking.
            asking = query.m_nCheck == 0;
        }
        // Cancel stops before the current file. Any answer other than Yes keeps the file and moves
        // on.
        if (answer == CMultyQuery::kAnswerCancel) return;
        std::error_code ignored;
        if (answer == CMultyQuery::kAnswerYes) std::filesystem::remove(file, ignored);
    }
}

void CNetPage::OnOK() {
    // Without the RSSI log flag, the user is asked to turn it on. A Yes sets the flag, saves the
    // settings file and creates the log for the current system before the history is shown.
    if (!SettingsFlags::RssiLog::test(m_state.settings.Flags)) {
        if (m_state.messages().show("Selection of RSSI values into a file wasn't selected in the program "
                                    "options.\nShould this option be "
                                    "selected?",
                                    "Error", MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
            return;
        SettingsFlags::RssiLog::assign(m_state.settings.Flags, 1);
        m_mainWindow.SaveSettingsFile();
        CreateRssiLog(RssiLogPath(m_state.programDir, m_state.model(), m_state.settings.Flags),
                      m_state.clock());
    }
    ShowHistory();
}

bool CNetPage::eventFilter(QObject* watched, QEvent* event) {
    // Every press clears the flag; a selection change during the click sets it again before
    // cellClicked is handled.
    if (watched == m_expanders->viewport() && event->type() == QEvent::MouseButtonPress)
        m_listedSincePress = false;
    return QWidget::eventFilter(watched, event);
}

void CNetPage::keyPressEvent(QKeyEvent* event) {
    // Enter is the page's OK; Esc (Cancel) does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    if (event->key() == Qt::Key_Escape) return;
    QWidget::keyPressEvent(event);
}

void CNetPage::ShowTopology() {
    // A closed window is hidden at once and deleted a moment later.
    if (m_topologyWindow && m_topologyWindow->isVisible()) return;
    // The window is a child of this page but has its own frame. It shares the page's autosave and
    // chart loader, which outlive it.
    m_topologyWindow = new CNetworkTopologyDM(m_state, m_mainWindow, m_topologyAutosave, m_charts, this);
    if (const QScreen* display = screen()) {
        // The window is centred on the available area of the page's screen.
        m_topologyWindow->move(display->availableGeometry().center() - m_topologyWindow->rect().center());
    }
    m_topologyWindow->show();
}

}  // namespace vessari
