// Wavrek's main window: connection settings, channel choice, sampling period, units, the live chart of
// every channel's level, the channel logs, and the history view of those logs.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_service.h"
#include "platform/qt/secret_store.h"
#include "utilities/analyzer/analyzer_controls.h"
#include "utilities/analyzer/analyzer_radio.h"
#include "utilities/analyzer/analyzer_settings.h"
#include "utilities/analyzer/channel_logs.h"
#include "utilities/analyzer/tmy_threade.h"
#include "utilities/analyzer/ui/analyzer_chart.h"
#include "utilities/analyzer/ui/analyzer_gui_bridge.h"
#include "utilities/analyzer/ui/wavrek_settings.h"
#include "utilities/common/ui/utility_port_box.h"

namespace vessari {

class HistoryView;

class TForm1 : public QWidget, private AnalyzerView {
    Q_OBJECT
public:
    struct Options {
        Clock* clock = nullptr;
        MessageService* messages = nullptr;
        QSettings* settings = nullptr;   // the settings store of "Quendal"
        QSettings* placement = nullptr;  // the window's size and position between runs (none: not kept)
        SecretStore* secrets = nullptr;
        PortEnumerator enumeratePorts;
        std::vector<std::string> arguments;  // after the program name
        std::filesystem::path logDir;        // where the channel logs are (the working directory)
    };

    explicit TForm1(const Options& options);
    ~TForm1() override;

    int languageBase() const { return m_base; }
    AnalyzerChart& chart() { return *m_chart; }
    // The code of the settings is still asked of the keyring: the worker does not poll yet.
    bool codeReading() const { return m_codeReading; }
    ChannelLogs& logs() { return m_logs; }
    TMyThreade* worker() { return m_worker.get(); }
    AnalyzerControls& controls() { return m_controls; }
    std::string text(int id) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool dragChart(QEvent* event);
    void watchZoomRectangle(QEvent* event);

private:
    friend class HistoryView;

    // AnalyzerView, on the window's thread.
    void showStatus(const std::string& text) override;
    void clearStatus() override;
    void hideStatus() override;
    void setLegend(int channel, bool shown) override;
    void showMessage(const std::string& text) override;
    void clearPortSelection() override;
    void emptyCodeBox() override;
    void storeCode(std::uint16_t word) override;
    void showCodeNote(const SecretStore::Outcome& outcome);
    void restartTrace() override;

    void buildWidgets();
    void FormCreate();
    void applyTexts();
    void readSettings();
    void readCode();
    // The code box: disabled by the default-code switch, and while the keyring reads or stores its code.
    void updateCodeBox();
    void takeCommandLine();
    void Timer1Timer();
    void drawSamples(const SampleBuffer::Taken& taken);
    void RadioButton1Click();
    void chanel1Click();
    void chanel2Click();
    void TrackBar1Change();
    void ComboBox1Change(int index);
    void CheckBox22Click();
    void MaskEdit1Change();
    void FormClose();
    void SaveParametr(WavrekValue kind, const QVariant& value);
    void startWorker();
    void endWorker();
    void selectPortByName(const std::string& name);
    void setLiveAxis(int thousandths, int extra);
    void placeStatusLabel();
    std::vector<std::string> statusTexts() const;
    // Minimum and first sizes from the controls' own sizes.
    void fitSizes();
    void reportLogResult(bool ok, int textId);
    void showLogSwitch(bool shown);
    AnalyzerSwitches switches() const;

    Options m_options;
    int m_base = 0;
    AnalyzerControls m_controls;
    SampleBuffer m_samples;
    AnalyzerGuiBridge m_bridge{this, *this};
    std::unique_ptr<AnalyzerRadio> m_radio;
    std::unique_ptr<TMyThreade> m_worker;
    ChannelLogs m_logs;
    int m_lastDrawn = 0xFF;
    std::uint32_t m_lastPeriod = 0;     // the worker's period the last drawn samples belong to
    std::optional<QPointF> m_dragFrom;  // right button held on the chart
    std::optional<QPointF> m_zoomFrom;  // left button held on the chart
    bool m_closed = false;
    bool m_codeReading = false;  // the code of the settings is asked of the keyring
    int m_codeStores = 0;        // stores of an accepted code the keyring has not answered yet
    int m_lastCodeStore = 0;   // counts the stores of accepted codes: the last one is what the note is about
    bool m_codeTyped = false;  // the user has typed into the code box

    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBox4;
    QComboBox* ComboBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* m_codeNote;  // says when an accepted code was not saved
    QCheckBox* CheckBox20;
    QCheckBox* CheckBox21;
    QCheckBox* CheckBox22;
    std::array<QCheckBox*, kAnalyzerChannels> m_channelBoxes{};
    QLineEdit* MaskEdit1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QScrollBar* ScrollBar1;
    QProgressBar* ProgressBar1;
    QSlider* TrackBar1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QTimer* Timer1;
    QVBoxLayout* m_side;
    std::unique_ptr<AnalyzerChart> m_chart;
    std::unique_ptr<HistoryView> m_history;
};

}  // namespace vessari
