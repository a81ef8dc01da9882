// "Telephone number properties" (dialog 237): one telephone of the GSM communicator, edited on a copy of the
// eight records so that its supervision settings go with it only on "Accept".
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/system_model.h"
#include "editor/gsm_phone_record.h"
#include "platform/message_service.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vessari {

class CGSMPhone : public QDialog {
    Q_OBJECT
public:
    // Telephone i of `records` named `name` (Windows-1251); `inUse` holds the global partitions in use.
    CGSMPhone(const SystemModel& model, const GsmPhoneRecords& records, int i, const std::string& name,
              std::uint16_t inUse, MessageService& messages, QWidget* parent = nullptr);

    // After "Accept": the copy of the records (the supervision settings of "Adjust" in record i), the
    // values of the dialog and the name as typed (Windows-1251).
    const GsmPhoneRecords& records() const { return m_records; }
    const GsmPhoneFields& fields() const { return m_fields; }
    const std::string& name() const { return m_name; }

    // A number without a dial character asks whether to close without saving.
    void OnOK();
    // "Adjust": the supervision dialog for this telephone.
    void Adjust();

private:
    void buildControls(const std::string& name);
    QTableWidget* buildPartitions();
    QTableWidget* buildEvents();
    void fillPartitions();
    void fillEvents();
    // Everything but the number box works only while a number is typed.
    void numberChanged();
    void readControls();

    const SystemModel& m_model;
    GsmPhoneRecords m_records;
    int m_phone;
    GsmPhoneFields m_fields;
    std::string m_name;
    std::vector<int> m_columns;  // global partition (0-15) of each column of the partition list
    MessageService& m_messages;

    QLineEdit* m_number = nullptr;
    QLineEdit* m_nameBox = nullptr;
    QTableWidget* m_partitions = nullptr;
    QTableWidget* m_events = nullptr;
    QCheckBox* m_retransmit = nullptr;
    QCheckBox* m_duplicate = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_textSignals = nullptr;
    QCheckBox* m_terminalActivation = nullptr;
    QCheckBox* m_noLink = nullptr;
    QPushButton* m_adjust = nullptr;
    std::vector<QWidget*> m_dependent;  // enabled only with a number
};

}  // namespace vessari
