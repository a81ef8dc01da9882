// The System service tab.
#include "monitor/ui/cservice_page.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/model/format_duration.h"
#include "editor/ui/command_menu.h"
#include "monitor/event_records.h"
#include "monitor/net_view.h"
#include "monitor/ui/report_list.h"
#include "platform/file_replace.h"

namespace vessari {
namespace {

// One-second refresh; OnTimer does nothing while the page is hidden.
constexpr int kServiceTimerMs = 1000;
// Each row's data sits on its column-0 item under this role; UpdateAnalogValues reads it back from
// there.
constexpr int kServiceDataRole = Qt::UserRole;
// OnCommand accepts any id whose bits above the lowest eight equal 1, so 256 to 511 all export.
constexpr int kExportCommand = 256;
constexpr int kLabelHeight = 20;  // the list labels sit above the display area

constexpr ListColumn kServiceExpanderColumns[] = {{"Device", 120}};
constexpr ListColumn kServiceDeviceColumns[] = {{"Device", 110},        {"Address", 70},
                                                {"Smoke", 130},         {"Temperature", 130},
                                                {"Contamination", 130}, {"Comments", 140}};

// Clearing to no rows first drops every old item, so each row is built afresh; the remembered row
// is selected again only while it still exists, so row 5 of a list now 3 long leaves nothing
// selected.
void fillRows(QTableWidget* list, const std::vector<ServiceRow>& rows, int remembered) {
    list->setRowCount(0);
    list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* item = new QTableWidgetItem(QString::fromStdString(rows[r].text));
        item->setData(kServiceDataRole, static_cast<uint>(rows[r].data));
        list->setItem(r, 0, item);
    }
    if (remembered >= 0 && remembered < list->rowCount()) list->setCurrentCell(remembered, 0);
}

// Raw temperatures, thermistor values and durations are turned into text by these functions, both
// for the list and for the export.
AnalogConversions programConversions() {
    return {[](std::uint8_t raw) { return static_cast<double>(TemperatureFromRaw(raw)); },
            ThermistorTemperature, FormatDuration};
}

// localtime_r fills the caller's struct rather than a shared one.
std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The save dialog of the export, opening in `folder`; empty when cancelled.
std::string chooseExportFile(QWidget* parent, const std::filesystem::path& folder,
                             const std::string& defaultName) {
    QFileDialog dialog(parent, QString(), QFile::decodeName(folder.string().c_str()),
                       "Text files (*.txt);;All files (*.*)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("txt");
    dialog.selectFile(QString::fromStdString(defaultName));
    // An empty string marks a cancelled dialog; ExportAnalogData then writes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // Converted to the local file-name encoding, as decodeName did for the folder.
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

}  // namespace

CServicePage::CServicePage(AppState& state, MainWindowLink& mainWindow, QWidget* parent)
    : QWidget(parent), m_state(state), m_mainWindow(mainWindow), m_localTime(localNow) {
    setObjectName("dialog248");
    // The lists must exist before the fills below, and the fills run before the first tick reads
    // the device rows.
    buildControls();
    FillExpanderList();
    FillDeviceList();
    connect(&m_timer, &QTimer::timeout, this, &CServicePage::OnTimer);
    m_timer.start(kServiceTimerMs);
}

void CServicePage::buildControls() {
    m_expanderLabel = new QLabel("Expanders", this);
    m_deviceLabel = new QLabel("Child devices", this);
    m_expanders = MakeReportList(this, "1118");
    // Needed for customContextMenuRequested to fire on a right click.
    m_expanders->setContextMenuPolicy(Qt::CustomContextMenu);
    m_devices = MakeReportList(this, "1119");
    EnableLabelTips(m_devices);
    connect(m_expanders, &QTableWidget::cellClicked, this, &CServicePage::OnExpanderClick);
    connect(m_expanders, &QWidget::customContextMenuRequested, this, &CServicePage::OnExpanderMenu);
}

void CServicePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int left = 0;
    const int top = kLabelHeight;
    const int right = width();
    const int bottom = height();
    // Leaves 80 pixels below the lists, never below zero: a page 400 high gives lists 300 high and
    // an expander list 180 high.
    const int listHeight = std::max(0, bottom - top - 80);
    // The device list starts 5 pixels right of the 150-wide expander list and keeps 20 pixels free
    // on the right.
    m_devices->setGeometry(left + 165, top + 10, std::max(0, right - left - 185), listHeight);
    m_expanders->setGeometry(left + 10, top + 10, 150, listHeight * 6 / 10);
    m_expanderLabel->setGeometry(left + 10, 4, 150, kLabelHeight);
    m_deviceLabel->setGeometry(left + 165, 4, 200, kLabelHeight);
}

// ---------------------------------------------------------------- lists

const ServiceRow* CServicePage::selectedExpanderRow() const {
    const int row = SelectedListRow(m_expanders);
    // The selected row indexes m_expanderRows; no selection or a row beyond it gives nullptr.
    return row >= 0 && row < static_cast<int>(m_expanderRows.size()) ? &m_expanderRows[row] : nullptr;
}

void CServicePage::FillExpanderList() {
    // The selection is read before the columns and rows are reset, so fillRows can restore it.
    m_selectedExpander = SelectedListRow(m_expanders);
    SetListColumns(m_expanders, kServiceExpanderColumns);
    SetListColumns(m_devices, kServiceDeviceColumns);
    m_expanderRows = ServiceExpanderRows(m_state.model());
    fillRows(m_expanders, m_expanderRows, m_selectedExpander);
}

void CServicePage::FillDeviceList() {
    // The device list is emptied first, so with no expander selected it stays empty.
    m_selectedDevice = SelectedListRow(m_devices);
    m_devices->setRowCount(0);
    const ServiceRow* expander = selectedExpanderRow();
    if (expander == nullptr) return;
    fillRows(m_devices, ServiceDeviceRows(m_state.model(), *expander), m_selectedDevice);
}

void CServicePage::UpdateAnalogValues() {
    // One copy of the tables per refresh, so every row is filled from the same values.
    const AnalogCopy analog = CopyAnalogTables(m_state.monitor);
    // The current tick count, from which the values' ages are derived.
    const std::uint32_t now = m_state.clock().tickCount();
    const AnalogConversions conv = programConversions();
    for (int r = 0; r < m_devices->rowCount(); ++r) {
        // fillRows gives every row a column-0 item, which this read relies on.
        const std::uint32_t data = m_devices->item(r, 0)->data(kServiceDataRole).toUInt();
        const ServiceCells c = ServiceRowCells(m_state.model(), analog, data, now, conv);
        const std::string* texts[] = {&c.address, &c.smoke, &c.temperature, &c.contamination, &c.comments};
        // Columns 1 to 5 take the texts in order; SetListCell leaves unchanged cells alone.
        for (int k = 0; k < 5; ++k) SetListCell(m_devices, r, k + 1, *texts[k]);
    }
    // The values and their ages read whole, however long the age has grown.
    FitListCells(m_devices, kServiceDeviceColumns);
}

void CServicePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing rebuilds both lists and the values from the current model, since the timer does
    // nothing while the page is hidden.
    FillExpanderList();
    FillDeviceList();
    UpdateAnalogValues();
}

void CServicePage::OnExpanderClick() {
    FillDeviceList();
    UpdateAnalogValues();
}

void CServicePage::OnTimer() {
    if (!isVisible()) return;
    // Painting is held back during the cell writes, so the page repaints once at the end instead
    // of once per changed cell.
    m_devices->setUpdatesEnabled(false);
    setUpdatesEnabled(false);
    UpdateAnalogValues();
    m_devices->setUpdatesEnabled(true);
    setUpdatesEnabled(true);
    update();
}

// ---------------------------------------------------------------- export

void CServicePage::OnExpanderMenu(const QPoint& pos) {
    const std::vector<MenuEntry> entries = {{kExportCommand, "Export analog data to a text file", {}}};
    // A chosen id of 0 means the menu was dismissed; the position is mapped from the viewport's
    // coordinates.
    if (const int chosen = ExecCommandMenu(this, m_expanders->viewport()->mapToGlobal(pos), entries);
        chosen != 0)
        OnCommand(chosen);
}

bool CServicePage::OnCommand(int id) {
    // The same range rule as kExportCommand: any id from 256 to 511.
    if ((id >> 8) != 1) return false;
    ExportAnalogData();
    return true;
}

void CServicePage::ExportAnalogData() {
    // The time is taken once, so the file name and the text inside carry the same moment.
    const std::tm now = m_localTime();
    const SystemModel& m = m_state.model();
    // The dialog opens in the program directory, where every other file of the program goes.
    const std::string path = chooseExportFile(this, m_state.programDir, AnalogExportFileName(m, now));
    if (path.empty()) return;
    const std::string text =
        AnalogExportText(m, CopyAnalogTables(m_state.monitor), now, programConversions());
    // Written whole, so a failed export leaves no half file behind and an old one as it was.
    if (const int error = replaceFile(path, text, replacementMode(path, 0644)); error != 0)
        m_state.messages().show(std::strerror(error), "System error", MsgIcon::Error);
}

}  // namespace vessari
