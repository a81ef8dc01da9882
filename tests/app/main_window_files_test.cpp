// The main window's file commands, settings sheet, command line and companions, through real widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "app/cmain_dlg.h"
#include "core/files/settings_file.h"
#include "core/files/sts_archive.h"
#include "core/link/expander_session.h"
#include "platform/program_dir.h"
#include "platform/virtual_clock.h"
#include "sim/sim_options.h"
#include "sim/simulated_expander.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/find_child.h"
#include "tests/support/fifo_trap.h"
#include "tests/support/file_contents.h"
#include "tests/support/hang_guard.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

// Desktop that records each program start and document open instead of performing them.
// startProgram reports startResult. openDocument gives ENOENT for a path that does not exist and
// openError for one that does.
class RecordingDesktop final : public Desktop {
public:
    bool startProgram(const std::string& path, const std::vector<std::string>& arguments) override {
        started.push_back({path, arguments});
        return startResult;
    }
    int openDocument(const std::string& path) override {
        opened.push_back(path);
        if (!std::filesystem::exists(path)) return ENOENT;
        return openError;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    std::vector<std::string> opened;
    bool startResult = true;
    int openError = 0;  // what opening an existing document gives
};

// Runs `action` on the next modal dialog that opens, after the event loop has shown it.
void onNextDialog(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && qobject_cast<QDialog*>(w) && w->objectName() != "dialog102") {
                action(w);
                return;
            }
        }
        ADD_FAILURE() << "no dialog opened";
    });
}

class MainWindowFiles : public ::testing::Test {
protected:
    // Writes a settings file into the program directory before the window starts.
    void writeSettings(const std::function<void(ProgramSettings&)>& change) {
        ProgramSettings s{};
        ResetProgramSettings(s);
        change(s);
        test::ScriptedMessages quiet;
        SettingsFile file(s, quiet);
        file.setDirectory(programDir.dir());
        file.Save();
    }
    // start() may run again inside one test. Each run builds a fresh state and window over the
    // same program directory, so a settings file written by an earlier run is read back.
    void start(std::vector<std::string> arguments = {}) {
        // The window is released first because it works on the state that the next line replaces.
        window.reset();  // a window goes before the state it works on
        state = std::make_unique<AppState>(clock, messages);
        CMainDlg::StartOptions options;
        options.programDir = programDir.dir();
        // The executable directory is besideProgram when a test sets it, and otherwise the empty
        // temporary exeDir.
        options.executableDir = besideProgram.empty() ? exeDir.path() : besideProgram;
        options.arguments = std::move(arguments);
        options.exitProcess = [this](int code) { exits.push_back(code); };
        options.seed = 3;
        options.desktop = &desktop;
        // The port list is always the two fixed devices followed by any announced simulators.
        // announcedPorts is read each time the list is asked for, not when start() runs.
        options.enumeratePorts = [this](std::vector<SerialPortInfo>& list) {
            list = {{"/dev/ttyS0", "", "Serial Port (ttyS0)", false, "Serial Port"},
                    {"/dev/ttyUSB0", "", "USB Serial Port (ttyUSB0)", true, "USB Serial Port"}};
            list.insert(list.end(), announcedPorts.begin(), announcedPorts.end());
        };
        options.portListProblem = [this] { return portListProblem; };
        // Without a chooser callback the window uses its own file dialog, which
        // CtrlSInsideTheSaveDialogStacksNoSecondOne drives as a QFileDialog.
        if (!realFileDialog) {
            // The chooser records whether it was asked to save and answers chosenFile.
            options.chooseFile = [this](bool save) {
                chooserCalls.push_back(save);
                return chosenFile;
            };
        }
        window = std::make_unique<CMainDlg>(*state, options);
    }
    // The file is written through a separate AppState with its own clock, message sink and
    // settings directory, so the fixture's state, messages and program directory stay untouched.
    // Seeding the random generator with 9 makes the new system the same on every run.
    std::string savedSystem(const char* name, std::uint8_t systemCode) {
        // A system file written by a window of its own, as a user would have left it.
        VirtualClock otherClock;
        test::ScriptedMessages quiet;
        AppState other(otherClock, quiet);
        other.random.Init(9);
        other.newSystem();
        other.model().SystemCode = systemCode;
        test::TempDir otherDir;
        SettingsFile settings(other.settings, quiet);
        settings.setDirectory(otherDir.dir());
        SystemFiles files(other, settings);
        const std::string path = (dataDir.path() / name).string();
        // savePath's 0 is taken as success; the file lands in dataDir under the given name.
        EXPECT_EQ(files.savePath(path), 0);
        return path;
    }
    QAction* command(int id) { return window->findChild<QAction*>(QString("cmd%1").arg(id)); }
    // The simulator as the README starts it, its port shown in the port list as a running one announces it.
    void startSimulator(sim::SimulatedExpander& expander, const std::vector<std::string>& arguments) {
        std::string why;
        const auto options = sim::parseSimOptions(arguments, &why);
        ASSERT_TRUE(options.has_value()) << why;
        expander.device().withState([&](sim::ExpanderState& s) { sim::applySimOptions(*options, s); });
        const std::string pty = std::filesystem::path(expander.portPath()).filename().string();
        simulatorPort = "Vessari simulated expander (pts/" + pty + ")";
        announcedPorts.push_back(
            {expander.portPath(), "", simulatorPort, false, "Vessari simulated expander"});
    }
    // "Settings", "Settings", "COM-port": the simulator's port, then OK.
    void chooseSimulatorPort() {
        bool sawSheet = false;
        onNextDialog([&](QWidget* sheet) {
            sawSheet = true;
            test::chooseText(sheet->findChild<QComboBox*>("1014"), QString::fromStdString(simulatorPort));
            test::clickButton(sheet->findChild<QPushButton*>("IDOK"));
        });
        window->OnSettings();
        ASSERT_TRUE(sawSheet);
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    test::TempDir programDir;
    test::TempDir exeDir;
    test::TempDir dataDir;
    RecordingDesktop desktop;
    std::unique_ptr<AppState> state;
    std::unique_ptr<CMainDlg> window;
    std::vector<int> exits;
    std::vector<bool> chooserCalls;
    std::string chosenFile;
    bool realFileDialog = false;
    std::string portListProblem;                 // why the serial devices are not listed
    std::filesystem::path besideProgram;         // the executable's directory when set, else an empty one
    std::vector<SerialPortInfo> announcedPorts;  // simulators the port list shows after the devices
    std::string simulatorPort;                   // the simulator's entry in the port list
};

TEST_F(MainWindowFiles, FirstStartCreatesTheSettingsFile) {
    start();
    // The settings file is named talvoro.ini and sits in the program directory; its size and first
    // byte are checked as stored.
    const auto bytes = test::readFileBytes(programDir.path() / "talvoro.ini");
    ASSERT_EQ(bytes.size(), 1376u);
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(state->settings.Flags, 0xBAD8u);
}

TEST_F(MainWindowFiles, OneArgumentOpensThatFileTwoOpenNothing) {
    const auto path = savedSystem("site.sts", 0x3C);
    start({path});
    EXPECT_EQ(state->model().SystemCode, 0x3C);
    EXPECT_EQ(window->windowTitle().toStdString(), "Talvoro, Ver. 5.10 - site.sts");
    EXPECT_EQ(state->systemFile, path);

    // The flag that the test below marks "known, but not opened at start" is cleared. Otherwise
    // the second start would reopen the file the first start remembered, and it could not show
    // that two arguments open nothing.
    writeSettings([](ProgramSettings& s) { s.Flags &= ~(1u << 7); });
    // With two arguments neither is opened, so the window starts on a new, unsaved system.
    start({path, "second"});
    EXPECT_NE(state->model().SystemCode, 0x3C);
    EXPECT_EQ(window->windowTitle().toStdString(), "Talvoro, Ver. 5.10 - New...*");
}

TEST_F(MainWindowFiles, LastSystemOpensAtStartWhenTheSettingsAskForIt) {
    const auto path = savedSystem("last.sts", 0x51);
    // LastSystemPath is a fixed array, so the path must fit with room for its terminator before
    // strcpy.
    ASSERT_LT(path.size(), sizeof(ProgramSettings::LastSystemPath));
    writeSettings([&](ProgramSettings& s) { std::strcpy(s.LastSystemPath, path.c_str()); });
    start();
    EXPECT_EQ(state->model().SystemCode, 0x51);
    // The menu names the file in full up to 100 characters, a longer path by its part up to the first
    // separator and its name; which one depends on where the tests' temporary folder lies.
    const std::string shown = path.size() <= 100 ? path : "/.../last.sts";
    EXPECT_EQ(command(32785)->text().toStdString(), shown);
    EXPECT_TRUE(command(32785)->isEnabled());
    // The file name is wrapped in doubled single quotes, and the shortcut follows a tab.
    EXPECT_EQ(command(32789)->text().toStdString(), "Save system ''last.sts''\tCtrl+S");
    EXPECT_FALSE(command(32789)->isEnabled());  // saved
}

TEST_F(MainWindowFiles, CtrlSOnANewModelNeverTouchesTheLastFile) {
    const auto path = savedSystem("last.sts", 0x51);
    const auto before = test::readFileBytes(path);
    writeSettings([&](ProgramSettings& s) {
        std::strcpy(s.LastSystemPath, path.c_str());
        s.Flags &= ~(1u << 7);  // known, but not opened at start
    });
    start();
    state->untouchedNew = false;  // the user edited the new model
    window->show();
    QApplication::setActiveWindow(window.get());
    // A key goes to the focused widget when there is one, and otherwise to the window, as a real
    // key press would.
    auto target = [&] { return QApplication::focusWidget() ? QApplication::focusWidget() : window.get(); };
    QTest::keyClick(target(), Qt::Key_S, Qt::ControlModifier);
    // The chooser was asked for a save target. chosenFile is still empty at this point, and the
    // remembered file's bytes are unchanged.
    EXPECT_EQ(chooserCalls, std::vector<bool>{true});  // asked where to save instead
    EXPECT_EQ(test::readFileBytes(path), before);

    chosenFile = (dataDir.path() / "new.sts").string();
    // With a target chosen, the same key saves there and the title now names the new file, while
    // the last file keeps its bytes.
    QTest::keyClick(target(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(state->systemFile, chosenFile);
    EXPECT_EQ(test::readFileBytes(path), before);
    EXPECT_EQ(window->windowTitle().toStdString(), "Talvoro, Ver. 5.10 - new.sts");
}

TEST_F(MainWindowFiles, CtrlSInsideTheSaveDialogStacksNoSecondOne) {
    realFileDialog = true;
    start();
    state->untouchedNew = false;
    window->show();
    QApplication::setActiveWindow(window.get());
    const std::string target = (dataDir.path() / "typed").string();
    // The counter is shared with the watch timer's lambda, which lives as long as the file dialog
    // that owns the timer, so the count stays valid whichever of them ends first.
    auto otherDialogs = std::make_shared<int>(0);
    bool sawDialog = false;
    onNextDialog([&, otherDialogs](QWidget* dialog) {
        sawDialog = true;
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        // Should a second dialog open over this one, it is counted and closed.
        auto* watch = new QTimer(files);
        QObject::connect(watch, &QTimer::timeout, [files, otherDialogs] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* other = qobject_cast<QFileDialog*>(w);
                if (other && other != files && other->isVisible()) {
                    ++*otherDialogs;
                    other->reject();
                }
            }
        });
        watch->start(10);
        QWidget* focus = QApplication::focusWidget();
        // Two Ctrl+S presses inside the open save dialog must not open a second dialog over it.
        QTest::keyClick(focus ? focus : dialog, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(focus ? focus : dialog, Qt::Key_S, Qt::ControlModifier);
        // Processing events gives any dialog those keys started a chance to appear before the name
        // is typed.
        QApplication::processEvents();
        // "fileNameEdit" is the name field of Qt's widget-based file dialog.
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QString::fromStdString(target));
        QTest::keyClick(name, Qt::Key_Return);
        if (files->isVisible()) {
            ADD_FAILURE() << "the dialog did not take the typed name";
            files->reject();
        }
    });
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(*otherDialogs, 0);
    // The typed name had no extension, so the save added ".sts" to it.
    EXPECT_EQ(state->systemFile, target + ".sts");
    EXPECT_TRUE(std::filesystem::is_regular_file(target + ".sts"));
}

TEST_F(MainWindowFiles, FifosAreRefusedAtStartAndFromTheCommands) {
    // The remembered last system is a FIFO. Neither this start nor the later one may block on it,
    // and blocked() reports whether anything did.
    test::FifoTrap fifo(dataDir.path() / "pipe.sts");
    writeSettings([&](ProgramSettings& s) { std::strcpy(s.LastSystemPath, fifo.path().c_str()); });
    start();
    EXPECT_FALSE(fifo.blocked());
    // The start shows no message, and the recent-file command reads "No" instead of the FIFO's
    // path.
    EXPECT_EQ(command(32785)->text().toStdString(), "No");
    EXPECT_TRUE(messages.texts().empty());

    const std::string refused = "Can't open file: ''" + fifo.path().string() + "''\nError number: 22";
    chosenFile = fifo.path().string();
    // Opening the FIFO through command 32777 with the chooser answering its path is refused with
    // the error message.
    command(32777)->trigger();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{refused});

    messages.clear();
    // The FIFO named on the command line gives the same message, and the window goes on with a new
    // system.
    start({fifo.path().string()});
    EXPECT_FALSE(fifo.blocked());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{refused});
    EXPECT_EQ(state->titleBuffer, "New...");
}

TEST_F(MainWindowFiles, AFileNamedOnTheCommandLineIsRememberedByItsAbsolutePath) {
    const auto path = savedSystem("here.sts", 0x3D);
    const auto previous = std::filesystem::current_path();
    // The working directory is changed so that the bare name "here.sts" resolves, and it is
    // restored right after start so later tests are not affected.
    std::filesystem::current_path(dataDir.path());
    start({"here.sts"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(state->model().SystemCode, 0x3D);
    // The relative name is stored as the absolute path of the file savedSystem wrote.
    EXPECT_STREQ(state->settings.LastSystemPath, path.c_str());
    EXPECT_EQ(state->systemFile, path);
}

TEST_F(MainWindowFiles, YesAtTheCloseQuestionSavesToTheModelsOwnFile) {
    const auto path = savedSystem("own.sts", 0x22);
    start({path});
    state->model().SystemCode = 0x23;
    setSaved(state->model(), false);
    messages.answer(MsgAnswer::Yes);
    // Yes at the close question saves, and CloseSequence returns true after exitProcess was called
    // once with 0.
    EXPECT_TRUE(window->CloseSequence());
    EXPECT_EQ(exits, std::vector<int>{0});
    const auto loaded = StsArchive::Load(test::readFileBytes(path), "");
    ASSERT_EQ(loaded.payload.size(), sizeof(SystemModel));
    // Byte 77 of the loaded payload is where these tests read the saved system code, so the edit
    // to 0x23 reached the file the model came from.
    EXPECT_EQ(loaded.payload[77], 0x23);
}

TEST_F(MainWindowFiles, CloseStoresPlacementAndTabInTheSettingsFile) {
    writeSettings([](ProgramSettings& s) {
        // Left, top, right and bottom edges: 840 minus 40 gives a width of 800, and 630 minus 30 a
        // height of 600, matching the expected geometry.
        s.WindowLeft = 40, s.WindowTop = 30, s.WindowRight = 840, s.WindowBottom = 630;
        s.ActiveTab = 2;
    });
    start();
    EXPECT_EQ(window->geometry(), QRect(40, 30, 800, 600));
    EXPECT_EQ(window->findChild<QTabWidget*>("1000")->currentIndex(), 2);
    // The start tab's page is built, and the Events page, whose monitoring runs whatever tab is shown.
    EXPECT_NE(window->builtPage(2), nullptr);
    EXPECT_NE(window->builtPage(0), nullptr);
    EXPECT_EQ(window->builtPage(1), nullptr);
    // Closing writes the settings file again.
    window->CloseSequence();
    ProgramSettings s{};
    const auto bytes = test::readFileBytes(programDir.path() / "talvoro.ini");
    // The file is the raw settings struct, so its size must equal sizeof s before the bytes are
    // copied into it.
    ASSERT_EQ(bytes.size(), sizeof s);
    std::memcpy(&s, bytes.data(), sizeof s);
    EXPECT_EQ(s.ActiveTab, 2);
    EXPECT_EQ(s.WindowLeft, 40);
    EXPECT_EQ(s.WindowRight - s.WindowLeft, 800);
}

TEST_F(MainWindowFiles, SmallStoredRectangleAndBadTabAreIgnored) {
    writeSettings([](ProgramSettings& s) {
        // The stored rectangle is only 89 pixels high and tab 9 is an index the tab widget does
        // not have. Both are ignored: the window is placed elsewhere and tab 0 is shown.
        s.WindowLeft = 10, s.WindowTop = 10, s.WindowRight = 300, s.WindowBottom = 99;
        s.ActiveTab = 9;
    });
    start();
    EXPECT_NE(window->geometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(window->findChild<QTabWidget*>("1000")->currentIndex(), 0);
}

TEST_F(MainWindowFiles, SettingsSheetValidatesAndStoresThroughItsControls) {
    start();
    bool sawSheet = false;
    onNextDialog([&](QWidget* sheet) {
        sawSheet = true;
        EXPECT_EQ(sheet->windowTitle().toStdString(), "Program settings");
        auto* port = sheet->findChild<QComboBox*>("1014");
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->count(), 2);
        // Entry 1 in the list is /dev/ttyUSB0, the second fixed port.
        EXPECT_EQ(port->currentIndex(), 0);  // the default "COM1" is the first serial port
        test::choose(port, 1);
        test::tick(sheet->findChild<QCheckBox*>("1019"), false);
        test::tick(sheet->findChild<QCheckBox*>("1017"), true);
        auto* period = sheet->findChild<QLineEdit*>("1001");
        EXPECT_EQ(period->text().toStdString(), "5");
        // A period of 700 is outside 1 to 600, so OK shows the range message and keeps the sheet
        // open. The second OK, with 30, closes it.
        period->setText("700");
        test::clickButton(sheet->findChild<QPushButton*>("IDOK"));
        EXPECT_TRUE(sheet->isVisible());
        period->setText("30");
        test::clickButton(sheet->findChild<QPushButton*>("IDOK"));
    });
    // The bit is set before the sheet opens so the test can see that OK clears it.
    state->settings.Flags |= 1u << 16;
    window->OnSettings();
    ASSERT_TRUE(sawSheet);
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Please enter an integer between 1 and 600."});
    const auto& s = state->settings;
    EXPECT_EQ(s.RssiPeriod, 30);
    EXPECT_STREQ(s.PortPath, "/dev/ttyUSB0");
    EXPECT_STREQ(s.PortName, "ttyUSB0");
    EXPECT_EQ(s.PortIndex, 1);
    EXPECT_EQ(s.Flags & (1u << 15), 0u);
    EXPECT_EQ(s.Flags & (1u << 16), 0u);  // the routing question comes back
    EXPECT_NE(s.Flags & (1u << 10), 0u);
    const auto bytes = test::readFileBytes(programDir.path() / "talvoro.ini");
    ASSERT_EQ(bytes.size(), 1376u);
    // Because the file is the raw struct, the stored period and port name sit at fixed byte
    // offsets in it.
    EXPECT_EQ(bytes[0x420], 30);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 0x538)), "ttyUSB0");
}

TEST_F(MainWindowFiles, TheSettingsSheetSaysWhyNoSerialDeviceIsListed) {
    // Each pass starts a fresh window. With no problem the label stays hidden and shown stays
    // empty. With a problem, the label gives the reason followed by a note that only the
    // simulators' ports are listed.
    for (const std::string problem : {"", "/opt/talvoro/libvessari_ports.so is missing"}) {
        SCOPED_TRACE(problem);
        portListProblem = problem;
        start();
        QString shown;
        onNextDialog([&shown](QWidget* sheet) {
            auto* note = sheet->findChild<QLabel*>("portListProblem");
            ASSERT_NE(note, nullptr);
            if (note->isVisible()) shown = note->text();
            test::clickButton(sheet->findChild<QPushButton*>("IDCANCEL"));
        });
        window->OnSettings();
        EXPECT_EQ(shown.toStdString(),
                  problem.empty()
                      ? ""
                      : "The serial devices cannot be listed:\n/opt/talvoro/libvessari_ports.so is "
                        "missing\nOnly the simulators' ports are shown.");
    }
}

TEST_F(MainWindowFiles, SettingsSheetCancelChangesNothing) {
    start();
    const ProgramSettings before = state->settings;
    onNextDialog([](QWidget* sheet) {
        test::choose(sheet->findChild<QComboBox*>("1014"), 0);
        test::tick(sheet->findChild<QCheckBox*>("1016"), false);
        test::clickButton(sheet->findChild<QPushButton*>("IDCANCEL"));
    });
    window->OnSettings();
    // Cancel leaves the whole settings struct unchanged, byte for byte, even though a port and a
    // check box were changed in the sheet.
    EXPECT_EQ(std::memcmp(&before, &state->settings, sizeof before), 0);
}

TEST_F(MainWindowFiles, SettingsSheetOkMarksTheLinkClosedAndTheNextOpenTakesThePortAgain) {
    start();
    sim::SimulatedExpander expander(clock);
    std::strcpy(state->settings.PortPath, expander.portPath().c_str());
    // The port is opened before the sheet so that OK has an open link to close.
    ASSERT_EQ(state->comPort.Open(), kOpenOk);
    onNextDialog([](QWidget* sheet) { test::clickButton(sheet->findChild<QPushButton*>("IDOK")); });
    window->OnSettings();
    EXPECT_STREQ(state->settings.PortPath, expander.portPath().c_str());  // no port chosen: unchanged
    EXPECT_FALSE(state->comPort.IsOpen());
    // The old handle is dropped first, so the exclusive open of the same port succeeds.
    EXPECT_EQ(state->comPort.Open(), kOpenOk);
    // The second open takes the same port, and a poll gets an answer through it.
    EXPECT_TRUE(PollExpander(state->comPort));
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(MainWindowFiles, CompanionsStartFromTheProgramDirectoryWithAnArgumentList) {
    start();
    // Without the companion file in the program directory, the command shows an information box
    // named "Error" and starts nothing.
    command(32786)->trigger();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "The file ''Wavrek'' is not found in the program root directory!");
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Information);
    EXPECT_TRUE(desktop.started.empty());

    for (const char* name : {"Wavrek", "Mirrant", "CalvineRLib"})
        std::ofstream(programDir.path() / name) << "#";
    // With PortName empty the companion's argument is taken from PortPath, so "/dev/pts/4" gives
    // "-pts/4".
    std::strcpy(state->settings.PortName, "");
    std::strcpy(state->settings.PortPath, "/dev/pts/4");
    command(32786)->trigger();
    command(32794)->trigger();
    // The third start is made to fail so its error box can be checked; all three starts are still
    // recorded.
    desktop.startResult = false;
    command(32804)->trigger();
    ASSERT_EQ(desktop.started.size(), 3u);
    EXPECT_EQ(desktop.started[0].first, (programDir.path() / "Wavrek").string());
    EXPECT_EQ(desktop.started[0].second, std::vector<std::string>{"-pts/4"});
    // The second companion gets no arguments.
    EXPECT_TRUE(desktop.started[1].second.empty());
    EXPECT_EQ(messages.shown().back().text, "Impossible to start file ''CalvineRLib'' !");
    EXPECT_EQ(messages.shown().back().icon, MsgIcon::Error);
}

TEST_F(MainWindowFiles, WavrekStopsTheMonitoringExchangeFirst) {
    sim::SimulatedExpander sim(clock);
    start();
    std::ofstream(programDir.path() / "Wavrek") << "#";
    std::strcpy(state->settings.PortPath, sim.portPath().c_str());
    auto* exchange = window->findChild<QPushButton*>("1013");
    ASSERT_NE(exchange, nullptr);
    window->show();
    test::showPageOf(exchange);
    test::clickButton(exchange);
    // The exchange's worker opens the port asynchronously, so the test waits for it before
    // starting the companion.
    ASSERT_TRUE(test::waitUntil([&] { return state->comPort.IsOpen(); }, "the worker opening the port"));
    // Starting Wavrek first unchecks the exchange and closes the port, then starts the program.
    command(32786)->trigger();
    EXPECT_FALSE(exchange->isChecked());
    EXPECT_FALSE(state->comPort.IsOpen());
    ASSERT_EQ(desktop.started.size(), 1u);
    // Anything the worker posted before it stopped is delivered here, and none of it may reopen
    // the port or re-check the button.
    QCoreApplication::processEvents();  // what the worker posted before meanwhile
    EXPECT_FALSE(exchange->isChecked());
    EXPECT_FALSE(state->comPort.IsOpen());
}

TEST_F(MainWindowFiles, DocumentsOpenOrNameTheMissingFile) {
    start();
    // Both commands fail with a message: no PDF guide in the program directory, and no log file
    // there.
    command(32792)->trigger();
    command(32788)->trigger();
    // Once the CHM file exists in the executable directory, command 32791 opens it without any
    // message.
    std::ofstream(exeDir.path() / "TalvoroHelp.chm") << "help";
    command(32791)->trigger();
    const std::string log = (programDir.path() / "ProtocolFilt.txt").string();
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{
                  "The program directory doesn't contain the file 'TalvoroHelp.pdf'.",
                  "Log-file '" + log + "' hasn't been created, or is inaccessible for reading.",
              }));
    EXPECT_EQ(desktop.opened.back(), (exeDir.path() / "TalvoroHelp.chm").string());
}

// A guide that is there but that no program takes, or that cannot be read: the box says what failed and
// where the document is, with the error number.
TEST_F(MainWindowFiles, HelpThatDoesNotOpenSaysWhyInWords) {
    // The real executable directory is used here, where the build places the guide.
    besideProgram = executableDirectory();
    start();
    const std::string guide = (besideProgram / "TalvoroHelp.pdf").string();
    // Each error gets its own sentence with the errno value printed after it: EIO gives "Error: 5"
    // and EACCES gives "Error: 13".
    desktop.openError = EIO;
    command(32792)->trigger();
    desktop.openError = EACCES;
    command(32792)->trigger();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{
                                    "No program could be started to open the document '" + guide +
                                        "'. Install a viewer for it, or open the file yourself.\nError: 5",
                                    "The document '" + guide + "' cannot be read.\nError: 13",
                                }));
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Information);
}

TEST_F(MainWindowFiles, HelpOpensTheGuideTheBuildPutsBesideTheProgram) {
    besideProgram = executableDirectory();
    start();
    command(32792)->trigger();
    const auto guide = besideProgram / "TalvoroHelp.pdf";
    EXPECT_EQ(desktop.opened, std::vector<std::string>{guide.string()});
    EXPECT_TRUE(messages.texts().empty());
    const auto bytes = test::readFileBytes(guide);
    // The guide must be a real PDF of some size, checked by its "%PDF-" header.
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
}

// Watching events as the README has a newcomer try it: the demonstration system the build puts beside the
// programs, opened from the command line, and the simulator as --demo sets it up, chosen in the settings
// sheet; the exchange reads "Norm." at once, and the System service tab shows the fire detectors' values.
TEST_F(MainWindowFiles, TheDemonstrationSystemMeetsTheDemonstrationSimulatorAtOnce) {
    sim::SimulatedExpander expander(clock);
    // startSimulator's ASSERT only returns from that helper, so ASSERT_NO_FATAL_FAILURE stops this
    // test too.
    ASSERT_NO_FATAL_FAILURE(startSimulator(expander, {"--demo"}));

    // The demonstration system is read from beside the built program, not from a temporary file.
    const auto demo = executableDirectory() / "DemoSystem.sts";
    start({demo.string()});
    EXPECT_EQ(window->windowTitle().toStdString(), "Talvoro, Ver. 5.10 - DemoSystem.sts");
    window->show();
    ASSERT_NO_FATAL_FAILURE(chooseSimulatorPort());
    EXPECT_STREQ(state->settings.PortPath, expander.portPath().c_str());

    auto* exchange = window->findChild<QPushButton*>("1013");
    ASSERT_NE(exchange, nullptr);
    test::clickButton(exchange);
    auto* status = window->findChild<QLabel*>("1120");
    ASSERT_NE(status, nullptr);
    // The status line is updated by the monitoring worker, so the test waits until it begins with
    // "Norm." and prints it on failure.
    ASSERT_TRUE(
        test::waitUntil([&] { return status->text().startsWith("Norm."); }, "Norm. on the status line"))
        << status->text().toStdString();
    EXPECT_EQ(status->text().toStdString(), "Norm.  Connected to Ostra 0, device: ''TMEK'', ver.8 ");
    EXPECT_TRUE(messages.texts().empty());
    // The second click stops the exchange.
    test::clickButton(exchange);
    window.reset();  // its monitoring worker ends before the simulator goes
}

// Registering an offered device as the README has a newcomer try it: the simulator started on the
// demonstration system's file with a TUMX on offer, the demonstration system opened from the command line, a
// TUMX added to its central node from the tree's menu and programmed from its row's menu. The expander
// belongs to the open system, so it takes the programming, and the device's radio id lands in its slot.
TEST_F(MainWindowFiles, AnOfferedDeviceIsProgrammedIntoTheDemonstrationSystem) {
    const auto demo = executableDirectory() / "DemoSystem.sts";
    sim::SimulatedExpander expander(clock);
    // "3:0:12345678" offers a device whose id the test later finds in ROM as the bytes 12 34 56
    // 78.
    ASSERT_NO_FATAL_FAILURE(
        startSimulator(expander, {"--system-file", demo.string(), "--offer-device", "3:0:12345678"}));
    start({demo.string()});
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_NO_FATAL_FAILURE(chooseSimulatorPort());

    test::clickTab(window->findChild<QTabWidget*>("1000"), 1);
    auto* tree = window->findChild<QTreeWidget*>("1002");
    auto* list = window->findChild<QTableWidget*>("1005");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(list, nullptr);
    // The central node is the first child of the tree's top item.
    QTreeWidgetItem* cn = tree->topLevelItem(0)->child(0);
    ASSERT_NE(cn, nullptr);
    EXPECT_EQ(cn->text(0).toStdString(), "CN TMEK 0 -");
    {
        test::DialogScript script;
        script
            .then([](QDialog* d) {
                EXPECT_EQ(d->windowTitle().toStdString(), "Add a child device");
                const auto found = d->findChildren<QListWidget*>();
                QListWidgetItem* tumx = nullptr;
                for (QListWidget* kinds : found) {
                    const auto items = kinds->findItems("TUMX (Input module)", Qt::MatchExactly);
                    if (!items.isEmpty()) tumx = items.front();
                }
                ASSERT_NE(tumx, nullptr);
                test::clickItem(tumx->listWidget(), tumx);
                test::clickOk(d);
            })
            .then([](QDialog* d) {
                EXPECT_EQ(d->windowTitle().toStdString(),
                          "Properties of the detector TUMX (address 0) Ostra 0");
                test::clickOk(d);
            });
        test::onNextMenu([](QMenu* menu) { test::choose(menu, 16); });  // "Add a child device"
        // The menu action is queued before the right click so that it picks entry 16 from the menu
        // the click opens, and the script then handles the two dialogs that follow.
        test::rightClickAt(tree, tree->visualItemRect(cn).center());
    }
    // The list shows the central node's devices, the new one last.
    const int row = list->rowCount() - 1;
    // Five rows are listed, and the added TUMX is the last one.
    ASSERT_EQ(row, 4);
    EXPECT_EQ(list->item(row, 0)->text().toStdString(), "TUMX");
    EXPECT_EQ(list->item(row, 1)->text().toStdString(), "0:5");
    {
        test::DialogScript script;
        std::string progress;
        script.then([&progress](QDialog* d) { progress = d->windowTitle().toStdString(); });
        test::onNextMenu(
            [](QMenu* menu) { test::choose(menu, 20); });  // "Programming", "Program child device"
        test::rightClickRow(list, row);
        EXPECT_EQ(progress, "Programming progress of the detector 5 Ostra 0 ");
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Programming has successfully completed!"});
    expander.device().withState([](sim::ExpanderState& s) {
        std::vector<std::uint8_t> id;
        // The four ROM bytes from 0x602C on hold the offered id in the order it was given.
        for (int k = 0; k < 4; ++k) id.push_back(s.memory.rom(0x602C + k));
        EXPECT_EQ(id, (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 0x78}));
    });
    // The window, and with it its worker, goes before the simulated expander.
    window.reset();
}

// File > "New system" after editing a system from a file: saved under a new name, a static system from the
// routing dialog, its channel from the system sheet.
TEST_F(MainWindowFiles, NewSystemThroughItsDialogsAndSheet) {
    const auto path = savedSystem("site.sts", 0x31);
    start({path});
    window->show();
    state->model().SystemCode = 0x32;
    setSaved(state->model(), false);
    // Yes at the save question, together with a chosen file, lets the edited system be saved under
    // a new name before the new system is made.
    chosenFile = (dataDir.path() / "copy.sts").string();
    messages.answer(MsgAnswer::Yes);

    test::DialogScript script;
    script
        .then([](QDialog* d) {
            // The routing dialog opens with "1007" checked by the settings' default. Choosing
            // "1008", clicking "1013" and OK makes the new system static and stores the choice in
            // the settings flags checked below.
            EXPECT_EQ(d->objectName(), "dialog246");
            EXPECT_TRUE(test::child<QRadioButton>(d, "1007")->isChecked());  // the settings' default
            test::clickButton(test::child<QRadioButton>(d, "1008"));
            test::clickButton(test::child<QCheckBox>(d, "1013"));
            test::clickButton(test::child<QPushButton>(d, "IDOK"));
        })
        .then([](QDialog* d) {
            EXPECT_EQ(d->windowTitle().toStdString(), "System properties");
            QWidget* page = d->findChild<QWidget*>("dialog146");
            ASSERT_NE(page, nullptr);
            test::clickButton(test::child<QRadioButton>(page, "1059"));
            // Entry 6 of the combo on the sheet's "dialog146" page sets the channel code that is
            // read as 14 below.
            test::choose(test::child<QComboBox>(page, "1014"), 6);
            test::clickButton(test::child<QPushButton>(d, "IDOK"));
        });
    command(32790)->trigger();

    EXPECT_EQ(chooserCalls, std::vector<bool>{true});  // "Save as", although the system has its file
    const auto loaded = StsArchive::Load(test::readFileBytes(chosenFile), "");
    ASSERT_EQ(loaded.payload.size(), sizeof(SystemModel));
    EXPECT_EQ(loaded.payload[77], 0x32);
    EXPECT_FALSE(isDynamicRouting(state->model()));
    EXPECT_EQ(SystemFlagsBits::ChannelCode::get(state->model().SystemFlags), 14u);
    // The routing choice was stored: the question is not asked again, and static becomes the
    // default.
    EXPECT_TRUE(SettingsFlags::NoRoutingQuestion::test(state->settings.Flags));
    EXPECT_FALSE(SettingsFlags::DefaultDynamicRouting::test(state->settings.Flags));
    EXPECT_FALSE(SettingsFlags::LastSystemKnown::test(state->settings.Flags));
    EXPECT_EQ(window->windowTitle().toStdString(), "Talvoro, Ver. 5.10 - New...*");
    // The CN of the new system is marked by the changed channel.
    EXPECT_TRUE(ExpanderStateBits::Changed::test(state->model().Expanders[0].ExpanderState));
}

// Ctrl+S inside the system property sheet saves the system; Cancel then leaves it saved: no star in the
// title, and New system asks nothing before it starts.
TEST_F(MainWindowFiles, CancelOfTheSystemSheetLeavesASaveMadeInsideItSaved) {
    const auto path = savedSystem("site.sts", 0x31);
    start({path});
    window->show();
    QApplication::setActiveWindow(window.get());
    QTabBar* tabs = window->findChild<QTabWidget*>("1000")->tabBar();
    // A real mouse click shows tab 1, where the system tree lives.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    auto* tree = window->findChild<QTreeWidget*>("1002");
    ASSERT_NE(tree, nullptr);
    state->model().SystemCode = 0x32;  // an edit not saved yet
    setSaved(state->model(), false);
    state->untouchedNew = false;
    // UpdateTitle is called so that the star for the unsaved edit shows before the sheet opens.
    window->UpdateTitle();
    ASSERT_EQ(window->windowTitle().toStdString(), "Talvoro, Ver. 5.10 - site.sts*");
    // The CN's state is kept to show that cancelling the sheet leaves no changed mark on it.
    const auto cnState = state->model().Expanders[0].ExpanderState;

    test::DialogScript script;
    script.then([this](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "System properties");
        // The sheet is made the active window so that Ctrl+S reaches it rather than the main
        // window.
        QApplication::setActiveWindow(d);
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : d;
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(isSaved(state->model()));
        test::clickButton(test::child<QPushButton>(d, "IDCANCEL"));
    });
    // Entry 12 of the top item's context menu opens the system property sheet. The left click
    // selects the item, and the signal is emitted with the same point to open the menu.
    test::onNextMenu([](QMenu* menu) { test::choose(menu, 12); });
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    emit tree->customContextMenuRequested(tree->visualItemRect(tree->topLevelItem(0)).center());

    // Exactly one dialog, the sheet, was shown.
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(isSaved(state->model()));
    EXPECT_EQ(state->model().Expanders[0].ExpanderState, cnState);  // no mark either
    EXPECT_EQ(window->windowTitle().toStdString(), "Talvoro, Ver. 5.10 - site.sts");
    // The file now holds the edited system code 0x32.
    EXPECT_EQ(StsArchive::Load(test::readFileBytes(path), "").payload.at(77), 0x32);

    test::DialogScript routing;
    routing.then([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "dialog246");
        test::clickButton(test::child<QPushButton>(d, "IDCANCEL"));
    });
    // New system opens the routing dialog at once, without a save question, because the model is
    // saved. The dialog is cancelled.
    command(32790)->trigger();
    EXPECT_TRUE(messages.texts().empty());
}

}  // namespace
}  // namespace vessari
