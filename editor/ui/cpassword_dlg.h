// The code dialog of a global partition on the Sorvel-512 page (dialog 184).
#pragma once

#include <QDialog>

#include "core/model/system_model.h"
#include "editor/pages/sorvel_page.h"
#include "platform/message_service.h"

class QLineEdit;
class QSpinBox;

namespace vessari {

class CPasswordDlg : public QDialog {
    Q_OBJECT
public:
    CPasswordDlg(const SystemModel& work, int g, MessageService& messages, QWidget* parent = nullptr);

    const PasswordValues& values() const { return m_values; }

    // OK: the checks in order; the first that fails is shown and the dialog stays open.
    void OnOK();

private:
    const SystemModel& m_work;
    int m_g;
    MessageService& m_messages;
    PasswordValues m_values;
    QSpinBox* m_number;
    QLineEdit* m_code;
    QLineEdit* m_confirmation;
};

}  // namespace vessari
