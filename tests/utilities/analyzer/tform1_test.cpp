// Wavrek's window on the offscreen platform: start-up settings, language, command line, the code in the
// keyring, the live chart and the channel logs, against the simulated expander through a pty.
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <optional>

#include "tests/support/fifo_trap.h"
#include "tests/support/layout_checks.h"
#include "tests/support/person_input.h"
#include "tests/support/picture_on_failure.h"
#include "tests/utilities/analyzer/form_fixture.h"
#include "utilities/analyzer/channel_logs.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class TForm1Test : public test::FormTest {};

TEST_F(TForm1Test, FirstStartAsksTheLanguageInRussianAndStartsWithEverySwitchClear) {
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* check = dialog->findChild<QCheckBox*>("CheckBox1");
        EXPECT_EQ(check->text().toStdString(), "Больше не показывать это сообщение");
        test::clickButton(dialog->findChild<QRadioButton*>("RadioGroup1Item1"));
        EXPECT_EQ(check->text().toStdString(), "Do not show this message again");
        test::clickButton(dialog->findChild<QPushButton*>("OKBtn"));
    });
    auto form = makeForm();
    EXPECT_EQ(form->languageBase(), 500);
    EXPECT_EQ(form->windowTitle().toStdString(), "Wavrek 1.6");
    EXPECT_EQ(find<QGroupBox>(*form, "GroupBox2")->title().toStdString(), " Connection ");
    EXPECT_EQ(find<QGroupBox>(*form, "GroupBox3")->title().toStdString(), " Data selection period: 5 sec. ");
    EXPECT_EQ(find<QCheckBox>(*form, "CheckBox7")->text().toStdString(), "channel 1");
    EXPECT_EQ(find<QComboBox>(*form, "ComboBox1")->currentIndex(), -1);
    for (int n = 1; n <= 13; ++n)
        EXPECT_FALSE(find<QCheckBox>(*form, QString("CheckBox%1").arg(n))->isChecked());
    EXPECT_FALSE(find<QCheckBox>(*form, "CheckBox20")->isChecked());
    EXPECT_FALSE(find<QCheckBox>(*form, "CheckBox21")->isChecked());
    EXPECT_TRUE(find<QLineEdit>(*form, "MaskEdit1")->text().isEmpty());
    EXPECT_FALSE(settings->contains("Lng"));
}

// Watching channel levels as the README has a newcomer try it, from a first start: the language chosen for
// good makes the settings, in which the missing switches read as the default password alone; chosen for
// this run only, nothing is stored and every switch is clear.
TEST_F(TForm1Test, TheReadmeRecipeFromAFirstStartDrawsBothChannels) {
    sim.device().withState([](sim::ExpanderState& s) {
        s.rssi.setFixed(1, 20);
        s.rssi.setFixed(8, 40);
    });
    for (const bool askNoMore : {true, false}) {
        SCOPED_TRACE(askNoMore ? "asked no more" : "asked again");
        // A fresh home: no settings file at all.
        settings->clear();
        settings->sync();
        std::filesystem::remove(settings->fileName().toStdString());
        // The language: "Program Language - English", the box ticked or not, "OK".
        QTimer::singleShot(0, [askNoMore] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* english = dialog->findChild<QRadioButton*>("RadioGroup1Item1");
            EXPECT_EQ(english->text().toStdString(), "Program Language - English");
            test::clickButton(english);
            if (askNoMore) test::clickButton(dialog->findChild<QCheckBox*>("CheckBox1"));
            test::clickButton(dialog->findChild<QPushButton*>("OKBtn"));
        });
        auto form = makeForm();
        test::PictureOnFailure picture(*form, "wavrek-readme");
        EXPECT_EQ(settings->contains("Lng"), askNoMore);
        // "Port": the simulator. "Default password" is ticked when the language was stored; else it is
        // ticked now. Ticked, it disables the "Password" box.
        test::chooseText(find<QComboBox>(*form, "ComboBox1"),
                         QString::fromStdString("Vessari simulated expander (" + simName() + ")"));
        auto* defaultCode = find<QCheckBox>(*form, "CheckBox20");
        EXPECT_EQ(defaultCode->text().toStdString(), "Default password");
        EXPECT_EQ(defaultCode->isChecked(), askNoMore);
        if (!askNoMore) test::clickButton(defaultCode);
        EXPECT_TRUE(defaultCode->isChecked());
        EXPECT_FALSE(find<QLineEdit>(*form, "MaskEdit1")->isEnabled());
        // "Activate", the first "channel 1" (434 MHz) and the second (868 MHz).
        auto* activate = find<QCheckBox>(*form, "CheckBox21");
        EXPECT_EQ(activate->text().toStdString(), "Activate");
        EXPECT_FALSE(activate->isChecked());
        test::clickButton(activate);
        for (const char* box : {"CheckBox1", "CheckBox7"}) {
            EXPECT_EQ(find<QCheckBox>(*form, box)->text().toStdString(), "channel 1");
            EXPECT_FALSE(find<QCheckBox>(*form, box)->isChecked());
            test::clickButton(find<QCheckBox>(*form, box));
        }
        EXPECT_EQ(find<QGroupBox>(*form, "GroupBox3")->title().toStdString(),
                  " Data selection period: 5 sec. ");
        // Both traces are drawn in turn, at their levels.
        AnalyzerChart& chart = form->chart();
        ASSERT_TRUE(waitUntil([&] { return chart.series(0)->count() > 0 && chart.series(6)->count() > 0; }));
        EXPECT_EQ(chart.series(0)->at(0).y(), 1.5 * 20 - 140);
        EXPECT_EQ(chart.series(6)->at(0).y(), 1.5 * 40 - 140);
    }
}

// The README's slow expander (--fault queued@400): chosen, "Default password", "Activate" and both channels
// as before, and both traces are drawn, a sample every 400 ms or more.
TEST_F(TForm1Test, TheReadmesSlowExpanderHasBothChannelsDrawn) {
    sim.device().withState([](sim::ExpanderState& s) {
        s.rssi.setFixed(1, 20);
        s.rssi.setFixed(8, 40);
    });
    sim.device().withFaults([](sim::FaultPlan& f) {
        f.queuedAnswerMs = 400;
        f.inject(sim::Fault::Queued);
    });
    store("Lng", 500);
    auto form = makeForm();
    test::PictureOnFailure picture(*form, "wavrek-readme-slow");
    test::chooseText(find<QComboBox>(*form, "ComboBox1"),
                     QString::fromStdString("Vessari simulated expander (" + simName() + ")"));
    // "Default password" is ticked, as the stored language leaves it.
    EXPECT_TRUE(find<QCheckBox>(*form, "CheckBox20")->isChecked());
    test::clickButton(find<QCheckBox>(*form, "CheckBox21"));
    for (const char* box : {"CheckBox1", "CheckBox7"}) test::clickButton(find<QCheckBox>(*form, box));
    AnalyzerChart& chart = form->chart();
    ASSERT_TRUE(waitUntil([&] { return chart.series(0)->count() > 1 && chart.series(6)->count() > 1; }));
    EXPECT_EQ(chart.series(0)->at(0).y(), 1.5 * 20 - 140);
    EXPECT_EQ(chart.series(6)->at(0).y(), 1.5 * 40 - 140);
    for (const int series : {0, 6}) {
        const auto* trace = chart.series(series);
        for (int k = 1; k < trace->count(); ++k) EXPECT_GE(trace->at(k).x() - trace->at(k - 1).x(), 400.0);
    }
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(TForm1Test, HintsShowAfterOneAndAHalfSecondsAndHideAfterSix) {
    store("Lng", 500);
    auto form = makeForm();
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1500);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 50);
    auto* polling = find<QCheckBox>(*form, "CheckBox21");
    EXPECT_EQ(polling->toolTipDuration(), 6000);
    EXPECT_EQ(polling->toolTip().toStdString(), "Select check box to\r\nactivate expander's status poll");
}

TEST_F(TForm1Test, StoredSwitchesPortAndPeriodAreTakenAtStart) {
    store("Lng", 0);
    store("Chanel1", 0xC1);
    store("Chanel2", 0x10);
    store("Scale", 12);
    store("ComName", "COM3");
    auto form = makeForm();
    for (int n = 1; n <= 13; ++n)
        EXPECT_EQ(find<QCheckBox>(*form, QString("CheckBox%1").arg(n))->isChecked(), n == 1 || n == 13) << n;
    EXPECT_TRUE(find<QCheckBox>(*form, "CheckBox20")->isChecked());
    EXPECT_TRUE(find<QCheckBox>(*form, "CheckBox21")->isChecked());
    EXPECT_FALSE(find<QLineEdit>(*form, "MaskEdit1")->isEnabled());
    EXPECT_EQ(find<QComboBox>(*form, "ComboBox1")->currentText().toStdString(), "COM3");
    EXPECT_EQ(find<QGroupBox>(*form, "GroupBox3")->title().toStdString(), " Длительность выборки: 10 сек. ");
}

TEST_F(TForm1Test, MissingAndUnreadableValuesTakeTheirDefaults) {
    store("Lng", 500);
    store("Scale", "many");
    auto form = makeForm();
    // Chanel1 missing from an existing store: the default-code switch alone.
    EXPECT_TRUE(find<QCheckBox>(*form, "CheckBox20")->isChecked());
    EXPECT_FALSE(find<QCheckBox>(*form, "CheckBox21")->isChecked());
    EXPECT_EQ(find<QGroupBox>(*form, "GroupBox3")->title().toStdString(), " Data selection period: 2 sec. ");
    EXPECT_EQ(settings->value("Scale").toString().toStdString(), "many");
}

TEST_F(TForm1Test, ThePortArgumentSelectsAndStoresAListedPortOnly) {
    store("Lng", 500);
    {
        auto form = makeForm({"-com5"});
        EXPECT_EQ(find<QComboBox>(*form, "ComboBox1")->currentText().toStdString(), "COM5");
        EXPECT_EQ(settings->value("ComName").toString().toStdString(), "COM5");
    }
    {
        auto form = makeForm({"-COM12"});
        EXPECT_EQ(find<QComboBox>(*form, "ComboBox1")->currentIndex(), -1);
        EXPECT_EQ(form->controls().portName(), "COM12");
        EXPECT_EQ(settings->value("ComName").toString().toStdString(), "COM5");
    }
    const std::string name = simName();
    auto form = makeForm({"-" + name});
    EXPECT_EQ(find<QComboBox>(*form, "ComboBox1")->currentText().toStdString(),
              "Vessari simulated expander (" + name + ")");
    EXPECT_EQ(settings->value("ComName").toString().toStdString(), simName());
}

TEST_F(TForm1Test, ATypedCodeAcceptedComesBackFromTheKeyringAndIsInNoFile) {
    if (!secretServiceAnswers()) GTEST_SKIP() << "no secret service";
    sim.device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x1234); });
    store("Lng", 500);
    store("Chanel1", 0x81);
    store("ComName", QString::fromStdString(simName()));
    {
        auto form = makeForm();
        auto* code = find<QLineEdit>(*form, "MaskEdit1");
        // The code box waits for the keyring's answer (none yet) before a person can type.
        ASSERT_TRUE(test::waitUntil([&] { return code->isEnabled(); }, "the keyring's answer to the read"));
        QTest::keyClicks(code, "1234");
        ASSERT_TRUE(test::waitUntil([&] { return test::readSecret(secrets, "Code").has_value(); },
                                    "the code in the keyring"));
        EXPECT_TRUE(sent(test::kLogin1234));
        EXPECT_EQ(find<QLabel>(*form, "CodeNote")->text().toStdString(), "");
    }
    EXPECT_EQ(fileText(settings->fileName().toStdString()).find("1234"), std::string::npos);
    EXPECT_FALSE(settings->contains("Code"));
    sim.device().clearRequests();
    auto form = makeForm();
    auto* code = find<QLineEdit>(*form, "MaskEdit1");
    ASSERT_TRUE(test::waitUntil([&] { return code->isEnabled(); }, "the keyring's answer to the read"));
    EXPECT_EQ(code->text().toStdString(), "1234");
    ASSERT_TRUE(waitUntil([&] { return !wire().empty(); }));
    EXPECT_EQ(wire().front(), test::kLogin1234);
}

TEST_F(TForm1Test, AnOlderPlainCodeIsReadAndMovedToTheKeyringByTheNextAcceptedLogin) {
    if (!secretServiceAnswers()) GTEST_SKIP() << "no secret service";
    sim.device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x1234); });
    store("Lng", 500);
    store("Code", 0x3412);
    store("Chanel1", 0x81);
    store("ComName", QString::fromStdString(simName()));
    auto form = makeForm();
    auto* code = find<QLineEdit>(*form, "MaskEdit1");
    ASSERT_TRUE(test::waitUntil([&] { return code->isEnabled(); }, "the keyring's answer to the read"));
    EXPECT_EQ(code->text().toStdString(), "1234");
    // The plain code goes only once the keyring has confirmed the write, which the window hears after the
    // keyring already holds it.
    ASSERT_TRUE(test::waitUntil([&] { return !settings->contains("Code"); }, "the plain code removed"));
    EXPECT_EQ(test::readSecret(secrets, "Code"), QByteArray("\x12\x34", 2));
}

TEST_F(TForm1Test, WrongCodeShowsOneBoxAndEmptiesTheCodeBox) {
    store("Lng", 500);
    store("Chanel1", 0x81);
    store("ComName", QString::fromStdString(simName()));
    auto form = makeForm();
    auto* code = find<QLineEdit>(*form, "MaskEdit1");
    ASSERT_TRUE(test::waitUntil([&] { return code->isEnabled(); }, "the keyring's answer to the read"));
    QTest::keyClicks(code, "1111");
    auto* label = find<QLabel>(*form, "Label5");
    ASSERT_TRUE(waitUntil([&] { return label->text() == "Enter password" && !messages.texts().empty(); }));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Wrong password"});
    EXPECT_EQ(messages.shown()[0].caption, "");
    EXPECT_TRUE(code->text().isEmpty());
}

TEST_F(TForm1Test, LiveChartDrawsEachTickedChannelAndPollingOffGivesTheChannelBack) {
    sim.device().withState([](sim::ExpanderState& s) {
        s.memory.setRom(0x6004, 0x33);
        s.rssi.setFixed(1, 20);
        s.rssi.setFixed(8, 40);
    });
    store("Lng", 500);
    store("Chanel1", 0xC1);  // channel 1, default code, polling
    store("Chanel2", 0x01);  // channel 7
    store("Scale", 2);
    store("ComName", QString::fromStdString(simName()));
    auto form = makeForm();
    AnalyzerChart& chart = form->chart();
    ASSERT_TRUE(waitUntil([&] { return chart.series(0)->count() > 0 && chart.series(6)->count() > 0; }));
    EXPECT_EQ(chart.series(0)->at(0).y(), 1.5 * 20 - 140);
    EXPECT_EQ(chart.series(6)->at(0).y(), 1.5 * 40 - 140);
    EXPECT_TRUE(chart.legendShown(0));
    EXPECT_FALSE(chart.legendShown(1));
    EXPECT_EQ(chart.series(5)->color(), QColor(255, 128, 0));  // channel 6: 33023

    test::clickButton(find<QRadioButton>(*form, "RadioButton2"));
    EXPECT_EQ(chart.series(0)->at(0).y(), 20);
    EXPECT_EQ(chart.leftAxis()->titleText().toStdString(), "Received signal level, RSSI");

    test::clickButton(find<QCheckBox>(*form, "CheckBox21"));
    EXPECT_EQ(settings->value("Chanel1").toInt(), 0x41);
    const Bytes restore{0xDA, 0x03, 0x03, 0x60, 0x04, 0x33, 0x8D};
    ASSERT_TRUE(waitUntil([&] { return !wire().empty() && wire().back() == restore; }));
}

// Where the chart shows `colour` outside its plot, with dark (text) pixels right of it on the same rows:
// a legend entry as a person sees it. Empty when there is none.
QRect legendEntryIn(AnalyzerChart& chart, const QColor& colour) {
    QChartView* view = chart.view();
    const QImage image = view->grab().toImage();
    const QRect plot = view->mapFromScene(chart.chart()->plotArea())
                           .boundingRect()
                           .translated(view->viewport()->geometry().topLeft());
    QRect marker;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (plot.contains(x, y) || QColor(image.pixel(x, y)) != colour) continue;
            marker = marker.isNull() ? QRect(x, y, 1, 1) : marker.united(QRect(x, y, 1, 1));
        }
    }
    if (marker.isNull()) return {};
    int dark = 0;
    for (int y = marker.top(); y <= marker.bottom(); ++y) {
        for (int x = marker.right() + 1; x < std::min(image.width(), marker.right() + 80); ++x)
            dark += QColor(image.pixel(x, y)).lightness() < 100;
    }
    return dark > 0 ? marker : QRect();
}

TEST_F(TForm1Test, AChannelEnteringTheLegendIsPaintedThereWithoutAResize) {
    sim.device().withState([](sim::ExpanderState& s) { s.rssi.setFixed(1, 20); });
    store("Lng", 500);
    store("Chanel1", 0xC1);  // channel 1, default code, polling
    store("ComName", QString::fromStdString(simName()));
    auto form = makeForm();
    AnalyzerChart& chart = form->chart();
    EXPECT_TRUE(legendEntryIn(chart, Qt::red).isNull());
    const QSize size = form->size();
    ASSERT_TRUE(waitUntil([&] { return chart.series(0)->count() > 0; }));
    ASSERT_EQ(form->size(), size);
    ASSERT_TRUE(chart.legendShown(0));
    const QRect entry = legendEntryIn(chart, Qt::red);
    EXPECT_FALSE(entry.isNull()) << "no red marker with its title outside the plot";
    EXPECT_GE(entry.width(), 5);
}

// What the screen shows of a window: what was last painted into it (the offscreen platform keeps it as a
// window system does), not a fresh painting.
QImage onScreen(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage();
}

// The regions a widget is asked to paint.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget* target) : m_target(target) { target->installEventFilter(this); }
    ~PaintWatch() override { m_target->removeEventFilter(this); }
    // Whether one painting took the whole widget.
    bool paintedWhole() const {
        return std::any_of(m_regions.begin(), m_regions.end(),
                           [this](const QRegion& r) { return r.contains(m_target->rect()); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_target && event->type() == QEvent::Paint)
            m_regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }

private:
    QWidget* m_target;
    std::vector<QRegion> m_regions;
};

TEST_F(TForm1Test, AGrowingLegendLeavesNoOldAxisLabelOnScreen) {
    sim.device().withState([](sim::ExpanderState& s) {
        s.memory.setRom(0x6004, 0x08);  // channel 7 at start: polling off gives it back
        s.rssi.setFixed(1, 20);
    });
    store("Lng", 500);
    store("Chanel1", 0x41);  // channel 1, default code, polling off
    store("ComName", QString::fromStdString(simName()));
    auto form = makeForm();
    AnalyzerChart& chart = form->chart();
    QChartView* view = chart.view();
    const QPoint viewAt = view->mapTo(form.get(), QPoint(0, 0));
    const auto settle = [&] {
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    };
    settle();
    // Where the level axis's labels and title are drawn before the legend grows, in the window.
    const QRectF plot = chart.chart()->plotArea();
    std::vector<QRect> labels;
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible()) continue;
        const QRectF at = text->sceneBoundingRect();
        if (at.right() > plot.left() || at.bottom() > plot.bottom()) continue;
        labels.push_back(view->mapFromScene(at).boundingRect().translated(viewAt));
    }
    ASSERT_GE(labels.size(), 3u) << "the level axis's labels and title";
    const QImage before = onScreen(*form);
    const PaintWatch paints(view->viewport());

    // The worker puts channel 1 into the legend: the plot moves down under it.
    test::clickButton(find<QCheckBox>(*form, "CheckBox21"));
    ASSERT_TRUE(waitUntil([&] { return chart.legendShown(0) && chart.series(0)->count() > 0; }));
    ASSERT_LT(plot.top(), chart.chart()->plotArea().top());
    settle();
    // The axes moved with the plot: the chart is painted whole, not only where the scene saw changes.
    EXPECT_TRUE(paints.paintedWhole());
    // Polling off: the worker gives the channel back and stops drawing.
    test::clickButton(find<QCheckBox>(*form, "CheckBox21"));
    const Bytes restore{0xDA, 0x03, 0x03, 0x60, 0x04, 0x08, 0xB6};
    ASSERT_TRUE(waitUntil([&] { return !wire().empty() && wire().back() == restore; }));
    settle();

    // An old label's pixel left on screen: still as it was, dark, where a fresh painting of the chart
    // shows something else.
    const QImage now = onScreen(*form);
    const QImage fresh = view->grab().toImage();
    int stale = 0;
    for (const QRect& label : labels) {
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x) {
                const QPoint inView = QPoint(x, y) - viewAt;
                if (!fresh.rect().contains(inView) || !now.rect().contains(x, y)) continue;
                const QRgb old = before.pixel(x, y);
                stale +=
                    QColor(old).lightness() < 128 && now.pixel(x, y) == old && fresh.pixel(inView) != old;
            }
        }
    }
    EXPECT_EQ(stale, 0);
}

TEST_F(TForm1Test, ATraceAfterALostSessionHoldsOnlyItsChannelsLevelsInTimeOrder) {
    sim.device().withState([](sim::ExpanderState& s) {
        s.rssi.setFixed(1, 20);
        s.rssi.setFixed(8, 40);
    });
    // The session is lost inside channel 1's first period; the re-login and the switch to channel 7 fail
    // with it, and channel 1 is selected again by command in the next cycle.
    sim.device().injectFault(sim::Fault::LostSession, 5, 300);
    store("Lng", 500);
    store("Chanel1", 0xC1);
    store("Chanel2", 0x01);
    store("Scale", 2);
    store("ComName", QString::fromStdString(simName()));
    auto form = makeForm();
    AnalyzerChart& chart = form->chart();
    const Bytes select7{0xDA, 0x03, 0x03, 0x60, 0x04, 0x08, 0xB6};
    const auto selects7 = [&] {
        const auto w = wire();
        return std::count(w.begin(), w.end(), select7);
    };
    // Channel 7's second, successful selection: channel 1's second period has been drawn whole.
    ASSERT_TRUE(waitUntil([&] { return selects7() >= 2 && chart.series(6)->count() > 0; }));
    const auto& points = chart.rawPoints(0);
    ASSERT_GT(points.size(), 100u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ(points[i].y(), 20) << i;
        if (i > 0) {
            ASSERT_GT(points[i].x(), points[i - 1].x()) << i;
        }
    }
    // The whole period, not only what followed the lost session.
    EXPECT_GT(points.back().x(), 1900);
}

TEST_F(TForm1Test, EveryControlIsWholeAtTheFirstAndTheSmallestSizeAndTheStatusTextFitsTheChart) {
    struct Case {
        int base;
        std::uint32_t chanel1;
        bool refuseLogin;
        std::string status;
    };
    const std::vector<Case> cases = {
        {500, 0xC0, false, "Channels are not selected"},
        {0, 0xC1, true, "Идет установка связи..."},
        {0, 0x81, false, "Введите пароль"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        settings->clear();
        store("Lng", c.base);
        store("Chanel1", c.chanel1);
        store("ComName", QString::fromStdString(simName()));
        sim.device().injectFault(sim::Fault::StatusAnswer, c.refuseLogin ? sim::FaultPlan::kAlways : 0);
        auto form = makeForm();
        auto* label = find<QLabel>(*form, "Label5");
        ASSERT_TRUE(waitUntil([&] { return label->isVisible() && label->text().toStdString() == c.status; }));
        QWidget* chart = form->chart().view();
        EXPECT_GT(chart->width(), form->width() / 2);
        for (const QSize size : {form->size(), form->minimumSize()}) {
            form->resize(size);
            QApplication::processEvents();
            const test::PictureOnFailure picture(*form,
                                                 QString("wavrek-%1-%2").arg(c.base).arg(size.width()));
            for (int n = 1; n <= 13; ++n) {
                auto* box = find<QCheckBox>(*form, QString("CheckBox%1").arg(n));
                EXPECT_GE(box->width(), box->sizeHint().width()) << n;
                EXPECT_GE(box->height(), box->sizeHint().height()) << n;
            }
            // The status label lies over the chart, inside it: the chart's own business.
            EXPECT_EQ(test::LayoutFaults(form.get()), std::vector<std::string>{});
            // The status text inside the chart and not cut: whole lines, wrapped only at blanks.
            const QRect inside = chart->rect();
            EXPECT_TRUE(inside.contains(label->geometry())) << label->geometry().width();
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            const QFontMetrics metrics(label->font());
            for (const QString& word : label->text().split(' '))
                EXPECT_LE(metrics.horizontalAdvance(word), label->width());
            // Axis labels and titles whole: the chart shortens what does not fit with an ellipsis.
            for (QGraphicsItem* item : form->chart().view()->scene()->items()) {
                if (auto* t = dynamic_cast<QGraphicsTextItem*>(item); t && t->isVisible()) {
                    EXPECT_FALSE(t->toPlainText().contains(QChar(0x2026))) << t->toPlainText().toStdString();
                    EXPECT_FALSE(t->toPlainText().endsWith("...")) << t->toPlainText().toStdString();
                }
            }
        }
    }
}

TEST_F(TForm1Test, TheFirstSizeShowsTheStatusTextOnOneLineAndTheSizeIsKeptBetweenRuns) {
    store("Lng", 500);
    store("Chanel1", 0xC0);
    store("ComName", QString::fromStdString(simName()));
    QSize first;
    {
        auto form = makeForm();
        auto* label = find<QLabel>(*form, "Label5");
        ASSERT_TRUE(waitUntil([&] { return label->isVisible() && !label->text().isEmpty(); }));
        first = form->size();
        // On one line, unless the screen is too narrow for that.
        const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
        if (form->frameGeometry().width() < screenWidth) {
            EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
        }
        form->resize(first + QSize(120, 80));
        form->move(40, 30);
    }
    auto form = makeForm();
    EXPECT_EQ(form->size(), first + QSize(120, 80));
}

TEST_F(TForm1Test, AClickOnAnAxisTogglesTheUnits) {
    store("Lng", 500);
    auto form = makeForm();
    AnalyzerChart& chart = form->chart();
    const QRectF plot = chart.chart()->plotArea();
    const QPoint belowPlot = chart.view()->mapFromScene(QPointF(plot.center().x(), plot.bottom() + 5));
    QTest::mouseClick(chart.view()->viewport(), Qt::LeftButton, {}, belowPlot);
    EXPECT_TRUE(find<QRadioButton>(*form, "RadioButton2")->isChecked());
    EXPECT_EQ(chart.leftAxis()->max(), 70);
    QTest::mouseClick(chart.view()->viewport(), Qt::LeftButton, {}, belowPlot);
    EXPECT_TRUE(find<QRadioButton>(*form, "RadioButton1")->isChecked());
    EXPECT_EQ(chart.leftAxis()->max(), 105 - 140);
}

TEST_F(TForm1Test, TheLogSwitchLogsEverySampleBehindItsHeader) {
    sim.device().withState([](sim::ExpanderState& s) { s.rssi.setFixed(1, 200); });
    store("Lng", 500);
    store("Chanel1", 0xC1);
    store("ComName", QString::fromStdString(simName()));
    auto form = makeForm();
    test::clickButton(find<QCheckBox>(*form, "CheckBox22"));
    const auto log = logPath(logs.path(), 1);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::file_size(log) > 100; }));
    test::clickButton(find<QCheckBox>(*form, "CheckBox22"));
    const std::string bytes = fileText(log);
    const auto n = static_cast<std::uint32_t>(bytes.size() - 44);
    const auto header = logHeader(n);
    EXPECT_EQ(bytes.substr(0, 44), std::string(header.begin(), header.end()));
    EXPECT_EQ(bytes.find_first_not_of('\x47', 44), std::string::npos);  // 200 is logged as 71
    EXPECT_EQ(std::filesystem::file_size(logPath(logs.path(), 2)), 44u);
}

TEST_F(TForm1Test, ARefusedLogClearsTheLogSwitchAndIsReportedWhenTickedAndWhenTheLogsAreViewed) {
    struct Case {
        const char* what;  // LOGCH1.wav is that
        int base;
        std::string text;
    };
    const std::vector<Case> cases = {{"FIFO", 500, "Error upon opening the Log-file"},
                                     {"directory", 0, "Ошибка при открытии файла протокола"}};
    sim.device().withState([](sim::ExpanderState& s) { s.rssi.setFixed(2, 20); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        store("Lng", c.base);
        store("Chanel1", 0xC2);  // channel 2, default code, polling
        store("ComName", QString::fromStdString(simName()));
        std::filesystem::remove_all(logPath(logs.path(), 1));
        std::optional<test::FifoTrap> fifo;
        if (c.what == std::string("FIFO"))
            fifo.emplace(logPath(logs.path(), 1));
        else
            std::filesystem::create_directory(logPath(logs.path(), 1));
        auto form = makeForm();
        auto* logSwitch = find<QCheckBox>(*form, "CheckBox22");
        test::clickButton(logSwitch);
        ASSERT_EQ(messages.texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(messages.shown()[0].caption, "");
        // Nothing is logged, and the switch says so: the logs that did open are closed again.
        EXPECT_FALSE(logSwitch->isChecked());
        EXPECT_FALSE(form->logs().isOpen());
        // A sample drawn after the refusal: the trace grows, or it begins again with a new sampling
        // period (then it holds fewer points than the one before, never more than a whole period's).
        const auto drawn = form->chart().rawPoints(1).size();
        std::size_t seen = drawn;
        bool begunAgain = false;
        ASSERT_TRUE(waitUntil([&] {
            const std::size_t now = form->chart().rawPoints(1).size();
            begunAgain = begunAgain || now < seen;
            seen = now;
            return now > drawn || (begunAgain && now > 0);
        }));
        EXPECT_EQ(std::filesystem::file_size(logPath(logs.path(), 2)), 44u);
        // Each tick is refused and reported again.
        test::clickButton(logSwitch);
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{c.text, c.text}));
        EXPECT_FALSE(logSwitch->isChecked());
        // The history view opens the logs too.
        test::clickButton(find<QPushButton>(*form, "Button1"));
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{c.text, c.text, c.text}));
        EXPECT_TRUE(find<QPushButton>(*form, "Button2")->isVisible());
        EXPECT_FALSE(form->chart().legendShown(0));
        if (fifo) {
            EXPECT_FALSE(fifo->blocked());
        }
    }
}

TEST_F(TForm1Test, ClosingWhileTheWorkerWaitsForAMessageBoxDoesNotHang) {
    store("Lng", 500);
    store("Chanel1", 0x80);
    store("ComName", "nonexistent-port");
    // The box stays open (a nested event loop, as a shown box runs) while the window is closed under it.
    class BoxLeftOpen final : public MessageService {
    public:
        MsgAnswer show(const std::string& text, const std::string&, MsgIcon, MsgButtons,
                       std::optional<MsgAnswer>) override {
            texts.push_back(text);
            QEventLoop loop;
            QTimer::singleShot(0, [&] {
                window->close();
                closed = true;
                loop.quit();
            });
            loop.exec();
            return MsgAnswer::Ok;
        }
        QWidget* window = nullptr;
        bool closed = false;
        std::vector<std::string> texts;
    } box;
    messageService = &box;
    auto form = makeForm();
    box.window = form.get();
    // The worker's open fails; its box is shown on this thread and the window closes while it is up.
    ASSERT_TRUE(waitUntil([&] { return box.closed; }));
    EXPECT_EQ(box.texts, std::vector<std::string>{"The port nonexistent-port is busy\nCause: no such device; "
                                                  "the adapter is not plugged in or was unplugged."});
    EXPECT_TRUE(form->worker() == nullptr);
}

TEST_F(TForm1Test, APortPickedInTheBoxIsOpenedAndStored) {
    store("Lng", 500);
    auto form = makeForm();
    auto* box = find<QComboBox>(*form, "ComboBox1");
    test::choose(box, 8);
    EXPECT_EQ(form->controls().portName(), simName());
    EXPECT_EQ(settings->value("ComName").toString().toStdString(), simName());
    test::choose(box, 9);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(form->controls().portName(), "");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"The port ttyUSB99 is busy\nCause: no such device; "
                                                         "the adapter is not plugged in or was unplugged."});
}

}  // namespace
}  // namespace vessari
