// Message boxes as QMessageBox, always shown on the GUI thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/message_service.h"

namespace vessari {

class QtMessageService final : public MessageService {
public:
    explicit QtMessageService(QWidget* owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }

    // From another thread the call blocks until the GUI thread has shown the box and it was answered.
    MsgAnswer show(const std::string& text, const std::string& caption, MsgIcon icon,
                   MsgButtons buttons = MsgButtons::Ok,
                   std::optional<MsgAnswer> defaultAnswer = std::nullopt) override;

private:
    MsgAnswer showHere(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons,
                       std::optional<MsgAnswer> defaultAnswer);
    QPointer<QWidget> m_owner;
};

}  // namespace vessari
