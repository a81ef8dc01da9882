// "Supervision from this number" (dialog 238): what an incoming call from a telephone does and which SMS
// commands the telephone may send (bytes 5-8 of its record).
#pragma once

#include <QDialog>

#include <array>
#include <vector>

#include "core/model/system_model.h"
#include "editor/gsm_phone_record.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vessari {

class CGSMPhoneControl : public QDialog {
    Q_OBJECT
public:
    // `number` is what the number box of the telephone dialog holds; the stored number shows when it is
    // empty. "Accept" writes bytes 5-8 of `record`.
    CGSMPhoneControl(const SystemModel& model, GsmPhoneRecord& record, const QString& number,
                     QWidget* parent = nullptr);

    const GsmPhoneControl& control() const { return m_control; }

    void OnOK();
    // "SMS commands format": the command reference in the information window.
    void ShowCommandsFormat();

private:
    void buildControls(const QString& number);
    // Clears what the action does not use, then enables, selects and checks what it does.
    void updateAction();
    // The relay list of the expander the control names, filled anew whenever that expander changes.
    void fillRelays();
    void selectRelay();
    void expanderChosen(int index);
    void relayChosen(int index);
    void checkClicked(int k);

    const SystemModel& m_model;
    GsmPhoneRecord& m_record;
    GsmPhoneControl m_control;
    std::vector<GsmRelayEntry> m_relays;
    int m_relaysExpander = -1;  // whose relays m_relays holds
    bool m_updating = false;

    QLineEdit* m_number = nullptr;
    QComboBox* m_action = nullptr;
    QComboBox* m_expander = nullptr;
    QComboBox* m_relay = nullptr;
    QCheckBox* m_globalPartitions = nullptr;
    std::array<QCheckBox*, 16> m_checks{};
    std::array<QCheckBox*, 5> m_commands{};
};

}  // namespace vessari
