// Wavrek's window on the offscreen platform: start-up settings, language, command line, the code in the
// keyring, the live chart and the channel logs, against the simulated expander through a pty.
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <fstream>

#include "tests/utilities/analyzer/form_fixture.h"
#include "utilities/analyzer/channel_logs.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kLogin1234{0xDA, 0x04, 0x07, 0x12, 0x34, 0xA5, 0x5A, 0x00};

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
        QTest::mouseClick(dialog->findChild<QRadioButton*>("RadioGroup1Item1"), Qt::LeftButton);
        EXPECT_EQ(check->text().toStdString(), "Do not show this message again");
        QTest::mouseClick(dialog->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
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
    auto form = makeForm({"-" + simName()});
    EXPECT_EQ(find<QComboBox>(*form, "ComboBox1")->currentText().toStdString(),
              "Vessari simulated expander (" + simName() + ")");
    EXPECT_EQ(settings->value("ComName").toString().toStdString(), simName());
}

TEST_F(TForm1Test, ATypedCodeAcceptedComesBackFromTheKeyringAndIsInNoFile) {
    sim.device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x1234); });
    store("Lng", 500);
    store("Chanel1", 0x81);
    store("ComName", QString::fromStdString(simName()));
    {
        auto form = makeForm();
        QTest::keyClicks(find<QLineEdit>(*form, "MaskEdit1"), "1234");
        ASSERT_TRUE(waitUntil([&] { return secrets.read("Code").has_value(); }));
        EXPECT_TRUE(sent(kLogin1234));
    }
    EXPECT_EQ(fileText(settings->fileName().toStdString()).find("1234"), std::string::npos);
    EXPECT_FALSE(settings->contains("Code"));
    sim.device().clearRequests();
    auto form = makeForm();
    EXPECT_EQ(find<QLineEdit>(*form, "MaskEdit1")->text().toStdString(), "1234");
    ASSERT_TRUE(waitUntil([&] { return !wire().empty(); }));
    EXPECT_EQ(wire().front(), kLogin1234);
}

TEST_F(TForm1Test, AnOlderPlainCodeIsReadAndMovedToTheKeyringByTheNextAcceptedLogin) {
    sim.device().withState([](sim::ExpanderState& s) { s.accessCode = makeAccessCode(0x1234); });
    store("Lng", 500);
    store("Code", 0x3412);
    store("Chanel1", 0x81);
    store("ComName", QString::fromStdString(simName()));
    auto form = makeForm();
    EXPECT_EQ(find<QLineEdit>(*form, "MaskEdit1")->text().toStdString(), "1234");
    ASSERT_TRUE(waitUntil([&] { return secrets.read("Code").has_value(); }));
    EXPECT_FALSE(settings->contains("Code"));
}

TEST_F(TForm1Test, WrongCodeShowsOneBoxAndEmptiesTheCodeBox) {
    store("Lng", 500);
    store("Chanel1", 0x81);
    store("ComName", QString::fromStdString(simName()));
    auto form = makeForm();
    QTest::keyClicks(find<QLineEdit>(*form, "MaskEdit1"), "1111");
    auto* label = find<QLabel>(*form, "Label5");
    ASSERT_TRUE(waitUntil([&] { return label->text() == "Enter password" && !messages.texts().empty(); }));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Wrong password"});
    EXPECT_EQ(messages.shown()[0].caption, "");
    EXPECT_TRUE(find<QLineEdit>(*form, "MaskEdit1")->text().isEmpty());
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

    find<QRadioButton>(*form, "RadioButton2")->click();
    EXPECT_EQ(chart.series(0)->at(0).y(), 20);
    EXPECT_EQ(chart.leftAxis()->titleText().toStdString(), "Received signal level, RSSI");

    find<QCheckBox>(*form, "CheckBox21")->click();
    EXPECT_EQ(settings->value("Chanel1").toInt(), 0x41);
    const Bytes restore{0xDA, 0x03, 0x03, 0x60, 0x04, 0x33, 0x8D};
    ASSERT_TRUE(waitUntil([&] { return !wire().empty() && wire().back() == restore; }));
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
    find<QCheckBox>(*form, "CheckBox22")->click();
    const auto log = logPath(logs.path(), 1);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::file_size(log) > 100; }));
    find<QCheckBox>(*form, "CheckBox22")->click();
    const std::string bytes = fileText(log);
    const auto n = static_cast<std::uint32_t>(bytes.size() - 44);
    const auto header = logHeader(n);
    EXPECT_EQ(bytes.substr(0, 44), std::string(header.begin(), header.end()));
    EXPECT_EQ(bytes.find_first_not_of('\x47', 44), std::string::npos);  // 200 is logged as 71
    EXPECT_EQ(std::filesystem::file_size(logPath(logs.path(), 2)), 44u);
}

TEST_F(TForm1Test, ClosingWhileTheWorkerWaitsForAMessageBoxDoesNotHang) {
    store("Lng", 500);
    store("Chanel1", 0x80);
    store("ComName", "nonexistent-port");
    // The box stays open (a nested event loop, as a shown box runs) while the window is closed under it.
    class BoxLeftOpen final : public MessageService {
    public:
        MsgAnswer show(const std::string& text, const std::string&, MsgIcon, MsgButtons, std::optional<MsgAnswer>) override {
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
    EXPECT_EQ(box.texts, std::vector<std::string>{"The port nonexistent-port is busy\nNo such device: the "
                                                  "adapter is not plugged in or was unplugged."});
    EXPECT_TRUE(form->worker() == nullptr);
}

TEST_F(TForm1Test, APortPickedInTheBoxIsOpenedAndStored) {
    store("Lng", 500);
    auto form = makeForm();
    auto* box = find<QComboBox>(*form, "ComboBox1");
    box->setCurrentIndex(8);
    emit box->activated(8);
    EXPECT_EQ(form->controls().portName(), simName());
    EXPECT_EQ(settings->value("ComName").toString().toStdString(), simName());
    box->setCurrentIndex(9);
    emit box->activated(9);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(form->controls().portName(), "");
    EXPECT_EQ(
        messages.texts(),
        std::vector<std::string>{
            "The port ttyUSB99 is busy\nNo such device: the adapter is not plugged in or was unplugged."});
}

}  // namespace
}  // namespace vessari
