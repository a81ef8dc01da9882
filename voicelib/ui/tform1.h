// CalvineRLib's main window: the explorer pane, the construction and programming pages, the hint
// panel, and the settings and reminder of its start.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/wave_player.h"
#include "voicelib/ui/construction_page.h"
#include "voicelib/ui/device_page.h"
#include "voicelib/ui/explorer_pane.h"
#include "voicelib/ui/tokbottom_dlg.h"
#include "voicelib/voice_link.h"

namespace vessari::voice {

struct TForm1Services {
    Clock* clock = nullptr;
    MessageService* messages = nullptr;
    WavePlayer* sound = nullptr;
    FileDialogs* dialogs = nullptr;
    Desktop* desktop = nullptr;
    QSettings* settings = nullptr;  // the program's key: Lng, Data and the reminder's address
    PortLister ports;
    std::filesystem::path programDir;
    int languageBase = 0;
    // Now as a date-time value in days (days since 30 December 1899).
    std::function<double()> nowDays;
};

// Date-time values in days, as `Data` holds them.
double dateTimeDays(std::int64_t msecsSinceEpoch);

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(const TForm1Services& services, QWidget* parent = nullptr);
    ~TForm1() override;

    ConstructionPage& construction() { return *m_construction; }
    DevicePage& devicePage() { return *m_devicePage; }
    ExplorerPane& explorer() { return *m_explorer; }
    TOKBottomDlg& examples() { return *m_examples; }
    Playback& playback() { return *m_playback; }
    int hintStep() const { return m_context->hintStep; }
    // The 500 ms tick: playback end, the sounding row, the hint text.
    void Timer1Timer();
    void showPage(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void remindOfUpdates();
    void updateHint();

    TForm1Services m_services;
    VoiceTexts m_texts;
    std::unique_ptr<Playback> m_playback;
    std::unique_ptr<VoiceContext> m_context;
    std::unique_ptr<VoiceLink> m_link;
    TOKBottomDlg* m_examples;
    ExplorerPane* m_explorer;
    QTabWidget* m_pages;
    ConstructionPage* m_construction;
    DevicePage* m_devicePage;
    QSplitter* m_splitter;
    QWidget* m_hintPanel;
    QLabel* m_hint;
    QPushButton* m_back;
    QPushButton* m_forward;
    QTimer m_timer;
};

}  // namespace vessari::voice
