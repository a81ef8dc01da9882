// The comment editor: one comment text of at most 31 characters.
#pragma once

#include <QDialog>
#include <QString>

#include "platform/message_service.h"

class QPlainTextEdit;

namespace vessari {

class CCustomComments : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 31;

    explicit CCustomComments(MessageService& messages, QWidget* parent = nullptr);

    QString m_strText;

    // A text over the limit gives the length message and keeps the dialog open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MessageService& m_messages;
    QPlainTextEdit* m_edit;
};

}  // namespace vessari
