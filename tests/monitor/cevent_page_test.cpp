// The Events tab with its worker running against a simulated expander through a pty, and the event filter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>
#include <memory>
#include <sstream>

#include "core/app_state.h"
#include "monitor/event_filter_rules.h"
#include "monitor/ui/cevent_filter.h"
#include "monitor/ui/cevent_page.h"
#include "platform/code_page.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/editor/dialog_script.h"
#include "tests/monitor/worker_hold.h"
#include "tests/support/hang_guard.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/type_text.h"

namespace vessari {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Title updates are ignored. Each settings save is counted, so a test can tell whether the page
// asked for one.
class RecordingMainWindow final : public MainWindowLink {
public:
    void UpdateTitle() override {}
    void SaveSettingsFile() override { ++saves; }
    int saves = 0;
};

// Keeps every path the page asks to play, in order, instead of playing sound.
class RecordingSound final : public SoundPlayer {
public:
    void play(const std::string& path) override { played.push_back(path); }
    std::vector<std::string> played;
};

// Returns the file's lines. A file that does not exist yields an empty vector, because the stream
// fails and the loop never runs.
std::vector<std::string> lines(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class EventsTab : public ::testing::Test {
protected:
    // The settings point the port at the simulator's pty and switch on the protocol log and
    // sounds. The model's system code bytes 0x12 and 0x34 match the simulator's 0x1234. The local
    // time gives events the stamp "02 Jan 14:10:07". RAM 0x0050 holds the value the worker's
    // session stores as LastReadIndex, here 37. The page is built last, after all of this.
    EventsTab() {
        state.programDir = dir.dir();
        ResetProgramSettings(state.settings);
        setFieldText(state.settings.PortPath, sizeof state.settings.PortPath, sim.portPath());
        SettingsFlags::ProtocolLog::assign(state.settings.Flags, 1);
        SettingsFlags::PlaySounds::assign(state.settings.Flags, 1);
        state.newSystem();
        state.model().SystemCode = 0x12;
        state.model().SystemCodeLow = 0x34;
        clock.setLocalTime({2026, 1, 2, 14, 10, 7});
        device().withState([](sim::ExpanderState& s) {
            s.setSystemCode(0x1234);
            s.memory.setRam(0x0050, 37);
        });
        page = std::make_unique<CEventPage>(state, mainWindow, nullptr, &sound);
        page->resize(900, 500);
        page->show();
        list = page->findChild<QTreeWidget*>("1005");
    }
    // The hold must be released before the page is destroyed. Otherwise a test that left the
    // worker held would block on the page's end.
    ~EventsTab() override {
        hold.release();  // the page's end waits for the worker
        page.reset();
    }

    sim::ExpanderSim& device() { return sim.device(); }
    QPushButton* control(const char* id) { return page->findChild<QPushButton*>(id); }
    std::vector<std::string> row(int i) {
        std::vector<std::string> out;
        for (int c = 0; c < 6; ++c) out.push_back(list->topLevelItem(i)->text(c).toStdString());
        return out;
    }
    std::filesystem::path logPath() const { return dir.path() / "ProtocolFilt.txt"; }
    // LastReadIndex is read under the monitor's mutex, because it changes while the worker runs.
    std::int32_t lastRead() {
        std::lock_guard lock(state.monitor.mutex);
        return state.monitor.LastReadIndex;
    }

    test::TempDir dir;
    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    sim::SimulatedExpander sim{clock};
    RecordingMainWindow mainWindow;
    RecordingSound sound;
    test::WorkerHold hold{clock};
    std::unique_ptr<CEventPage> page;
    QTreeWidget* list = nullptr;
};

// The switch (1013) starts the worker and disables Select all (1011). A new event written to ROM,
// with the RAM index raised to 38, makes the worker add two rows, log two lines and play one
// sound.
TEST_F(EventsTab, NewEventIsListedLoggedAndSoundedThenTheWholeLogAddsRowsButNoFileLine) {
    EXPECT_FALSE(control("1011")->isEnabled() && control("1013")->isChecked());
    test::clickButton(control("1013"));
    EXPECT_FALSE(control("1011")->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return lastRead() == 37; }, "the worker's first session"));
    device().withState([](sim::ExpanderState& s) {
        s.memory.writeRom(0x6928, Bytes{0x10, 0x85, 0x05, 0x01, 0x00, 0x0B, 0x8A, 0x07});
        s.memory.setRam(0x0050, 38);
    });
    ASSERT_TRUE(test::waitUntil([&] { return list->topLevelItemCount() == 2; }, "the new event's two rows"));
    EXPECT_EQ(row(0),
              (std::vector<std::string>{"02 Jan 14:10:07", "Security alarm", "0", "1", "5", "Tamrel-R"}));
    EXPECT_EQ(row(1)[3], "3");
    ASSERT_TRUE(test::waitUntil([&] { return !sound.played.empty(); }, "the alarm sound"));
    EXPECT_EQ(sound.played, std::vector<std::string>{(dir.path() / "alarm.wav").string()});
    auto file = lines(logPath());
    ASSERT_EQ(file.size(), 2u);
    // Each log line ends in a 22-character braced hex field. The two lines carry different fields.
    EXPECT_NE(file[0].substr(file[0].size() - 22), file[1].substr(file[1].size() - 22));
    EXPECT_EQ(file[0].substr(file[0].size() - 22), "{122510850101000b8a07}");
    // The first 24 characters are "Code:12 ", the 15-character time stamp and a tab: 8 + 15 + 1.
    EXPECT_EQ(file[0].substr(0, 24), "Code:12 02 Jan 14:10:07\t");

    test::clickButton(control("1013"));
    ASSERT_TRUE(test::waitUntil([&] { return !state.comPort.IsOpen(); }, "the worker closing the port"));
    EXPECT_TRUE(control("1011")->isEnabled());
    // Holding the worker keeps it off the link while Select all reads the whole log in the
    // foreground.
    ASSERT_TRUE(hold.hold());
    test::clickButton(control("1011"));
    // The two rows already listed plus the two read again give 4. The file still has 2 lines,
    // because the whole-log reading writes no file line.
    EXPECT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(lines(logPath()).size(), 2u);
    EXPECT_EQ(state.statusText(), "All log-files reading is completed.");
    EXPECT_EQ(lastRead(), 38);
    EXPECT_FALSE(state.linkBusy.isBusy());
    EXPECT_FALSE(state.comPort.IsOpen());
    EXPECT_TRUE(control("1011")->isEnabled());
    EXPECT_TRUE(control("1013")->isEnabled());
    EXPECT_EQ(sound.played.size(), 1u);  // the whole-log reading plays nothing
    EXPECT_TRUE(messages.texts().empty());
    // With the exchange off the worker keeps its own text once the link is free again.
    hold.release();
    EXPECT_TRUE(test::waitUntil([&] { return state.statusText() == " Log-file is not being read "; },
                                "the worker's next step"));
}

// Destroying the page while the worker runs must end the simulator's session exactly once and
// leave the port closed. `sim.settle()` lets the simulator finish handling what it received first.
TEST_F(EventsTab, ClosingTheTabStopsTheWorkerEndsTheSessionAndClosesThePort) {
    test::clickButton(control("1013"));
    ASSERT_TRUE(test::waitUntil([&] { return lastRead() == 37; }, "the worker's first session"));
    page.reset();
    sim.settle();
    EXPECT_EQ(device().withState([](sim::ExpanderState& s) { return s.sessionsEnded; }), 1);
    EXPECT_FALSE(state.comPort.IsOpen());
}

// With an empty log, Select all adds no rows, keeps index 37 and ends one session. The ROM is then
// filled with 256 eight-byte records, 0x6800 to 0x6FFF, so the second reading is long enough to
// cancel.
TEST_F(EventsTab, SelectAllOnAnEmptyLogCompletesAndCancelStillEndsTheSession) {
    ASSERT_TRUE(hold.hold());
    test::clickButton(control("1011"));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(state.statusText(), "All log-files reading is completed.");
    EXPECT_EQ(lastRead(), 37);
    EXPECT_EQ(device().withState([](sim::ExpanderState& s) { return s.sessionsEnded; }), 1);

    device().withState([](sim::ExpanderState& s) {
        for (int i = 0; i < 256; ++i)
            s.memory.writeRom(0x6800 + 8 * i, Bytes{0x00, 0x01, 0x00, 0, 0, 0, 0, 0});
    });
    // The zero-delay timer fires on the first event-loop pass after the click starts. It presses
    // button "2" on dialog242 only if that dialog is visible at that moment.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "dialog242" && w->isVisible()) test::clickButton(w->findChild<QPushButton*>("2"));
        }
    });
    test::clickButton(control("1011"));
    EXPECT_LT(list->topLevelItemCount(), 256);
    EXPECT_EQ(state.statusText(), "All log-files reading is completed.");
    // The second session count shows that the cancelled reading still ended its session.
    EXPECT_EQ(device().withState([](sim::ExpanderState& s) { return s.sessionsEnded; }), 2);
    EXPECT_TRUE(messages.texts().empty());
}

// A silent device produces one message. Afterwards the link is free, the port is closed and both
// buttons are enabled again.
TEST_F(EventsTab, SelectAllWithoutAnExpanderSaysSoAndFreesTheLink) {
    device().injectFault(sim::Fault::Silence);
    test::clickButton(control("1011"));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No response from expander!"});
    EXPECT_FALSE(state.linkBusy.isBusy());
    EXPECT_FALSE(state.comPort.IsOpen());
    EXPECT_TRUE(control("1011")->isEnabled());
    EXPECT_TRUE(control("1013")->isEnabled());
}

// The port path names a file that does not exist. Select all is disabled as soon as the switch is
// pressed, and is re-enabled only after the worker's open fails.
TEST_F(EventsTab, APortThatDoesNotOpenLeavesTheSwitchOffAndSelectAllEnabled) {
    const std::string missing = (dir.path() / "no-such-port").string();
    setFieldText(state.settings.PortPath, sizeof state.settings.PortPath, missing);
    test::clickButton(control("1013"));
    EXPECT_FALSE(control("1011")->isEnabled());
    // The worker's open fails with its own message; the switch then reads off.
    ASSERT_TRUE(test::waitUntil([&] { return !messages.texts().empty(); }, "the worker's open message"));
    ASSERT_TRUE(test::waitUntil([&] { return control("1011")->isEnabled(); }, "Select all enabled again"));
    EXPECT_FALSE(control("1013")->isChecked());
    EXPECT_TRUE(control("1013")->isEnabled());
    EXPECT_FALSE(state.comPort.IsOpen());
}

// Logging is off, so the 5002 lines write no file. The list keeps 5001 rows, so the oldest line is
// dropped.
TEST_F(EventsTab, TheListKeeps5001RowsAndTheFilterDropsLines) {
    SettingsFlags::ProtocolLog::assign(state.settings.Flags, 0);
    for (int i = 0; i < 5002; ++i)
        page->AddEventLine({{0x10, 0x80, static_cast<std::uint8_t>(i % 16), 0, 0, 0, 0, 0}, 0, 0});
    EXPECT_EQ(list->topLevelItemCount(), 5001);
    EXPECT_EQ(row(0)[3], "1");  // the first line (partition 0) went
    page->OnClear();
    EXPECT_EQ(list->topLevelItemCount(), 0);

    // With mask 0x0003 and the filter box 1020 clicked, two of the three lines are listed. The
    // second of them is partition 16.
    state.settings.PartitionMask = 0x0003;
    test::clickButton(page->findChild<QCheckBox*>("1020"));
    for (std::uint8_t partition : {1, 2, 16})
        page->AddEventLine({{0x10, 0x80, partition, 0, 0, 0, 0, 0}, 0, 0});
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(row(1)[3], "16");
}

TEST_F(EventsTab, TheListHeaderShowsItsTitlesAsTallAsAnyHeader) {
    QHeaderView* header = list->header();
    const QStringList titles = {"Time", "Event", "Ostra number", "Partition", "Detector/User", "Type"};
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(list->headerItem()->text(c), titles[c]);
    // Measured in the list's own font, the header keeps the height a default header gives the same texts.
    QTreeWidget plain;
    plain.setHeaderLabels(titles);
    // Both heights are measured from size hints, so the comparison does not depend on the list
    // being laid out.
    EXPECT_EQ(header->sizeHint().height(), plain.header()->sizeHint().height());
    EXPECT_TRUE(header->stretchLastSection());
    EXPECT_FALSE(header->highlightSections());
}

TEST_F(EventsTab, ALogThatCannotBeOpenedSwitchesLoggingOff) {
    // A folder at the log's path makes opening the file fail. The event is still listed and
    // logging is switched off in the settings.
    std::filesystem::create_directory(logPath());  // a folder where the file should be
    page->AddEventLine({{0x10, 0x80, 1, 0, 0, 0, 0, 0}, 0, 0});
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0],
              "Can't open or create file: ''" + logPath().string() +
                  "''!\nError number: 21.\nLogging into file is disactivated in program settings!");
    EXPECT_FALSE(SettingsFlags::ProtocolLog::test(state.settings.Flags));
    EXPECT_EQ(list->topLevelItemCount(), 1);
}

class EventFilterDialog : public ::testing::Test {
protected:
    EventFilterDialog() { ResetProgramSettings(settings); }

    // Opens the dialog, lets `act` set its controls, then presses Accept and (when the dialog stays
    // open) Cancel.
    int run(std::function<void(QDialog*)> act) {
        test::DialogScript script;
        script.then([act](QDialog* d) {
            act(d);
            test::clickButton(d->findChild<QPushButton*>("1010"));
            if (d->isVisible()) test::clickButton(d->findChild<QPushButton*>("1011"));
        });
        CEventFilter filter(settings, messages);
        return filter.exec();
    }
    // The radio is clicked first because its edit stays disabled until then.
    static void typeRange(QDialog* d, const char* radio, const char* edit, const char* text) {
        test::clickButton(d->findChild<QRadioButton*>(radio));
        test::typeText(d->findChild<QLineEdit*>(edit), QString::fromUtf8(text));
    }

    ProgramSettings settings{};
    test::ScriptedMessages messages;
};

TEST_F(EventFilterDialog, RangesBecomeMasks) {
    EXPECT_EQ(run([](QDialog* d) {
                  EXPECT_TRUE(d->findChild<QRadioButton*>("1007")->isChecked());
                  EXPECT_FALSE(d->findChild<QLineEdit*>("1001")->isEnabled());
                  typeRange(d, "1008", "1001", "1,3,5-12");
                  typeRange(d, "1012", "1002", "40-63");
                  typeRange(d, "1015", "1003", "5-3");
                  test::clickButton(d->findChild<QCheckBox*>("1024"));
              }),
              QDialog::Accepted);
    // "1,3,5-12" sets bits 1 and 3 (0x2 + 0x8) and bits 5 to 12 (0x1FE0), giving 0x1FEA. "40-63"
    // sets the top 24 bits of the address mask. The reversed "5-3" gives an empty partition mask
    // and no message.
    EXPECT_EQ(settings.ExpanderMask, 0x1FEA);
    EXPECT_EQ(settings.PartitionMask, 0);
    EXPECT_EQ(addressMask(settings), 0xFFFFFF0000000000ull);
    // After the click on box 1024, only bit 6 of the group mask is clear.
    EXPECT_EQ(settings.EventGroupMask, 0xFFBF);
    EXPECT_EQ(std::string(settings.ExpanderRangeText), "1,3,5-12");
    EXPECT_TRUE(messages.texts().empty());
}

// Each rejected input leaves the settings byte for byte as they were. That includes "1,3", which
// was typed before the bad partition text.
TEST_F(EventFilterDialog, AnErrorKeepsTheDialogOpenAndCancelLeavesTheFilterAsItWas) {
    const ProgramSettings before = settings;
    EXPECT_EQ(run([](QDialog* d) {
                  typeRange(d, "1008", "1001", "1,3");
                  typeRange(d, "1015", "1003", "2a");
              }),
              QDialog::Rejected);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Symbol 'a' is not allowed when specifying partitions range. "
                                       "\nIt is allowed to use numbers, as well as '','' and ''-'' "});
    EXPECT_EQ(messages.shown()[0].caption, "Talvoro");
    EXPECT_EQ(std::memcmp(&before, &settings, sizeof settings), 0);

    messages.clear();
    // The expander number 16 is outside 0..15 and is refused with the caption "Input error".
    EXPECT_EQ(run([](QDialog* d) { typeRange(d, "1008", "1001", "16"); }), QDialog::Rejected);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Expanders numbers must be within the range 0..15"});
    EXPECT_EQ(messages.shown()[0].caption, "Input error");
    messages.clear();
    // A trailing comma makes the address range unacceptable.
    EXPECT_EQ(run([](QDialog* d) { typeRange(d, "1012", "1002", "3,"); }), QDialog::Rejected);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Unacceptable log of child devices addresses range"});
    EXPECT_EQ(std::memcmp(&before, &settings, sizeof settings), 0);
}

// Ж takes two bytes in UTF-8. The message must show the whole character, not one of its bytes.
TEST_F(EventFilterDialog, TheRefusedSymbolIsNamedWholeAlsoWhenItIsNotLatin) {
    const ProgramSettings before = settings;
    EXPECT_EQ(run([](QDialog* d) { typeRange(d, "1015", "1003", "1,Ж"); }), QDialog::Rejected);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Symbol 'Ж' is not allowed when specifying partitions range. "
                                       "\nIt is allowed to use numbers, as well as '','' and ''-'' "});
    EXPECT_EQ(std::memcmp(&before, &settings, sizeof settings), 0);
}

// The Adjust button (1010) opens the filter dialog. Accepting it saves the settings file once.
TEST_F(EventsTab, AdjustRunsTheFilterAndSavesTheSettings) {
    test::DialogScript script;
    script.then([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "dialog168");
        EXPECT_EQ(d->windowTitle(), "Log-file filter");
        test::clickButton(d->findChild<QPushButton*>("1010"));
    });
    test::clickButton(control("1010"));
    EXPECT_EQ(mainWindow.saves, 1);
}

}  // namespace
}  // namespace vessari
