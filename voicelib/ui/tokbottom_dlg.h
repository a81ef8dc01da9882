// The examples dialog: example messages of the speaker, to replace the message being composed.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPushButton>

#include "voicelib/voice_texts.h"

namespace vessari::voice {

class TOKBottomDlg : public QDialog {
    Q_OBJECT
public:
    explicit TOKBottomDlg(const VoiceTexts& texts, QWidget* parent = nullptr);

    // The example lines shown; `lines` are their line numbers in "examples.dat".
    void setExamples(const QStringList& texts, const std::vector<int>& lines);
    // While something plays the choice is not taken.
    void setChoiceEnabled(bool enabled);

signals:
    // The example of this line of "examples.dat" was chosen.
    void chosen(int line);

private:
    void choose();

    QListWidget* m_list;
    QPushButton* m_ok;
    std::vector<int> m_lines;
};

}  // namespace vessari::voice
