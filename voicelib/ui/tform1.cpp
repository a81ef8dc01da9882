// CalvineRLib's main window.
#include "voicelib/ui/tform1.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "utilities/common/string_table.h"
#include "voicelib/phrase_library.h"

namespace vessari::voice {
namespace {

// The update reminder shows only when more than this many days have passed since the stored date;
// at exactly 20 days it stays hidden.
constexpr int kReminderDays = 20;
constexpr int kConstructionPage = 0;
constexpr int kProgrammingPage = 1;

// The hint text hides the panel on a double click.
class HintLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Never narrower than forty characters, and as tall as its wrapped text is there: the window's
    // smallest size then leaves the pages above their own least height.
    QSize minimumSizeHint() const override {
        // Example: with an average character width of 7 px the hint asks for 280 px, and for the
        // height its wrapped text needs at that width.
        const int least = fontMetrics().averageCharWidth() * 40;
        return {least, heightForWidth(least)};
    }

protected:
    // Hides the whole hint panel, buttons included, not only the label; nothing here shows the
    // panel again.
    void mouseDoubleClickEvent(QMouseEvent*) override {
        if (parentWidget()) parentWidget()->hide();
    }
};

}  // namespace

// Example: 43,200,000 ms, half a day after the epoch, gives 25569.5.
double dateTimeDays(std::int64_t msecsSinceEpoch) {
    // 25569 days lie between 30 December 1899 and 1 January 1970.
    return 25569.0 + static_cast<double>(msecsSinceEpoch) / 86400000.0;
}

TForm1::TForm1(const TForm1Services& services, QWidget* parent)
    : QMainWindow(parent), m_services(services), m_texts(services.languageBase) {
    setObjectName("Form1");
    // Playback is made before the context, which keeps a reference to it; m_texts and m_playback
    // are declared before m_context, so they also outlive it on destruction.
    m_playback = std::make_unique<Playback>(*services.sound, *services.clock);
    m_context = std::unique_ptr<VoiceContext>(
        new VoiceContext{m_texts, *services.messages, *m_playback, *services.dialogs, *services.desktop,
                         services.programDir, libraryRoot(services.programDir)});
    m_link = std::make_unique<VoiceLink>(*services.clock, *services.messages, systemSerialDevices(),
                                         reasonLanguageOf(services.languageBase));
    m_examples = new TOKBottomDlg(m_texts, this);

    auto* central = new QWidget(this);
    auto* explorerFrame = new QGroupBox(m_context->text(text_id::kExplorer), central);
    explorerFrame->setObjectName("ExplorerFrame");
    m_explorer = new ExplorerPane(*m_context, explorerFrame);
    auto* explorerLayout = new QVBoxLayout(explorerFrame);
    explorerLayout->addWidget(m_explorer);
    m_pages = new QTabWidget(central);
    m_pages->setObjectName("PageControl1");
    // The pages are created without a parent; addTab reparents them to the tab widget.
    m_construction = new ConstructionPage(*m_context, *m_examples);
    m_devicePage = new DevicePage(*m_context, *m_link, services.ports);
    m_pages->addTab(m_construction, m_context->text(text_id::kConstruction));
    m_pages->addTab(m_devicePage, m_context->text(text_id::kProgramming));
    // The explorer shares the device page's list, and a row dropped on it is saved through the
    // device page.
    m_explorer->deviceList = m_devicePage->deviceList();
    m_explorer->onDeviceRowDropped = [this](int row) { m_devicePage->saveDeviceRow(row); };

    m_hintPanel = new QWidget(central);
    m_hintPanel->setObjectName("HintPanel");
    m_hint = new HintLabel(m_hintPanel);
    m_hint->setObjectName("HintLabel");
    m_hint->setWordWrap(true);
    m_back = new QPushButton(m_context->text(text_id::kBack), m_hintPanel);
    m_back->setObjectName("BackButton");
    m_forward = new QPushButton(m_context->text(text_id::kForward), m_hintPanel);
    m_forward->setObjectName("ForwardButton");
    auto* hintLayout = new QHBoxLayout(m_hintPanel);
    hintLayout->addWidget(m_hint, 1);
    hintLayout->addWidget(m_back);
    hintLayout->addWidget(m_forward);

    m_splitter = new QSplitter(central);
    auto* splitter = m_splitter;
    splitter->addWidget(explorerFrame);
    splitter->addWidget(m_pages);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_hintPanel);
    setCentralWidget(central);

    connect(m_back, &QPushButton::clicked, this, [this] { showPage(kConstructionPage); });
    connect(m_forward, &QPushButton::clicked, this, [this] { showPage(kProgrammingPage); });
    // A tab bar click sets the hint step directly: 10 for programming, or 0 for construction,
    // which also refreshes that page; a click beside the tabs gives index -1 and changes nothing.
    connect(m_pages, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index == kProgrammingPage) m_context->hintStep = 10;
        if (index == kConstructionPage) {
            m_construction->ComboBox1Change();
            m_context->hintStep = 0;
        }
    });
    connect(m_playback.get(), &Playback::started, m_construction, &ConstructionPage::playbackStarted);
    connect(m_playback.get(), &Playback::ended, m_construction, &ConstructionPage::playbackEnded);
    connect(m_playback.get(), &Playback::started, m_devicePage, [this] { m_devicePage->setPlaying(true); });
    connect(m_playback.get(), &Playback::ended, m_devicePage, [this] { m_devicePage->setPlaying(false); });
    connect(m_construction, &ConstructionPage::messageSaved, m_explorer, &ExplorerPane::refresh);
    connect(m_devicePage, &DevicePage::filesChanged, m_explorer, &ExplorerPane::refresh);
    connect(&m_timer, &QTimer::timeout, this, &TForm1::Timer1Timer);
    FormCreate();
    m_timer.start(500);
}

// The timer stops first so no tick runs during teardown; playback ends while the pages still
// exist, since members and child widgets are destroyed after this body.
TForm1::~TForm1() {
    m_timer.stop();
    m_playback->end();
}

void TForm1::FormCreate() {
    m_context->hintStep = m_pages->currentIndex() == kConstructionPage ? 0 : 10;
    m_devicePage->fillPorts();
    remindOfUpdates();
    setWindowTitle(m_context->text(text_id::kCaption));
    m_construction->fillSpeakers();
    if (m_construction->hasSpeakers()) m_construction->ComboBox1Change();
    updateHint();
}

void TForm1::remindOfUpdates() {
    // settings must be set in the services, as it is dereferenced without a check.
    QSettings& settings = *m_services.settings;
    // With no stored date the value is 0.0, so a start with an address set reminds as soon as
    // nowDays gives more than 20.
    const double shown = settings.value("Data", 0.0).toDouble();
    const double now = m_services.nowDays();
    // Example: stored 45000.0 and now 45020.0 give 20, so no reminder; now 45020.5 gives 20.5 and
    // the reminder shows.
    if (now - shown <= kReminderDays) return;
    // Without the maker's address the reminder would point nowhere.
    const std::string address = settings.value("UpdateAddress", "").toString().toStdString();
    if (address.empty()) return;
    m_services.messages->show(m_texts(text_id::kReminder) + address, "", MsgIcon::Information);
    // The date is stored only after the reminder was shown, so an empty address keeps the check
    // running on each start; sync writes the date out at once.
    settings.setValue("Data", now);
    settings.sync();
}

void TForm1::showPage(int index) {
    m_pages->setCurrentIndex(index);
    // Construction gets step 3 here but 0 from a tab click; updateHint treats both as
    // construction, since only values up to 9 select it.
    m_context->hintStep = index == kProgrammingPage ? 10 : 3;
    updateHint();
}

void TForm1::updateHint() {
    const bool construction = m_context->hintStep <= 9;
    const int first = construction ? text_id::kConstructionHint : text_id::kProgrammingHint;
    m_hint->setText(QString::fromStdString(m_texts(first) + "\r\r\n" + m_texts(first + 1) + "\r\r\n" +
                                           m_texts(first + 2)));
    // Each button allows only the move to the other page; as the timer calls this every 500 ms,
    // their state follows a tab change within half a second.
    m_back->setEnabled(m_pages->currentIndex() == kProgrammingPage);
    m_forward->setEnabled(m_pages->currentIndex() == kConstructionPage);
}

// Each tick runs in this order: playback, the sounding row of the construction page, the
// explorer's busy state copied from the device page, then the hint.
void TForm1::Timer1Timer() {
    m_playback->tick();
    m_construction->highlightSoundingRow();
    m_explorer->setBusy(m_devicePage->busy());
    updateHint();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The pages take three quarters of the width, the explorer the rest.
    const int width = m_splitter->width();
    // Example: a 1001 px splitter gives 250 and 751; the sizes are reset on each resize, so a
    // split the user dragged does not survive the next one.
    m_splitter->setSizes({width / 4, width - width / 4});
}

// The device page is told to end and playback stops before the close is accepted; the examples
// dialog is non-modal and stays on top, so it is hidden here.
void TForm1::closeEvent(QCloseEvent* event) {
    m_devicePage->setEnding();
    m_playback->end();
    m_examples->hide();
    event->accept();
}

}  // namespace vessari::voice
