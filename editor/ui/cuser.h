// The user dialog: a keypad user's number, password, partitions and name.
#pragma once

#include <QDialog>

#include <array>

#include "core/model/system_model.h"
#include "editor/pages/user_page.h"
#include "platform/message_service.h"

class QCheckBox;
class QLineEdit;

namespace vessari {

class CUser : public QDialog {
    Q_OBJECT
public:
    CUser(const UserValues& values, MessageService& messages, QWidget* parent = nullptr);

    const UserValues& values() const { return m_values; }

    // "Accept": the checks in order; the first that fails is shown and the dialog stays open.
    void OnOK();

private:
    void readControls();

    UserValues m_values;
    MessageService& m_messages;
    QLineEdit* m_number;
    QLineEdit* m_password;
    QLineEdit* m_confirmation;
    QLineEdit* m_name;
    std::array<QCheckBox*, kPartitionCount> m_partitions{};
};

}  // namespace vessari
