// The routing dialog of a new system (dialog 246): static or dynamic routing and "do not show again".
#pragma once

#include <QDialog>

#include "platform/message_service.h"

class QCheckBox;
class QRadioButton;

namespace vessari {

class CRoutingType : public QDialog {
    Q_OBJECT
public:
    CRoutingType(int routing, MessageService& messages, QWidget* parent = nullptr);

    int m_nRouting = 0;  // 0 static, 1 dynamic
    int m_nCheck = 0;

    void accept() override;

private:
    // "Dynamic" chosen: kept only when the person confirms the question.
    void OnDynamicClicked();

    MessageService& m_messages;
    QRadioButton* m_static;
    QRadioButton* m_dynamic;
    QCheckBox* m_check;
};

}  // namespace vessari
