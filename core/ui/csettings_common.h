// The "General" page of the program settings sheet.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/files/program_settings.h"
#include "core/link/ccom_port.h"
#include "core/ui/property_page.h"
#include "platform/message_service.h"
#include "platform/serial_port_info.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vessari {

class CSettingsCommon : public PropertyPage {
    Q_OBJECT
public:
    using PortEnumerator = std::function<void(std::vector<SerialPortInfo>&)>;
    // Why the real serial devices are not in the list; empty when they are.
    using PortListProblem = std::function<std::string()>;

    CSettingsCommon(ProgramSettings& settings, MessageService& messages, PortEnumerator enumerate,
                    QWidget* parent = nullptr, PortListProblem problem = {});

    bool OnOK() override;

    // The page's members after OK, applied to the record by the sheet's owner.
    std::uint32_t m_flags = 0;
    int m_rssiPeriod = 0;

protected:
    void OnInitDialog() override;

private:
    QCheckBox* addCheck(int id, const QString& text);

    ProgramSettings& m_settings;
    MessageService& m_messages;
    PortEnumerator m_enumerate;
    std::vector<SerialPortInfo> m_ports;
    QComboBox* m_port = nullptr;
    QLabel* m_portProblem = nullptr;
    QLineEdit* m_period = nullptr;
    std::vector<std::pair<QCheckBox*, std::uint32_t>> m_checks;  // check and its Flags bit
};

// Runs the "Program settings" sheet over the record. True when it ended with OK and the record changed
// as the sheet says (the caller then saves the settings and marks the port for reopening). The sheet edits a
// copy; the record changes under the link's lock, since the port's own open reads its port fields.
bool RunProgramSettingsSheet(ProgramSettings& settings, MessageService& messages,
                             CSettingsCommon::PortEnumerator enumerate, QWidget* parent,
                             CComPort* link = nullptr, CSettingsCommon::PortListProblem problem = {});

}  // namespace vessari
