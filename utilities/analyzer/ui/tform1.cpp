// Wavrek's main window: creation, settings, switch handlers, the 70 ms sample taking and closing.
#include "utilities/analyzer/ui/tform1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include "utilities/analyzer/analyzer_strings.h"
#include "utilities/analyzer/channel_colours.h"
#include "utilities/analyzer/ui/hint_timing_style.h"
#include "utilities/analyzer/ui/history_view.h"
#include "utilities/common/ui/tselect_lng.h"

namespace vessari {
namespace {

using namespace wavrek_text;

constexpr int kNone = 0xFF;
constexpr int kStatusMargin = 8;  // between the status label and the chart's edges
constexpr char kGeometry[] = "Geometry";
constexpr int kFixedPorts = 8;

// A channel switch drawn on its channel's colour (the palette's window colour), whatever the style fills.
class ChannelBox final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    QSize sizeHint() const override { return QCheckBox::sizeHint() + QSize(2 * kPad, 2 * kPad); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setPen(QColor(128, 128, 128));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        QStyleOptionButton option;
        initStyleOption(&option);
        option.rect.adjust(kPad, kPad, -kPad, -kPad);
        painter.drawControl(QStyle::CE_CheckBox, option);
    }

private:
    static constexpr int kPad = 3;
};

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The code box as the worker reads it: one character per typed character, anything but ASCII as '?'
// (which counts as the digit 0 like any other non-digit).
std::string codeText(const QString& text) {
    std::string code;
    for (QChar c : text) code.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?');
    return code;
}

}  // namespace

TForm1::TForm1(const Options& options) : m_options(options), m_logs(options.logDir) {
    setObjectName("TForm1");
    m_base = languageBaseOrAsk(wavrekStrings(), *m_options.settings);
    m_radio = std::make_unique<AnalyzerRadio>(
        AnalyzerRadio::Services{*m_options.clock, m_controls, m_samples, m_bridge, wavrekStrings(), m_base});
    buildWidgets();
    m_history = std::make_unique<HistoryView>(*this);
    FormCreate();
}

TForm1::~TForm1() {
    FormClose();
}

std::string TForm1::text(int id) const {
    return wavrekStrings().text(m_base, id);
}

void TForm1::buildWidgets() {
    m_chart = std::make_unique<AnalyzerChart>(this);
    Label5 = new QLabel(m_chart->view());
    Label5->setObjectName("Label5");
    QFont big = Label5->font();
    big.setPointSize(32);
    big.setBold(true);
    Label5->setFont(big);
    Label5->setStyleSheet("color: blue; background: transparent;");
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setWordWrap(true);
    Label5->hide();
    m_chart->view()->viewport()->installEventFilter(this);

    auto named = [](auto* w, const char* name) {
        w->setObjectName(name);
        w->setToolTipDuration(6000);
        return w;
    };
    GroupBox2 = named(new QGroupBox(this), "GroupBox2");
    ComboBox1 = named(new QComboBox(GroupBox2), "ComboBox1");
    Label2 = named(new QLabel(GroupBox2), "Label2");
    CheckBox21 = named(new QCheckBox(GroupBox2), "CheckBox21");
    MaskEdit1 = named(new QLineEdit(GroupBox2), "MaskEdit1");
    MaskEdit1->setMaxLength(4);
    MaskEdit1->setEchoMode(QLineEdit::Password);
    Label1 = named(new QLabel(GroupBox2), "Label1");
    CheckBox20 = named(new QCheckBox(GroupBox2), "CheckBox20");
    m_codeNote = named(new QLabel(GroupBox2), "CodeNote");
    QPalette notePalette = m_codeNote->palette();
    notePalette.setColor(QPalette::WindowText, Qt::red);
    m_codeNote->setPalette(notePalette);
    auto* connection = new QGridLayout(GroupBox2);
    connection->addWidget(Label2, 0, 0);
    connection->addWidget(ComboBox1, 0, 1);
    connection->addWidget(CheckBox21, 1, 0, 1, 2);
    connection->addWidget(Label1, 2, 0);
    connection->addWidget(MaskEdit1, 2, 1);
    connection->addWidget(CheckBox20, 3, 0, 1, 2);
    connection->addWidget(m_codeNote, 4, 0, 1, 2);

    GroupBox1 = named(new QGroupBox(this), "GroupBox1");
    Label4 = named(new QLabel(GroupBox1), "Label4");
    Label3 = named(new QLabel(GroupBox1), "Label3");
    auto* shape1 = named(new QFrame(GroupBox1), "Shape1");
    auto* shape2 = named(new QFrame(GroupBox1), "Shape2");
    for (QFrame* shape : {shape1, shape2}) shape->setFrameShape(QFrame::Box);
    auto* band1 = new QVBoxLayout(shape1);
    auto* band2 = new QVBoxLayout(shape2);
    for (int n = 1; n <= kAnalyzerChannels; ++n) {
        auto* box = new ChannelBox(n <= 6 ? shape1 : shape2);
        box->setObjectName(QString("CheckBox%1").arg(n));
        box->setToolTipDuration(6000);
        (n <= 6 ? band1 : band2)->addWidget(box);
        m_channelBoxes[static_cast<std::size_t>(n - 1)] = box;
    }
    band1->addStretch(1);
    // The two bands side by side: thirteen boxes one under the other would make the window too tall.
    auto* channels = new QGridLayout(GroupBox1);
    channels->addWidget(Label4, 0, 0);
    channels->addWidget(Label3, 0, 1);
    channels->addWidget(shape1, 1, 0);
    channels->addWidget(shape2, 1, 1);

    CheckBox22 = named(new QCheckBox(this), "CheckBox22");
    Label6 = named(new QLabel(this), "Label6");
    Button1 = named(new QPushButton(this), "Button1");
    Button2 = named(new QPushButton(this), "Button2");
    Button3 = named(new QPushButton(this), "Button3");
    BitBtn1 = named(new QPushButton("+", this), "BitBtn1");
    BitBtn2 = named(new QPushButton("-", this), "BitBtn2");
    ScrollBar1 = named(new QScrollBar(Qt::Horizontal, this), "ScrollBar1");
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    for (QWidget* w :
         std::initializer_list<QWidget*>{Button2, Button3, BitBtn1, BitBtn2, ScrollBar1, ProgressBar1})
        w->hide();

    GroupBox3 = named(new QGroupBox(this), "GroupBox3");
    TrackBar1 = named(new QSlider(Qt::Horizontal, GroupBox3), "TrackBar1");
    TrackBar1->setRange(2, 10);
    TrackBar1->setValue(5);
    (new QVBoxLayout(GroupBox3))->addWidget(TrackBar1);

    GroupBox4 = named(new QGroupBox(this), "GroupBox4");
    RadioButton1 = named(new QRadioButton(GroupBox4), "RadioButton1");
    RadioButton2 = named(new QRadioButton(GroupBox4), "RadioButton2");
    auto* units = new QVBoxLayout(GroupBox4);
    units->addWidget(RadioButton1);
    units->addWidget(RadioButton2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(70);

    auto* logRow = new QHBoxLayout;
    logRow->addWidget(CheckBox22);
    logRow->addWidget(Label6, 1);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(BitBtn1);
    zoomRow->addWidget(BitBtn2);
    m_side = new QVBoxLayout;
    m_side->addWidget(GroupBox2);
    m_side->addWidget(GroupBox1);
    m_side->addLayout(logRow);
    m_side->addWidget(Button1);
    m_side->addWidget(Button2);
    m_side->addWidget(Button3);
    m_side->addLayout(zoomRow);
    m_side->addStretch(1);
    auto* settingsRow = new QHBoxLayout;
    settingsRow->addWidget(GroupBox3, 1);
    settingsRow->addWidget(GroupBox4);
    auto* left = new QVBoxLayout;
    left->addWidget(m_chart->view(), 1);
    left->addLayout(settingsRow);
    left->addWidget(ScrollBar1);
    left->addWidget(ProgressBar1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(m_side);
}

std::vector<std::string> TForm1::statusTexts() const {
    std::vector<std::string> texts;
    for (int id : {kNoRespond, kChannelSelection, kLinkConnection, kDeviceBusy, kRssiReadError, kNoChannels,
                   kEnterPassword})
        texts.push_back(text(id));
    return texts;
}

void TForm1::fitSizes() {
    // The chart must hold the status label (each text on one line in the first size, wrapped at its
    // blanks in the smallest) and five whole labels of the largest sample numbers on its time axis.
    const QFontMetrics big(Label5->font());
    int widestText = 0;
    int widestWord = 0;
    for (const std::string& t : statusTexts()) {
        const QString q = qs(t);
        widestText = std::max(widestText, big.horizontalAdvance(q));
        for (const QString& word : q.split(' ', Qt::SkipEmptyParts))
            widestWord = std::max(widestWord, big.horizontalAdvance(word));
    }
    const QFontMetrics small(m_chart->bottomAxis()->labelsFont());
    const int axisLabels = 6 * small.horizontalAdvance("00000000");
    constexpr int kPlotMargins = 120;  // the level axis with its labels and title, and the chart's margins
    const int chartWidth = std::max(widestWord + 2 * kStatusMargin, axisLabels) + kPlotMargins;
    // The level axis title runs up the chart's side: in either unit it is whole, above the time axis with
    // its labels and title and below the history title.
    const QFontMetrics titles(m_chart->leftAxis()->titleFont());
    int levelTitle = 0;
    for (int unit : {kDbm, kRssiUnits})
        levelTitle =
            std::max(levelTitle, titles.horizontalAdvance(qs(text(kLevelTitle) + ", " + text(unit))));
    // Above them the legend, with all 26 series of the history view, every title whole.
    const ChartLegend* legend = m_chart->legend();
    const int legendHeight = legend->heightFor(legend->widthIn(chartWidth), AnalyzerChart::kSeries);
    const int chartHeight = std::max(3 * big.height(), levelTitle) + 4 * small.height() +
                            3 * titles.height() + kPlotMargins / 2 + legendHeight;
    m_chart->view()->setMinimumSize(chartWidth, chartHeight);

    QLayout* whole = layout();
    whole->activate();
    const QSize least = whole->minimumSize().expandedTo(QSize(480, 473));
    setMinimumSize(least);
    // The chart takes most of the window: at least twice the side column, and each status text whole.
    const int sideWidth = m_side->sizeHint().width();
    const int chartFirst =
        std::max({chartWidth, widestText + 2 * kStatusMargin + kPlotMargins, 2 * sideWidth});
    QSize first(least.width() - chartWidth + chartFirst, std::max(least.height(), chartFirst * 2 / 3));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        first = first.boundedTo(screen->availableGeometry().size()).expandedTo(least);
    resize(first);
}

void TForm1::applyTexts() {
    setWindowTitle(qs(text(kCaption)));
    GroupBox1->setTitle(qs(text(kShowGroup)));
    GroupBox2->setTitle(qs(text(kConnectionGroup)));
    Button1->setText(qs(text(kViewLog)));
    Label6->setText(qs(text(kSaveLog)));
    Label2->setText(qs(text(kPortLabel)));
    Label1->setText(qs(text(kPasswordLabel)));
    CheckBox20->setText(qs(text(kDefaultPassword)));
    CheckBox21->setText(qs(text(kActivate)));
    Label4->setText(qs(text(k434)));
    Label3->setText(qs(text(k868)));
    ComboBox1->setToolTip(qs(text(kPortHint)));
    CheckBox21->setToolTip(qs(text(kPollingHint)));
    CheckBox20->setToolTip(qs(text(kDefaultCodeHint)));
    MaskEdit1->setToolTip(qs(text(kCodeHint)));
    for (QWidget* w : {static_cast<QWidget*>(CheckBox22), static_cast<QWidget*>(Label6)})
        w->setToolTip(qs(text(kLogHint)));
    for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label3)})
        w->setToolTip(qs(text(kChannelsHint)));
    TrackBar1->setToolTip(qs(text(kPeriodHint)));
    Button2->setText(qs(text(kShowRssi)));
    Button3->setText(qs(text(kClearLog)));
    BitBtn1->setToolTip(qs(text(kZoomUp)));
    BitBtn2->setToolTip(qs(text(kZoomDown)));
    GroupBox4->setTitle(qs(text(kUnitsGroup)));
    RadioButton1->setText(qs(text(kDbm)));
    RadioButton2->setText(qs(text(kRssiUnits)));
    // The note's room is kept while it is empty: the window does not change its layout when it shows.
    m_codeNote->setMinimumSize(QFontMetrics(m_codeNote->font()).size(0, qs(text(kCodeNotSaved))));
    m_chart->view()->setToolTip(qs(text(kZoomHint)));
    m_chart->bottomAxis()->setTitleText(qs(text(kTimeTitle)));
    m_chart->chart()->setTitle(qs(text(kHistoryTitle)));
    m_chart->chart()->setTitleBrush(Qt::transparent);
    for (int n = 1; n <= kAnalyzerChannels; ++n) {
        const int k = n <= 6 ? n : n - 6;
        const QString title = qs(wavrekStrings().format(m_base, kChannel, k));
        const Rgb rgb = rgbOfColour(kChannelColours[static_cast<std::size_t>(n - 1)]);
        const QColor colour(rgb.red, rgb.green, rgb.blue);
        QCheckBox* box = m_channelBoxes[static_cast<std::size_t>(n - 1)];
        box->setText(title);
        box->setToolTip(qs(text(kChannelsHint)));
        // The box in its channel's colour, its text in black or white, whichever reads on it; the square
        // of the switch stays white with a black mark.
        const bool dark = 299 * rgb.red + 587 * rgb.green + 114 * rgb.blue < 128'000;
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, colour);
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        box->setPalette(palette);
        for (int index : {n - 1, n - 1 + AnalyzerChart::kHistoryOffset}) {
            m_chart->setTitle(index, title);
            m_chart->setColour(index, colour);
        }
    }
}

void TForm1::FormCreate() {
    // Hints hide after 6 s (each control's own duration); when they show is the application's.
    if (!dynamic_cast<HintTimingStyle*>(QApplication::style())) QApplication::setStyle(new HintTimingStyle);
    applyTexts();
    fillUtilityPortBox(*ComboBox1, kFixedPorts, m_options.enumeratePorts);
    readSettings();
    takeCommandLine();
    RadioButton1->setChecked(true);
    RadioButton1Click();
    TrackBar1Change();
    fitSizes();
    if (m_options.placement) restoreGeometry(m_options.placement->value(kGeometry).toByteArray());

    for (QRadioButton* b : {RadioButton1, RadioButton2})
        connect(b, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    for (int n = 1; n <= kAnalyzerChannels; ++n) {
        connect(m_channelBoxes[static_cast<std::size_t>(n - 1)], &QCheckBox::clicked, this,
                [this, n] { n <= 6 ? chanel1Click() : chanel2Click(); });
    }
    connect(CheckBox20, &QCheckBox::clicked, this, [this] { chanel1Click(); });
    connect(CheckBox21, &QCheckBox::clicked, this, [this] { chanel1Click(); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this] {
        TrackBar1Change();
        SaveParametr(WavrekValue::Scale, TrackBar1->value());
    });
    connect(MaskEdit1, &QLineEdit::textChanged, this,
            [this] { m_controls.setCode(codeText(MaskEdit1->text())); });
    connect(MaskEdit1, &QLineEdit::textEdited, this, [this] { MaskEdit1Change(); });
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) { ComboBox1Change(index); });
    connect(CheckBox22, &QCheckBox::clicked, this, [this] { CheckBox22Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
    startWorker();
}

void TForm1::readSettings() {
    const WavrekSettings s = readWavrekSettings(*m_options.settings);
    if (s.comName) {
        m_controls.setPortName(*s.comName);
        selectPortByName(*s.comName);
    }
    m_controls.setCode(codeText(MaskEdit1->text()));
    TrackBar1->setValue(s.scale);
    AnalyzerSwitches sw;
    unpackChanel1(s.chanel1, sw);
    unpackChanel2(s.chanel2, sw);
    for (int n = 1; n <= kAnalyzerChannels; ++n) {
        const bool on = sw.channels[static_cast<std::size_t>(n - 1)];
        m_channelBoxes[static_cast<std::size_t>(n - 1)]->setChecked(on);
        m_controls.setChannel(n, on);
    }
    CheckBox20->setChecked(sw.defaultCode);
    CheckBox21->setChecked(sw.polling);
    m_controls.defaultCode = sw.defaultCode;
    if (s.found) readCode();
    m_controls.polling = sw.polling && !m_codeReading;
    updateCodeBox();
}

void TForm1::readCode() {
    // The keyring may first ask the user to unlock it. Meanwhile the code box waits for the code, and the
    // worker does not log in without it.
    m_codeReading = true;
    readWavrekCode(*m_options.settings, *m_options.secrets, this,
                   [this](std::optional<std::uint16_t> code, SecretStore::Arrival arrival) {
                       if (arrival == SecretStore::Arrival::Late) {
                           // The keyring was unlocked after the box stopped waiting: its code is still
                           // welcome in a box nobody has typed into.
                           if (code && MaskEdit1->text().isEmpty() && !m_codeTyped)
                               MaskEdit1->setText(qs(codeDigits(*code)));
                           return;
                       }
                       m_codeReading = false;
                       if (code) MaskEdit1->setText(qs(codeDigits(*code)));
                       m_controls.setCode(codeText(MaskEdit1->text()));
                       updateCodeBox();
                       m_controls.polling = CheckBox21->isChecked();
                   });
}

void TForm1::updateCodeBox() {
    MaskEdit1->setEnabled(!CheckBox20->isChecked() && !m_codeReading && m_codeStores == 0);
}

void TForm1::takeCommandLine() {
    const auto name = portFromArguments(m_options.arguments);
    if (!name) return;
    m_controls.setPortName(*name);
    selectPortByName(*name);
    if (ComboBox1->currentIndex() >= 0) SaveParametr(WavrekValue::ComName, qs(*name));
}

void TForm1::selectPortByName(const std::string& name) {
    int found = -1;
    for (int i = 0; i < ComboBox1->count() && found < 0; ++i) {
        if (utilityPortAt(*ComboBox1, i).name == name) found = i;
    }
    ComboBox1->setCurrentIndex(found);
}

void TForm1::SaveParametr(WavrekValue kind, const QVariant& value) {
    saveWavrekValue(*m_options.settings, kind, value);
}

AnalyzerSwitches TForm1::switches() const {
    AnalyzerSwitches sw;
    for (int n = 1; n <= kAnalyzerChannels; ++n)
        sw.channels[static_cast<std::size_t>(n - 1)] =
            m_channelBoxes[static_cast<std::size_t>(n - 1)]->isChecked();
    sw.defaultCode = CheckBox20->isChecked();
    sw.polling = CheckBox21->isChecked();
    return sw;
}

void TForm1::startWorker() {
    m_bridge.reopen();
    m_worker = std::make_unique<TMyThreade>(*m_radio, m_controls, *m_options.clock);
}

void TForm1::endWorker() {
    if (!m_worker) return;
    // The worker may be waiting for this thread: give its waits up before waiting for it.
    m_bridge.abandon();
    m_worker->resume();
    m_worker.reset();
}

// ---------------------------------------------------------------- what the worker asks of the window

void TForm1::showStatus(const std::string& t) {
    Label5->setText(qs(t));
    placeStatusLabel();
    // A text of the worker's last exchange before the history view held it shows when the view is left.
    if (!m_history->shown()) Label5->show();
}

void TForm1::clearStatus() {
    Label5->clear();
    Label5->hide();
}

void TForm1::hideStatus() {
    Label5->hide();
}

void TForm1::setLegend(int channel, bool shown) {
    m_chart->setLegend(channel - 1, shown);
    placeStatusLabel();
}

void TForm1::showMessage(const std::string& t) {
    m_options.messages->show(t, "", MsgIcon::None);
}

void TForm1::clearPortSelection() {
    ComboBox1->setCurrentIndex(-1);
}

void TForm1::emptyCodeBox() {
    MaskEdit1->clear();
    m_controls.codeStored = false;
}

void TForm1::storeCode(std::uint16_t word) {
    // The worker goes on at once; the code box waits for the keyring, which may first ask the user to
    // unlock it.
    ++m_codeStores;
    const int store = ++m_lastCodeStore;
    showCodeNote({});
    updateCodeBox();
    saveWavrekCode(*m_options.settings, *m_options.secrets, word, this,
                   [this, store](const SecretStore::Outcome& outcome, SecretStore::Arrival arrival) {
                       if (arrival == SecretStore::Arrival::InTime) {
                           --m_codeStores;
                           updateCodeBox();
                       }
                       // The note speaks of the last accepted code alone; a late answer only ever says that
                       // the keyring stored it after all.
                       if (store == m_lastCodeStore) showCodeNote(outcome);
                   });
}

// The note under the code box says that the code was not saved; its tip says why and what to do, with the
// secret service's own words.
void TForm1::showCodeNote(const SecretStore::Outcome& outcome) {
    if (outcome.ok()) {
        m_codeNote->clear();
        m_codeNote->setToolTip(QString());
        return;
    }
    m_codeNote->setText(qs(text(kCodeNotSaved)));
    const std::string detail = outcome.detail.toStdString();
    QString reason;
    switch (outcome.failure) {
        case SecretStore::Failure::NoAnswer:
            reason = qs(text(kKeyringNoAnswer));
            break;
        case SecretStore::Failure::Locked:
            reason = qs(text(kKeyringLocked));
            break;
        case SecretStore::Failure::NoService:
            reason = qs(text(kKeyringAbsent));
            break;
        case SecretStore::Failure::None:
        case SecretStore::Failure::Other:
            m_codeNote->setToolTip(qs(wavrekStrings().format(m_base, kKeyringOther, detail)));
            return;
    }
    m_codeNote->setToolTip(detail.empty() ? reason : reason + "\n(" + qs(detail) + ")");
}

void TForm1::restartTrace() {
    m_lastDrawn = kNone;
}

// ---------------------------------------------------------------- handlers

void TForm1::Timer1Timer() {
    const bool history = m_history->shown();
    const int hint = !m_chart->zoomed() ? kZoomHint : history ? kUnzoomLastHint : kUnzoomHint;
    m_chart->view()->setToolTip(qs(text(hint)));
    if (m_samples.pending() == 0) return;
    const SampleBuffer::Taken taken = m_samples.take();
    const bool polling = CheckBox21->isChecked();
    const int n = taken.channel;
    if (!polling || n < 1 || n > kAnalyzerChannels) return;
    // Samples of the worker's last exchanges before the history view held it are logged, not drawn: the
    // view draws the logs on the live series.
    if (!history) drawSamples(taken);
    if (!m_channelBoxes[static_cast<std::size_t>(n - 1)]->isChecked()) return;
    if (CheckBox22->isChecked()) m_logs.append(n, taken.samples);
}

void TForm1::drawSamples(const SampleBuffer::Taken& taken) {
    const int n = taken.channel;
    // A new period of the same channel starts its trace afresh too: its times count from 0 again.
    if (n != m_lastDrawn || taken.period != m_lastPeriod) {
        m_chart->clear(n - 1);
        if (m_lastDrawn >= 1 && m_lastDrawn <= kAnalyzerChannels &&
            !m_channelBoxes[static_cast<std::size_t>(m_lastDrawn - 1)]->isChecked())
            m_chart->clear(m_lastDrawn - 1);
    }
    if (!m_channelBoxes[static_cast<std::size_t>(n - 1)]->isChecked()) return;
    m_lastDrawn = n;
    m_lastPeriod = taken.period;
    std::vector<QPointF> points;
    points.reserve(taken.samples.size());
    for (const AnalyzerSample& s : taken.samples) points.emplace_back(s.timeMs, s.level);
    m_chart->append(n - 1, points);
}

void TForm1::RadioButton1Click() {
    const bool dbm = RadioButton1->isChecked();
    const QString title = qs(text(kLevelTitle) + ", " + text(dbm ? kDbm : kRssiUnits));
    m_chart->setUnits(dbm, title);
}

void TForm1::chanel1Click() {
    const AnalyzerSwitches sw = switches();
    updateCodeBox();
    for (int n = 1; n <= 6; ++n) {
        if (!sw.channels[static_cast<std::size_t>(n - 1)]) m_chart->clear(n - 1);
    }
    for (int n = 1; n <= kAnalyzerChannels; ++n)
        m_controls.setChannel(n, sw.channels[static_cast<std::size_t>(n - 1)]);
    m_controls.defaultCode = sw.defaultCode;
    if (m_controls.polling && !sw.polling) m_lastDrawn = kNone;
    m_controls.polling = sw.polling && !m_codeReading;
    SaveParametr(WavrekValue::Chanel1, packChanel1(sw));
    if (m_history->shown()) m_history->channelsChanged();
}

void TForm1::chanel2Click() {
    const AnalyzerSwitches sw = switches();
    for (int n = 7; n <= kAnalyzerChannels; ++n) {
        m_controls.setChannel(n, sw.channels[static_cast<std::size_t>(n - 1)]);
        if (!sw.channels[static_cast<std::size_t>(n - 1)]) m_chart->clear(n - 1);
    }
    SaveParametr(WavrekValue::Chanel2, packChanel2(sw));
    if (m_history->shown()) m_history->channelsChanged();
}

void TForm1::TrackBar1Change() {
    const int s = TrackBar1->value();
    m_controls.seconds = s;
    GroupBox3->setTitle(qs(wavrekStrings().format(m_base, kPeriodGroup, s)));
    setLiveAxis(s * 1000, s / 25);
}

void TForm1::setLiveAxis(int thousandths, int extra) {
    m_chart->setBottomRange(0, thousandths + extra);
}

void TForm1::MaskEdit1Change() {
    m_codeTyped = true;
    m_controls.codeStored = false;
}

void TForm1::ComboBox1Change(int index) {
    const UtilityPort port = utilityPortAt(*ComboBox1, index);
    if (port.name == m_controls.portName()) return;
    endWorker();
    m_controls.setPortName({});
    m_radio->forgetHomeChannel();
    if (!m_radio->OpenRadioPort(port.name)) {
        ComboBox1->setCurrentIndex(-1);
        return;
    }
    m_controls.setPortName(port.name);
    startWorker();
    SaveParametr(WavrekValue::ComName, qs(port.name));
}

void TForm1::CheckBox22Click() {
    if (!CheckBox22->isChecked()) return reportLogResult(m_logs.CloseLog(), kLogCloseError);
    if (m_logs.OpenLog()) return;
    // A ticked switch says every sample is logged: with a log refused it is cleared, and the logs that did
    // open are closed again.
    CheckBox22->setChecked(false);
    const bool closed = m_logs.CloseLog();
    showMessage(text(kLogOpenError));
    reportLogResult(closed, kLogCloseError);
}

void TForm1::reportLogResult(bool ok, int textId) {
    if (!ok) showMessage(text(textId));
}

void TForm1::showLogSwitch(bool shown) {
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox22, Label6, GroupBox2, GroupBox3, GroupBox4})
        w->setVisible(shown);
}

void TForm1::FormClose() {
    if (m_closed) return;
    m_closed = true;
    m_history->stopReading();
    Timer1->stop();
    if (m_options.placement) {
        m_options.placement->setValue(kGeometry, saveGeometry());
        m_options.placement->sync();
    }
    endWorker();
    m_radio->closePort();
    if (CheckBox22->isChecked() || m_history->shown()) reportLogResult(m_logs.CloseLog(), kLogCloseError);
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void TForm1::placeStatusLabel() {
    // On one line where the chart is wide enough, else wrapped at its blanks; below the legend.
    const QWidget* legend = m_chart->legend();
    const int top = legend->isVisible() ? legend->geometry().bottom() + 1 : 0;
    const QRect area = m_chart->view()->rect().adjusted(kStatusMargin, top, -kStatusMargin, 0);
    const int line =
        QFontMetrics(Label5->font()).horizontalAdvance(Label5->text()) + 2 * Label5->margin() + 2;
    const int width = std::min(line, area.width());
    const int height = Label5->heightForWidth(width);
    Label5->setGeometry(QRect(0, 0, width, height > 0 ? height : Label5->sizeHint().height()));
    Label5->move(area.center() - Label5->rect().center());
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStatusLabel();
}

bool TForm1::dragChart(QEvent* event) {
    // The right button drags the chart, as the left one draws the zoom rectangle.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
        m_dragFrom = mouse->position();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::RightButton) {
        m_dragFrom.reset();
        return true;
    }
    if (event->type() != QEvent::MouseMove || !m_dragFrom || !(mouse->buttons() & Qt::RightButton))
        return false;
    const QPointF delta = mouse->position() - *m_dragFrom;
    m_dragFrom = mouse->position();
    if (m_history->shown())
        m_history->drag(delta.x(), delta.y());
    else
        m_chart->chart()->scroll(-delta.x(), delta.y());
    return true;
}

void TForm1::watchZoomRectangle(QEvent* event) {
    // A rectangle drawn up and to the left undoes the zoom; the chart view itself only zooms in.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return;
    if (event->type() == QEvent::MouseButtonPress) {
        m_zoomFrom = mouse->position();
        return;
    }
    if (!m_zoomFrom) return;
    const QPointF to = mouse->position();
    const bool backwards = to.x() < m_zoomFrom->x() && to.y() < m_zoomFrom->y();
    m_zoomFrom.reset();
    if (backwards) QTimer::singleShot(0, this, [this] { m_chart->undoZoom(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_chart->view()->viewport() && dragChart(event)) return true;
    if (watched == m_chart->view()->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        watchZoomRectangle(event);
    if (watched == m_chart->view()->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A click on an axis (outside the plot, left of it or below it) toggles the units.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QRectF plot = m_chart->chart()->plotArea();
        const QPointF at = m_chart->view()->mapToScene(mouse->position().toPoint());
        if (at.x() < plot.left() || at.y() > plot.bottom()) {
            (RadioButton1->isChecked() ? RadioButton2 : RadioButton1)->setChecked(true);
            RadioButton1Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vessari
