// The File menu's keypad export and import, run through the main window against a simulated keypad.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>
#include <memory>

#include "app/cmain_dlg.h"
#include "core/programming/keypad_image.h"
#include "platform/virtual_clock.h"
#include "sim/keypad_sim.h"
#include "sim/simulated_expander.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

// Fixture that runs the main window over an AppState built on a virtual clock and scripted
// messages. It points the settings' port at a simulated expander line that has a keypad attached,
// with the keypad's window open, so the File menu's keypad commands have a device to talk to.
class KeypadCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The state is made before the window because the window is built on a reference to it.
        state = std::make_unique<AppState>(clock, messages);
        CMainDlg::StartOptions options;
        options.programDir = programDir.dir();
        // Exiting is replaced by a no-op, so a window that asks to end the process leaves the test
        // run going.
        options.exitProcess = [](int) {};
        options.seed = 1;
        window = std::make_unique<CMainDlg>(*state, options);
        // PortPath is a fixed-size character field, so the simulated line's port path must fit in
        // it with its terminator.
        std::strcpy(state->settings.PortPath, line.portPath().c_str());
        // The link is marked closed, so the command under test starts from a closed port.
        state->comPort.MarkClosed();
        line.device().attachKeypad(keypad);
        keypad->openWindow();
    }

    // Finds a command by its object name, "cmd" followed by the id, so command(32803) looks up
    // "cmd32803". The result is null if no action has that name, and every caller here
    // dereferences it directly.
    QAction* command(int id) { return window->findChild<QAction*>(QString("cmd%1").arg(id)); }
    // What a person sees on opening the File menu.
    void openFileMenu() {
        // The first action of the menu bar named "menu131" carries the File menu. Emitting
        // aboutToShow runs whatever the window connected to it, which is where the commands'
        // enabled state is refreshed, just as a real opening of the menu would.
        QMenu* file = window->findChild<QMenuBar*>("menu131")->actions().first()->menu();
        emit file->aboutToShow();
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    test::TempDir programDir;
    sim::SimulatedExpander line{clock};
    std::shared_ptr<sim::KeypadSim> keypad = std::make_shared<sim::KeypadSim>();
    // Members are destroyed in reverse order, so the window goes first, then the state, and only
    // then the keypad, line, messages and clock both of them use.
    std::unique_ptr<AppState> state;
    std::unique_ptr<CMainDlg> window;
};

TEST_F(KeypadCommands, ExportNeedsTheCnAndWritesTheKeypad) {
    openFileMenu();
    EXPECT_FALSE(command(32803)->isEnabled());  // a new system has no CN yet
    // Marking expander 0 present is the only change between the two menu openings, and it turns
    // the export command on. The menu is opened again so that the enabling is recomputed.
    ExpanderHeaderBits::Present::assign(state->model().Expanders[0].ExpanderHeader, 1);
    openFileMenu();
    ASSERT_TRUE(command(32803)->isEnabled());

    test::DialogScript script;
    // The script's step checks the progress dialog the export opens, by its object name and title.
    script.then([](QDialog* d) {
        EXPECT_EQ(d->objectName().toStdString(), "dialog162");
        EXPECT_EQ(d->windowTitle().toStdString(), "System export to KM-R");
    });
    // The trigger runs the whole export before it returns, which is why the success message and
    // the keypad's memory can be checked right after it.
    command(32803)->trigger();
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"System export to the keypad has successfully been completed!"});
    // The keypad's window was closed exactly once, and its memory at these two addresses holds the
    // model's two system code bytes.
    keypad->withState([&](const sim::KeypadState& s) {
        EXPECT_EQ(s.closings, 1);
        EXPECT_EQ(s.memory[0x8170], state->model().SystemCode);
        EXPECT_EQ(s.memory[0x8171], state->model().SystemCodeLow);
    });
}

TEST_F(KeypadCommands, ImportAsksToSaveThenReadsIntoANewSystem) {
    // The keypad carries a static system 0x6B21 with expander 3.
    auto carried = test::emptyModel();
    carried->SystemCode = 0x6B;
    carried->SystemCodeLow = 0x21;
    test::addExpander(*carried, 0, 0);
    test::addExpander(*carried, 3, 0x00C);
    carried->ExpanderIdentity[0] = 0x18;
    carried->ExpanderIdentity[3] = 0x18;
    // An empty KeypadReadout is passed, and the image built from the carried model becomes the
    // memory the simulated keypad serves.
    keypad->withState([&](sim::KeypadState& s) { s.memory = BuildKeypadImage(*carried, KeypadReadout{}); });
    // An edited system that was never saved, from a file the settings remember.
    state->untouchedNew = false;
    setSaved(state->model(), false);
    SettingsFlags::LastSystemKnown::assign(state->settings.Flags, 1);
    std::strcpy(state->settings.LastSystemPath, "/data/site.sts");
    // No at the save question goes on with the import without saving the edited system.
    messages.answer(MsgAnswer::No);
    window->show();
    // Tab 1 is shown so that the tree exists and its top item can be read while the import dialog
    // is up.
    test::clickTab(window->findChild<QTabWidget*>("1000"), 1);
    auto* tree = window->findChild<QTreeWidget*>("1002");
    ASSERT_NE(tree, nullptr);

    test::DialogScript script;
    script.then([tree](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "System import from KM-R");
        // The new system is shown while the keypad is read.
        EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "System (with dynamic routing)");
    });
    // The command is asserted enabled here; the keypad test above this one found the export
    // disabled for a new system without a CN.
    ASSERT_TRUE(command(32802)->isEnabled());
    command(32802)->trigger();

    // The save question is the only message, so the import shows no message box of its own once it
    // succeeds.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Save current settings changes?"});
    const SystemModel& m = state->model();
    EXPECT_EQ(m.SystemCode, 0x6B);
    EXPECT_EQ(m.SystemCodeLow, 0x21);
    // The carried system was built without dynamic routing, while the new system shown during the
    // read had it; the import replaces that routing.
    EXPECT_FALSE(isDynamicRouting(m));
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "System");  // the tab shows what was imported
    EXPECT_TRUE(isExpanderPresent(m, 3));
    EXPECT_EQ(ExpanderHeaderBits::Address::get(m.Expanders[3].ExpanderHeader), 0x00Cu);
    // The remembered last file and its path are both cleared, so the title falls back to "New..."
    // with a star for unsaved.
    EXPECT_FALSE(SettingsFlags::LastSystemKnown::test(state->settings.Flags));
    EXPECT_EQ(state->settings.LastSystemPath[0], '\0');
    EXPECT_EQ(state->titleBuffer, "New...");
    EXPECT_EQ(window->windowTitle().toStdString(), "Talvoro, Ver. 5.10 - New...*");
    // The imported system is in no file: leaving it must ask to save.
    EXPECT_FALSE(state->untouchedNew);
    keypad->withState([](const sim::KeypadState& s) { EXPECT_EQ(s.closings, 1); });
}

TEST_F(KeypadCommands, ImportAbandonedAtTheSaveQuestionTouchesNothing) {
    state->untouchedNew = false;
    setSaved(state->model(), false);
    state->model().JammingLevel = 0x3C;
    // Cancel at the save question abandons the import before anything else happens.
    messages.answer(MsgAnswer::Cancel);
    command(32802)->trigger();
    EXPECT_EQ(state->model().JammingLevel, 0x3C);
    // No request reached the line, so the keypad was never contacted.
    EXPECT_TRUE(line.device().requests().empty());
}

TEST_F(KeypadCommands, ACancelledImportLeavesTheNewSystem) {
    // With the keypad's window closed it does not answer, so the import keeps waiting until it is
    // cancelled.
    keypad->withState([](sim::KeypadState& s) { s.windowOpen = false; });
    // Expander 5 is marked present in the system that exists before the import, so the test can
    // tell whether that system survives.
    ExpanderHeaderBits::Present::assign(state->model().Expanders[5].ExpanderHeader, 1);
    test::DialogScript script;
    script.then([this](QDialog* d) {
        // Cancel once the wait for the keypad has begun: its first request is on the line.
        auto* watch = new QTimer(d);
        QObject::connect(watch, &QTimer::timeout, d, [this, d, watch] {
            if (line.device().requests().empty()) return;
            watch->stop();
            // Button "1010" is clicked only once the first request is recorded, so the cancel
            // lands during the wait rather than before it.
            test::clickButton(d->findChild<QPushButton*>("1010"));
        });
        watch->start(0);
    });
    command(32802)->trigger();
    // Expander 5 is gone and untouchedNew is still true, so the import had already replaced the
    // system with a new one before the wait, and cancelling keeps that new system.
    EXPECT_FALSE(isExpanderPresent(state->model(), 5));  // a new system, left as it was made
    EXPECT_TRUE(state->untouchedNew);
    EXPECT_TRUE(messages.texts().empty());
    // The recorded request shows that the wait had really begun.
    EXPECT_FALSE(line.device().requests().empty());
}

}  // namespace
}  // namespace vessari
