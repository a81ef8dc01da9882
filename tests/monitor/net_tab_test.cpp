// The Link quality tab and the history window offscreen: lists and columns from the monitoring tables, the
// live chart, the log step of the timer, levels sending through the simulated CN, OK and the history window,
// and the clearing of the log files.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>

#include <fstream>

#include "core/model/model_defaults.h"
#include "editor/ui/cmulty_query.h"
#include "monitor/rssi_log.h"
#include "monitor/ui/cnet_page.h"
#include "monitor/ui/crssi_history.h"
#include "platform/code_page.h"
#include "platform/program_dir.h"
#include "platform/qt/chart_area.h"
#include "platform/virtual_clock.h"
#include "sim/sim_network.h"
#include "sim/simulated_expander.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

// The system code that the model (split into its two bytes below), the simulated network and the
// monitor's ConnectedSystemCode all share, so the CN counts as this system's.
// LogGetsOneSamplePerSlot switches the monitor to 0x2B34 to show that another system's CN adds no
// samples.
constexpr std::uint16_t kNetSystemCode = 0x1234;
// The settings Flags bit that tests OR in when they need the RSSI log already on before OnOK or a
// history command. OkSwitchesTheLogOn starts without it.
constexpr std::uint32_t kLogOn = 1u << 5;

// Ignores title updates and counts SaveSettingsFile calls, so OkSwitchesTheLogOn can check that
// switching the log on saves the settings exactly once.
class CountingMainWindow final : public MainWindowLink {
public:
    void UpdateTitle() override {}
    void SaveSettingsFile() override { ++saved; }
    int saved = 0;
};

class NetTab : public ::testing::Test {
protected:
    // The model, simulated network and monitor values are filled in before the page is built, so
    // its first listing already shows two expander rows without any tick.
    NetTab() {
        // Copies the simulated port's path into the fixed-size PortPath buffer, bounded by the
        // buffer's size.
        setFieldText(state.settings.PortPath, sizeof state.settings.PortPath, sim.portPath());
        state.newSystem();
        state.programDir = dir.dir();
        SystemModel& m = model();
        // With 0x1234, SystemCode gets 0x12 and SystemCodeLow gets 0x34.
        m.SystemCode = kNetSystemCode >> 8;
        m.SystemCodeLow = kNetSystemCode & 0xFF;
        test::setDynamic(m, false);
        test::addExpander(m, 0, 0);
        test::addExpander(m, 5, 0x100);
        m.ExpanderIdentity[0] = 0x11;
        test::addDevice(m, 5, 3, 2);
        test::addDevice(m, 5, 9, 2);
        // Static routing and the same system code as the model, so the CN answers for this system.
        network = std::make_unique<sim::SimNetwork>(sim.device(), sim::Routing::Static, kNetSystemCode);
        network->addExpander(5, 0x100);
        // CurrentLevel 20 is the value the chart later plots. Noise 9 appears as "Average - 9".
        // DeviceRssi 0x85 for device 3 of expander 5 gives the "0/5" and "  8 dB" columns, the
        // same as the first LevelColumns case.
        withMonitor([](MonitorState& s) {
            s.ConnectedSystemCode = kNetSystemCode;
            s.CurrentLevel = 20;
            s.CurrentNoise = 9;
            s.DeviceRssi[5][3] = 0x85;
        });
        page = std::make_unique<CNetPage>(state, mainWindow, executableDirectory());
        // The lambda reads the fields through this on every call, so a test can change `second`
        // between ticks and steer the log slot.
        page->setMinuteSecondSource([this] { return std::pair<int, int>{minute, second}; });
        page->resize(900, 600);
        page->show();
    }
    // Runs f while holding the monitor's mutex. LevelsSendingMask is the exception: tests assign
    // it directly and read it with load().
    template <class F>
    void withMonitor(F&& f) {
        std::lock_guard lock(state.monitor.mutex);
        f(state.monitor);
    }
    SystemModel& model() { return state.model(); }
    QTableWidget* list(const char* id) { return page->findChild<QTableWidget*>(id); }
    // Returns an empty string both for an empty cell and for one with no item, so comparing with
    // "" cannot tell the two apart.
    QString cell(const char* id, int row, int column) {
        const QTableWidgetItem* item = list(id)->item(row, column);
        return item ? item->text() : QString();
    }
    // Clicks expander 5 and its device at `row`, which takes the keyboard focus.
    void selectDevice(int row) {
        // The page must be the active window for the clicked device list to take focus. Because
        // ASSERT is used inside a void helper, a failure ends only this helper and the calling
        // test goes on.
        QApplication::setActiveWindow(page.get());
        test::clickRow(list("1078"), 1);
        ASSERT_GT(list("1005")->rowCount(), row);
        test::clickRow(list("1005"), row);
        ASSERT_TRUE(list("1005")->hasFocus());
    }
    // Each tick advances the virtual clock by 500 ms before OnTimer, so four ticks span 2000 ms.
    // Tests count ticks because some work happens only on every fourth one.
    void tick(int count = 1) {
        for (int k = 0; k < count; ++k) {
            clock.advance(500);
            page->OnTimer();
        }
    }
    // Reads the two bytes at offset slot * 8192 + 2 of the log and combines them into one count.
    // For example, slot 0 is read from offset 2.
    int samples(int slot) {
        std::ifstream in(dir.dir() / "RSSI_LOG.dat", std::ios::binary);
        in.seekg(slot * 8192 + 2);
        return in.get() | in.get() << 8;
    }

    // Members are built in declaration order, so clock exists before state and sim take it, and
    // are destroyed in reverse order, so page goes before the state it uses.
    test::TempDir dir;
    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    sim::SimulatedExpander sim{clock};
    std::unique_ptr<sim::SimNetwork> network;
    CountingMainWindow mainWindow;
    // Held by pointer so a test can replace the page with one built for another directory.
    std::unique_ptr<CNetPage> page;
    int minute = 0;
    int second = 0;
};

TEST_F(NetTab, ListsShowTheNodesTheirDevicesAndMeasuredColumns) {
    ASSERT_EQ(list("1078")->rowCount(), 2);
    EXPECT_EQ(cell("1078", 0, 0), "CN(TMEK 0)");
    EXPECT_EQ(cell("1078", 1, 0), "TMEK 5");
    EXPECT_EQ(list("1005")->rowCount(), 0);
    // Bit 5 is set before the clicks, so expander 5's row shows "+" in column 1 while the CN's row
    // stays empty.
    state.monitor.LevelsSendingMask = 1u << 5;
    test::clickRow(list("1078"), 0);
    // Clicking the CN lists its child expander 5 by its address, not by a device number.
    ASSERT_EQ(list("1005")->rowCount(), 1);  // the CN's child expander
    EXPECT_EQ(cell("1005", 0, 1), "1.0.0.0.0");
    test::clickRow(list("1078"), 1);
    ASSERT_EQ(list("1005")->rowCount(), 2);
    EXPECT_EQ(cell("1005", 0, 1), "3");
    EXPECT_EQ(cell("1005", 0, 2), "0/5");
    EXPECT_EQ(cell("1005", 0, 3), "  8 dB");
    EXPECT_EQ(cell("1005", 0, 4), "2");
    EXPECT_EQ(cell("1078", 0, 1), "");
    EXPECT_EQ(cell("1078", 1, 1), "+");
    EXPECT_EQ(list("1005")->horizontalHeaderItem(6)->text(), "Link");
    // At 900 pixels the columns give way to fit the list (see NetPageClicks for their own widths).
    EXPECT_LE(list("1005")->horizontalHeader()->length(), list("1005")->viewport()->width());
    EXPECT_FALSE(page->findChild<QWidget*>("1010")->isVisible());  // static routing

    // The fourth tick refreshes the columns; without link the live columns show "?".
    withMonitor([](MonitorState& s) {
        s.DeviceRssi[5][3] = 7;
        s.CurrentLevel = 0xFF;
    });
    // The first three ticks leave the columns alone; only the fourth refreshes them.
    tick(4);
    EXPECT_EQ(cell("1005", 0, 2), "7/0");
    EXPECT_EQ(cell("1005", 0, 6), "?");
    EXPECT_EQ(cell("1078", 1, 1), "?");
    EXPECT_EQ(page->findChild<QLabel*>("1088")->text(),
              "Current - ?\nAverage - ?\nTraffic - ?\nAv. traf. - ?\n\nPower control. - ?\n");
}

TEST_F(NetTab, TheClickedExpanderRowIsTheOneWhoseDevicesAreListed) {
    QTableWidget* expanders = list("1078");
    // The first click on a row of a list without a selection lists its devices.
    test::clickRow(expanders, 1);
    ASSERT_EQ(list("1005")->rowCount(), 2);
    EXPECT_EQ(cell("1005", 0, 1), "3");
    EXPECT_EQ(cell("1005", 0, 2), "0/5");
    EXPECT_EQ(cell("1005", 1, 1), "9");
    // Clicked again, the row keeps them; another row lists its own.
    test::clickRow(expanders, 1);
    EXPECT_EQ(list("1005")->rowCount(), 2);
    test::clickRow(expanders, 0);
    ASSERT_EQ(list("1005")->rowCount(), 1);
    EXPECT_EQ(cell("1005", 0, 1), "1.0.0.0.0");
    // The keyboard moves the selection the same way.
    expanders->setFocus();
    QTest::keyClick(expanders, Qt::Key_Down);
    EXPECT_EQ(list("1005")->rowCount(), 2);

    // A right click on expander 5 offers its own levels sending; Enter on a clicked device opens its history.
    std::vector<std::string> entries;
    // The callback captures the next menu's entries before rightClickRow returns.
    test::onNextMenu([&entries](QMenu* menu) { entries = test::menuEntries(menu); });
    test::rightClickRow(expanders, 1);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.back(), "Sending signal levels from Ostra 5{cmd3093,cmd3092}");
    // The log is switched on and its file created first, so Return on device 9 reaches the history
    // dialog. The script counts that dialog and rejects it.
    state.settings.Flags |= kLogOn;
    CreateRssiLog(dir.dir() / "RSSI_LOG.dat", clock);
    selectDevice(1);
    test::DialogScript script;
    int shown = 0;
    script.then([&shown](QDialog* d) {
        ++shown;
        d->reject();
    });
    QTest::keyClick(list("1005"), Qt::Key_Return);
    EXPECT_EQ(shown, 1);
}

TEST_F(NetTab, ChartKeepsTheLast40LevelsAndTheTextBlockTheirValues) {
    withMonitor([](MonitorState& s) { s.CurrentTraffic = 25; });
    // The time of the first tick. After 41 ticks the chart keeps only the last 40, so its first
    // point is the second tick, at first + 500.
    const std::uint32_t first = clock.tickCount() + 500;
    tick(41);
    const QList<QPointF> series = page->liveChart()->points(0);
    ASSERT_EQ(series.size(), 40);
    EXPECT_EQ(series.at(0).x(), first + 500.0);
    EXPECT_EQ(series.at(39).y(), 20);
    // A traffic value of 25 is 10 percent (see TextBlockAndMeanTraffic). When every sample is 10,
    // the mean stays at 10.
    EXPECT_DOUBLE_EQ(page->meanTraffic(), 10.0);
    EXPECT_EQ(page->findChild<QLabel*>("1088")->text(),
              "Current - 20\nAverage - 9\nTraffic - 10%\nAv. traf. -  10%\n\nPower control: +\n");
}

TEST_F(NetTab, WithoutTheChartModuleThePageAndItsHistoryWorkAndSaySoOnce) {
    // The page is rebuilt on the temporary directory in place of the executable's, so the chart
    // module is not found. The chart stays empty while the text block still fills.
    page = std::make_unique<CNetPage>(state, mainWindow, dir.dir());  // no module there
    page->show();
    tick(2);
    EXPECT_TRUE(page->liveChart()->points(0).isEmpty());
    EXPECT_EQ(page->findChild<QLabel*>("1088")->text().left(12), "Current - 20");

    state.settings.Flags |= kLogOn;
    CreateRssiLog(dir.dir() / "RSSI_LOG.dat", clock);
    selectDevice(0);
    test::DialogScript script;
    bool shown = false;
    script.then([&shown](QDialog* d) {
        shown = true;
        d->reject();
    });
    page->OnOK();
    EXPECT_TRUE(shown);
    // The history dialog opens too, yet only one message appears in total; rfind with position 0
    // checks that the message starts with the prefix.
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0].rfind("Charts cannot be shown: ", 0), 0u) << messages.texts()[0];
}

TEST_F(NetTab, LogGetsOneSamplePerSlotButNoneOnAHiddenFourthTick) {
    state.settings.Flags |= kLogOn;
    // A period of 5 seconds: seconds 4 and 5 fall into different periods, as RssiPeriodIndex gives
    // 0 and 1.
    state.settings.RssiPeriod = 5;
    CreateRssiLog(dir.dir() / "RSSI_LOG.dat", clock);
    second = 4;
    // The first tick, at second 4, still lies in the starting period, so nothing has been written
    // yet.
    tick();  // slot 0 is the one the tab starts with
    EXPECT_EQ(samples(0), 0);
    second = 5;
    tick();
    second = 9;
    tick();
    // The ticks at seconds 5 and 9 begin the next period, which writes one sample to file slot 0
    // and one to device 3's slot.
    EXPECT_EQ(samples(0), 1);
    EXPECT_EQ(samples(64 * 5 + 5 + 3), 1);
    second = 10;
    page->hide();
    // This is the fourth tick, which ends early while the page is hidden. The fifth tick, with the
    // page visible, adds the second sample.
    tick();  // the fourth tick while hidden ends there
    EXPECT_EQ(samples(0), 1);
    tick();
    EXPECT_EQ(samples(0), 2);
    // Another system's CN adds nothing.
    withMonitor([](MonitorState& s) { s.ConnectedSystemCode = 0x2B34; });
    second = 15;
    tick();
    EXPECT_EQ(samples(0), 2);
}

TEST_F(NetTab, QuietExpanderLosesItsLevelsBitOnTheFourthTick) {
    withMonitor([this](MonitorState& s) {
        // Both devices are heard at the start, and 599999 ms then pass: 600000 − 2001 plus four
        // ticks of 500 ms. That is just under the 600000 ms limit used in
        // QuietNodesLoseTheirLevelsSendingBit.
        s.DeviceHeardTime[5][3] = clock.tickCount();
        s.DeviceHeardTime[5][9] = clock.tickCount();
    });
    state.monitor.LevelsSendingMask = (1u << 5) | 1u;
    clock.advance(600000 - 2001);
    tick(4);
    EXPECT_EQ(state.monitor.LevelsSendingMask.load(), (1u << 5) | 1u);
    // Another 2000 ms brings the age to 601999, which clears bit 5. The CN's bit 0 never expires.
    tick(4);
    EXPECT_EQ(state.monitor.LevelsSendingMask.load(), 1u);
}

TEST_F(NetTab, LevelsSendingOffForAllClearsTheExpandersBitsOnly) {
    sim.device().withState([](sim::ExpanderState& s) { s.levelsSending = true; });
    state.monitor.LevelsSendingMask = 0xFFFFFFFFu;
    std::vector<std::string> captions;
    test::DialogScript script;
    script.then([&captions](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
    // 0x0C00 decodes as levels sending off for the whole system, so only the low 16 bits are
    // cleared: 0xFFFFFFFF becomes 0xFFFF0000.
    EXPECT_TRUE(page->OnCommand(0x0C00));
    EXPECT_EQ(captions, std::vector<std::string>{"Mode deactivation is in progress"});
    EXPECT_EQ(state.monitor.LevelsSendingMask.load(), 0xFFFF0000u);
    // Lets the simulated expander process the request before its state is checked.
    sim.settle();
    sim.device().withState([](const sim::ExpanderState& s) { EXPECT_FALSE(s.levelsSending); });
    // 0x0D00 decodes to no action, and OnCommand reports that it did not handle it.
    EXPECT_FALSE(page->OnCommand(0x0D00));
}

TEST_F(NetTab, OkSwitchesTheLogOnAndOpensTheHistoryOfTheSelectedDevice) {
    selectDevice(0);
    messages.answer(MsgAnswer::No);
    // Without the log flag, OnOK asks first. Answering No leaves the flag off and ends with an
    // "Error" message.
    page->OnOK();
    EXPECT_FALSE(SettingsFlags::RssiLog::test(state.settings.Flags));
    EXPECT_EQ(messages.shown().back().caption, "Error");

    messages.answer(MsgAnswer::Yes);
    test::DialogScript script;
    std::string title;
    script.then([&title](QDialog* d) {
        title = d->objectName().toStdString();
        d->reject();
    });
    page->OnOK();
    EXPECT_TRUE(SettingsFlags::RssiLog::test(state.settings.Flags));
    EXPECT_EQ(mainWindow.saved, 1);
    // The new file holds 1280 slots of 8192 bytes, the slot size that samples() uses.
    EXPECT_EQ(std::filesystem::file_size(dir.dir() / "RSSI_LOG.dat"), 10485760u);
    EXPECT_EQ(title, "dialog181");
}

TEST_F(NetTab, HistoryWindowWithoutItsFileClosesWithTheMessage) {
    // The flag is set but no file was created, so OnOK shows only the message and opens no dialog.
    state.settings.Flags |= kLogOn;
    selectDevice(0);
    page->OnOK();
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Log-file RSSI for this system wasn't created or was deleted!"});
}

TEST_F(NetTab, HistoryPlotsTheLogAndItsLabelSwitchesTheScale) {
    state.settings.Flags |= kLogOn;
    CreateRssiLog(dir.dir() / "RSSI_LOG.dat", clock);
    {
        RssiLogHandle f(std::fopen((dir.dir() / "RSSI_LOG.dat").c_str(), "r+b"));
        // Noise 0 and level 12 for device 9 of expander 5. The handle's scope ends before the
        // history window reads the file.
        RssiLogPut(f.get(), RssiNoiseSlot(5), 0);
        RssiLogPut(f.get(), RssiDeviceSlot(5, 9), 0x0C);
    }
    selectDevice(1);
    test::DialogScript script;
    std::vector<double> values;
    script.then([&values](QDialog* d) {
        auto* h = static_cast<CRSSIHistory*>(d);
        values = {h->points(0).at(0).y(), h->points(1).at(0).y()};
        ChartArea* chart = h->chart();
        // A point 20 pixels right of and 12 below the label's corner, inside the label. Moving 100
        // pixels further right puts it outside.
        const QPoint label = h->scaleLabel()->pos() + QPoint(20, 12);
        h->OnChartClick(label);
        values.push_back(h->points(1).at(0).y());  // raw: level 12 + noise 0
        values.push_back(chart->axisMin(Qt::Vertical));
        EXPECT_EQ(h->scaleLabel()->text(), "RSSI");
        h->OnChartClick(QPoint(label.x() + 100, label.y()));  // outside the label
        EXPECT_FALSE(h->dbScale());
        h->OnChartClick(label);
        EXPECT_TRUE(h->dbScale());
        EXPECT_EQ(chart->axisTitle(Qt::Vertical), "Noise,dBm,    S/N,dB");
        values.push_back(chart->axisMin(Qt::Vertical));
        d->reject();
    });
    // 0x1400 decodes as ShowHistory. The expected values are the dB view's first points, −140 and
    // 18; then the raw view's 12 and its axis minimum 0; then −130 for the dB axis after the
    // second click on the label.
    page->OnCommand(0x1400);
    EXPECT_EQ(values, (std::vector<double>{-140, 18, 12, 0, -130}));
}

TEST_F(NetTab, HistoryWhoseFileWentAwayClosesOnTheTimer) {
    state.settings.Flags |= kLogOn;
    CreateRssiLog(dir.dir() / "RSSI_LOG.dat", clock);
    selectDevice(0);
    test::DialogScript script;
    bool closed = false;
    script.then([this, &closed](QDialog* d) {
        // The file is deleted while the dialog is open, and the dialog's own timer finds it
        // missing, closes and shows the message.
        std::filesystem::remove(dir.dir() / "RSSI_LOG.dat");
        static_cast<CRSSIHistory*>(d)->OnTimer();
        closed = !d->isVisible();
    });
    page->OnOK();
    EXPECT_TRUE(closed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Log-file RSSI hasn't been created!"});
}

TEST_F(NetTab, ClearingTheHistories) {
    for (const char* name :
         {"RSSI_LOG.dat", "RSSI_LOG_12.dat", "RSSI_LOG_2B.dat", "RSSI_LOG_3C.dat", "other.dat"})
        std::ofstream(dir.dir() / name) << "x";
    // One system: its own file after the question.
    state.settings.Flags |= kLogOn | (1u << 13);
    messages.answer(MsgAnswer::Yes);
    // 0x1500 clears only the open system's history, after a question whose default answer is No.
    page->OnCommand(0x1500);
    EXPECT_EQ(messages.shown().back().text,
              "are you sure you want to clear the history file for open system?");
    EXPECT_EQ(messages.shown().back().defaultAnswer, MsgAnswer::No);
    EXPECT_FALSE(std::filesystem::exists(dir.dir() / "RSSI_LOG_12.dat"));

    // All systems: Yes for the first, then No with "Don't ask any more" for the rest.
    test::DialogScript script;
    std::vector<QString> questions;
    script
        .then([&questions](QDialog* d) {
            questions.push_back(d->findChild<QLabel*>("1107")->text());
            test::clickButton(static_cast<QAbstractButton*>(d->findChild<QWidget*>("1010")));
        })
        .then([&questions](QDialog* d) {
            questions.push_back(d->findChild<QLabel*>("1107")->text());
            test::clickButton(static_cast<QAbstractButton*>(d->findChild<QWidget*>("1013")));
            test::clickButton(static_cast<QAbstractButton*>(d->findChild<QWidget*>("1011")));
        });
    // 0x1600 asks about each matching file. The first answer removes RSSI_LOG.dat; the second,
    // with "Don't ask any more", keeps RSSI_LOG_2B.dat and every later file unasked. other.dat
    // does not match and is never offered.
    page->OnCommand(0x1600);
    EXPECT_EQ(questions,
              (std::vector<QString>{"Are you sure you want to remove the hystory file 'RSSI_LOG.dat'?",
                                    "Are you sure you want to remove the hystory file 'RSSI_LOG_2B.dat'?"}));
    EXPECT_FALSE(std::filesystem::exists(dir.dir() / "RSSI_LOG.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir.dir() / "RSSI_LOG_2B.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir.dir() / "RSSI_LOG_3C.dat"));  // the last answer, not asked
    EXPECT_TRUE(std::filesystem::exists(dir.dir() / "other.dat"));
}

}  // namespace
}  // namespace vessari
