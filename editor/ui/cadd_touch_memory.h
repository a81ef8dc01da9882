// The key dialog of the actuating block's keys page (dialog 245): a key's number, group and owner name.
#pragma once

#include <QDialog>

#include "editor/zefr_keys_ui.h"
#include "platform/message_service.h"

class QComboBox;
class QLineEdit;

namespace vessari {

class CAddTouchMemory final : public QDialog {
    Q_OBJECT
public:
    // The number edit is enabled only when `numberEditable` (a key not registered in the block).
    CAddTouchMemory(int expander, int address, const TouchMemoryKey& key, bool numberEditable,
                    MessageService& messages, QWidget* parent = nullptr);

    // The key as entered, after "Accept".
    TouchMemoryKey result() const { return m_key; }

private:
    void OnOK();

    MessageService& m_messages;
    TouchMemoryKey m_key;
    QLineEdit* m_number;
    QComboBox* m_group;
    QLineEdit* m_name;
};

}  // namespace vessari
