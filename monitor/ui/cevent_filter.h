// The event filter dialog (168, "Log-file filter"): event groups and the expander, partition and child
// address ranges of the Events tab's list filter, kept in the settings record.
#pragma once

#include <QDialog>

#include "core/files/program_settings.h"
#include "platform/message_service.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace vessari {

class CEventFilter final : public QDialog {
    Q_OBJECT
public:
    CEventFilter(ProgramSettings& settings, MessageService& messages, QWidget* parent = nullptr);

    void OnInitDialog();
    // Accept and Enter: the masks, texts and group bits are stored only when all three texts pass.
    void OnAccept();
    void accept() override { OnAccept(); }

private:
    struct Range {
        QRadioButton* all = nullptr;
        QRadioButton* range = nullptr;
        QLineEdit* edit = nullptr;
    };
    Range addRange(const char* title, const char* allId, const char* rangeId, const char* editId);
    // The mask of one text, or false after its message (the edit then has the focus and its text selected).
    bool parseRange(const Range& r, int highest, const char* symbolText, const char* boundsText,
                    const char* noNumberText, std::uint64_t& mask);

    ProgramSettings& m_settings;
    MessageService& m_messages;
    Range m_expanders;
    Range m_partitions;
    Range m_addresses;
    QCheckBox* m_groups[7] = {};
};

}  // namespace vessari
