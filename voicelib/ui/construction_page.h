// The construction page: the speaker's phrase tree, the message composed from it, its pauses,
// playback and saving.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include <filesystem>
#include <vector>

#include "voicelib/phrase_library.h"
#include "voicelib/ui/tokbottom_dlg.h"
#include "voicelib/ui/voice_context.h"

namespace vessari::voice {

// A play button shows the halt picture and the stop hint while a sound plays on the PC.
void setPlayButtonLook(QPushButton& button, const VoiceContext& context, bool playing);

class ConstructionPage : public QWidget {
    Q_OBJECT
public:
    ConstructionPage(VoiceContext& context, TOKBottomDlg& examples, QWidget* parent = nullptr);

    // Fills the speaker choice from the library root (hidden with fewer than two speakers).
    void fillSpeakers();
    bool hasSpeakers() const { return m_speaker->count() > 0; }
    // Loads the chosen speaker's tree and examples.
    void ComboBox1Change();
    void UpdateMessageLength();

    // A phrase node of the tree onto the message: at `row`, or at the end with -1.
    void addPhrase(QTreeWidgetItem* node, int row = -1);
    void removeSelectedRows();
    void clearMessage();
    // The play button: ends what plays, else plays the whole message with highlighting.
    void playMessage();
    // A double click on a row: ends what plays, else plays that row alone.
    void playRow(int row);
    void saveMessage();
    void chooseExample(int line);
    // The 500 ms tick while a composed message plays: the row sounding now is selected.
    void highlightSoundingRow();
    void playbackStarted();
    void playbackEnded();

    std::vector<std::filesystem::path> messageFiles() const;
    QTreeWidget* tree() const { return m_tree; }
    QTreeWidget* messageList() const { return m_message; }

signals:
    // A message file was written (the explorer shows it).
    void messageSaved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTree(const std::vector<PhraseNode>& nodes, QTreeWidgetItem* parent);
    void fillExamples();
    void play(const std::vector<std::filesystem::path>& files, bool composition);
    void setPlayingLook(bool playing);
    int pauseTenths() const;
    std::filesystem::path speakerDir() const;

    VoiceContext& m_context;
    TOKBottomDlg& m_examples;
    QComboBox* m_speaker;
    QTreeWidget* m_tree;
    QTreeWidget* m_message;
    QComboBox* m_pause;
    QGroupBox* m_messageFrame;
    QPushButton* m_play;
    QPushButton* m_save;
    QPushButton* m_delete;
    QPushButton* m_examplesButton;
    QPushButton* m_help;
    std::vector<PhraseNode> m_nodes;
    std::vector<long> m_rowDurations;
    int m_speakerNumber = 0;
};

}  // namespace vessari::voice
