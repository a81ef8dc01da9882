// The "General" page of the program settings sheet.
#include "core/ui/csettings_common.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/ui/cproperty_sheet.h"
#include "platform/code_page.h"
#include "platform/serial_port.h"

namespace vessari {
namespace {

// The Flags bits this page owns: 3 to 13 and 15, exactly the bits in addCheck's table. Bit 14 and
// every bit outside the mask pass through the sheet unchanged.
constexpr std::uint32_t kSheetBits = (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 8) |
                                     (1u << 9) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 13) |
                                     (1u << 15);

// The entry of the port in use: the same path, else the same device ("COM1" is /dev/ttyS0); -1 for none.
int portEntryOf(const std::vector<SerialPortInfo>& ports, const std::string& path) {
    // No stored path selects nothing here; OnInitDialog then falls back on PortIndex.
    if (path.empty()) return -1;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // An exact match comes first, so the entry spelled as stored wins over another that names
        // the same device.
        if (ports[i].devicePath == path) return static_cast<int>(i);
    }
    // Both sides are normalised before they are compared, so a stored "COM1" finds an entry listed
    // as /dev/ttyS0.
    const std::string device = serialDevicePath(path);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (serialDevicePath(ports[i].devicePath) == device) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

CSettingsCommon::CSettingsCommon(ProgramSettings& settings, MessageService& messages,
                                 PortEnumerator enumerate, QWidget* parent, PortListProblem problem)
    : PropertyPage("General", parent),
      m_settings(settings),
      m_messages(messages),
      m_enumerate(std::move(enumerate)) {
    setObjectName("dialog160");
    // The page edits its own copies of Flags and RssiPeriod; they reach the record only through
    // RunProgramSettingsSheet, and only after OK.
    m_flags = settings.Flags;
    m_rssiPeriod = settings.RssiPeriod;

    auto* layout = new QVBoxLayout(this);
    auto* portGroup = new QGroupBox("COM-port", this);
    auto* portLayout = new QVBoxLayout(portGroup);
    m_port = new QComboBox(portGroup);
    m_port->setObjectName("1014");
    portLayout->addWidget(m_port);
    // Said here, where a port is chosen: without it an empty list looks like a PC without serial ports.
    // Known before the sheet takes its size, so the note has its room.
    const std::string why = problem ? problem() : std::string();
    // On lines of its own rather than wrapped, so the sheet's size takes in all of it.
    m_portProblem = new QLabel(QString::fromStdString("The serial devices cannot be listed:\n" + why +
                                                      "\nOnly the simulators' ports are shown."),
                               portGroup);
    m_portProblem->setObjectName("portListProblem");
    // With no problem function, or an empty answer, the note is hidden but still takes no text of
    // its own.
    m_portProblem->setVisible(!why.empty());
    portLayout->addWidget(m_portProblem);
    // addCheck files each check under its Flags bit, and OnInitDialog later sets it from that bit.
    portLayout->addWidget(addCheck(1016, "Synchronize time with a PC"));
    portLayout->addWidget(addCheck(1015, "Play sounds"));
    layout->addWidget(portGroup);

    auto* interfaceGroup = new QGroupBox("Interface", this);
    auto* interfaceLayout = new QVBoxLayout(interfaceGroup);
    interfaceLayout->addWidget(addCheck(1021, "Open last system when starting the program"));
    interfaceLayout->addWidget(addCheck(1013, "Show partitions status where there are no devices"));
    layout->addWidget(interfaceGroup);

    auto* logGroup = new QGroupBox("Log-files", this);
    auto* logLayout = new QGridLayout(logGroup);
    logLayout->addWidget(addCheck(1025, "Enter protocol log-file (\"ProtocolFilt.txt\")"), 0, 0, 1, 2);
    logLayout->addWidget(addCheck(1026, "Enter log-file RSSI"), 1, 0, 1, 2);
    logLayout->addWidget(new QLabel("Period of RSSI selection into log-file, sec", logGroup), 2, 0);
    m_period = new QLineEdit(logGroup);
    m_period->setObjectName("1001");
    logLayout->addWidget(m_period, 2, 1);
    logLayout->addWidget(addCheck(1027, "Log-file RSSI for each system separately"), 3, 0, 1, 2);
    layout->addWidget(logGroup);

    auto* newGroup = new QGroupBox("Upon creating a new system", this);
    auto* newLayout = new QVBoxLayout(newGroup);
    newLayout->addWidget(addCheck(1017, "Link all partitions with all relays"));
    newLayout->addWidget(addCheck(1018, "Add all partitions to the 1st global partition"));
    newLayout->addWidget(addCheck(1019, "default dynamic routing"));
    layout->addWidget(newGroup);

    auto* openGroup = new QGroupBox("Open the window", this);
    openGroup->setObjectName("1100");
    auto* openLayout = new QVBoxLayout(openGroup);
    openLayout->addWidget(addCheck(1022, "When alarms"));
    openLayout->addWidget(addCheck(1023, "When faults"));
    // Hidden, yet its two checks are in m_checks, so bits 11 and 12 are loaded into them and
    // written back as they were.
    openGroup->setVisible(false);
    layout->addWidget(openGroup);
    layout->addStretch(1);
}

QCheckBox* CSettingsCommon::addCheck(int id, const QString& text) {
    // Control id to Flags bit. An id missing here gets no bit, and its check is neither loaded nor
    // saved.
    static const std::pair<int, std::uint32_t> kBits[] = {
        {1016, 3},  {1015, 6},  {1021, 7}, {1013, 8},  {1025, 4},  {1026, 5},
        {1027, 13}, {1017, 10}, {1018, 9}, {1019, 15}, {1022, 11}, {1023, 12},
    };
    auto* check = new QCheckBox(text, this);
    check->setObjectName(QString::number(id));
    for (const auto& [controlId, bit] : kBits) {
        if (controlId == id) m_checks.emplace_back(check, bit);
    }
    return check;
}

void CSettingsCommon::OnInitDialog() {
    // For example, Flags with bit 6 set ticks "Play sounds" and a clear bit 15 leaves "default
    // dynamic routing" unticked.
    for (auto& [check, bit] : m_checks) check->setChecked((m_flags >> bit) & 1u);
    m_period->setText(QString::number(m_rssiPeriod));

    // The combo and m_ports are rebuilt together, so combo entry i is always m_ports[i]; OnOK
    // relies on that.
    m_port->clear();
    m_ports.clear();
    // With no enumerator the list stays empty and nothing can be selected.
    if (m_enumerate) m_enumerate(m_ports);
    for (const auto& p : m_ports) m_port->addItem(QString::fromStdString(p.friendlyName));

    // A path that is not in the list (a pseudo-terminal, a device that is unplugged) selects nothing and
    // stays as it is.
    const std::string path(fieldText(m_settings.PortPath, sizeof m_settings.PortPath));
    int selected = portEntryOf(m_ports, path);
    // PortIndex counts only when no path is stored, and only inside the list: PortIndex 2 selects
    // the third of three ports, but with two ports the selection stays -1.
    if (path.empty() && m_settings.PortIndex < m_ports.size()) selected = m_settings.PortIndex;
    // -1 leaves the combo with no current entry.
    m_port->setCurrentIndex(selected);
}

bool CSettingsCommon::OnOK() {
    bool ok = false;
    const int period = m_period->text().trimmed().toInt(&ok);
    // "0", "601" and "abc" are refused; " 30 " passes because of the trim.
    if (!ok || period < 1 || period > 600) {
        m_messages.show("Please enter an integer between 1 and 600.", "Talvoro", MsgIcon::Warning);
        m_period->setFocus();
        m_period->selectAll();
        // False keeps the sheet open, and the sheet brings this page forward.
        return false;
    }
    m_rssiPeriod = period;
    for (auto& [check, bit] : m_checks) {
        // Each check sets or clears exactly its own bit; bits without a check keep their value.
        m_flags = check->isChecked() ? (m_flags | (1u << bit)) : (m_flags & ~(1u << bit));
    }

    const int index = m_port->currentIndex();
    // With no selection the copy's port fields stay as they were, even a path that was not in the
    // list.
    if (index >= 0 && static_cast<std::size_t>(index) < m_ports.size()) {
        const auto& entry = m_ports[static_cast<std::size_t>(index)];
        m_settings.PortIndex = static_cast<std::uint8_t>(index);
        setFieldText(m_settings.PortPath, sizeof m_settings.PortPath, entry.devicePath);
        setFieldText(m_settings.PortName, sizeof m_settings.PortName,
                     portNameFromFriendlyName(entry.friendlyName));
    }
    return true;
}

bool RunProgramSettingsSheet(ProgramSettings& settings, MessageService& messages,
                             CSettingsCommon::PortEnumerator enumerate, QWidget* parent, CComPort* link,
                             CSettingsCommon::PortListProblem problem) {
    CPropertySheet sheet("Program settings", parent);
    sheet.setObjectName("programSettingsSheet");
    // The sheet edits a copy, so a cancelled sheet leaves the record untouched, port fields
    // included.
    ProgramSettings edited = settings;
    // The sheet owns the page as its child and destroys it on return, so the page's members are
    // read after exec and before then.
    auto* page = new CSettingsCommon(edited, messages, std::move(enumerate), &sheet, std::move(problem));
    sheet.AddPage(page);
    if (sheet.exec() != QDialog::Accepted) return false;  // Cancel changes nothing, not even the port fields
    // The copy's Flags are still the record's, because the page changes only its own m_flags.
    const std::uint32_t oldFlags = edited.Flags;
    // The page's bits replace only those in the mask. For example, when the page ticks bit 6, bit
    // 6 is set in the result and bit 14 keeps the copy's value.
    edited.Flags = (oldFlags & ~kSheetBits) | (page->m_flags & kSheetBits);
    // When bit 15 changed either way, NoRoutingQuestion is cleared in the new flags.
    if (((oldFlags ^ edited.Flags) >> 15) & 1u) SettingsFlags::NoRoutingQuestion::assign(edited.Flags, 0);
    // OnOK already holds the period to 1..600, so this keeps those values as they are; a 0 from
    // the modulo becomes 1.
    const int period = page->m_rssiPeriod % 601;
    edited.RssiPeriod = static_cast<std::uint16_t>(period == 0 ? 1 : period);
    // An empty lock when there is no link; otherwise the link is held until the function returns.
    std::unique_lock<std::recursive_mutex> lock;
    if (link) lock = link->LockLink();
    // This also carries across the port index, path and name that OnOK wrote into the copy.
    settings = edited;
    return true;
}

}  // namespace vessari
