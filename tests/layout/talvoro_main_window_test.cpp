// Talvoro's main window at its first size with each of its pages, the windows its menu opens (program
// settings, the clearing tool, About) and its other tools and windows of long operations, looked at as every
// window is (window_checks.h): layout and keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/cmain_dlg.h"
#include "core/model/model_defaults.h"
#include "core/programming/cprogram_dialog.h"
#include "core/ui/ccancel_dialog.h"
#include "core/ui/cread_write_ramrom.h"
#include "core/ui/ctext_info_pane.h"
#include "core/ui/program_progress_window.h"
#include "monitor/ui/cnet_page.h"
#include "monitor/ui/cservice_page.h"
#include "platform/virtual_clock.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/test_models.h"
#include "tests/layout/window_checks.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

using test::Check;

class TalvoroMainWindow : public ::testing::TestWithParam<Check> {
protected:
    void SetUp() override {
        state = std::make_unique<AppState>(clock, messages);
        CMainDlg::StartOptions options;
        options.programDir = programDir.dir();
        options.exitProcess = [](int) {};
        options.seed = 1;
        window = std::make_unique<CMainDlg>(*state, options);
        window->show();
        QApplication::processEvents();
    }

    // Runs the menu command, which shows one modal window; every page of it is looked at, then it is
    // cancelled.
    void checkCommand(int id) {
        test::DialogScript script;
        script.then([this](QDialog* d) {
            test::CheckEveryPage(d, GetParam(), faults);
            d->reject();
        });
        window->findChild<QAction*>(QString("cmd%1").arg(id))->trigger();
        EXPECT_EQ(script.shown().size(), 1u) << id;
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    test::TempDir programDir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<CMainDlg> window;
    std::vector<std::string> faults;
};

TEST_P(TalvoroMainWindow, EveryPageAtTheFirstSizeWithADeviceOnEachList) {
    // A central node with a fire detector whose analog values are an hour old, so that the lists have rows
    // to be in and the System service tab its longest cells.
    test::setDynamic(state->model(), false);
    ExpanderHeaderBits::Present::assign(state->model().Expanders[0].ExpanderHeader, 1);
    test::addDevice(state->model(), 0, 1, 2, 1);
    test::setComment(state->model(), 0, 1, "Server room, north wall");
    clock.sleep(2 * 3600 * 1000);
    {
        std::lock_guard lock(state->monitor.mutex);
        MonitorState& s = state->monitor;
        s.AnalogSmoke[0][1] = 120;
        s.AnalogTemperature[0][1] = 129;
        s.ContaminationLevel[0][1] = 64;
        for (std::uint32_t& stamp : s.AnalogTimes[0][1])
            stamp = clock.tickCount() - (3600 + 23 * 60 + 45) * 1000;
    }
    auto* tabs = window->findChild<QTabWidget*>("1000");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(window->size(), QSize(900, 640));
    for (int i = 0; i < tabs->count(); ++i) {
        test::clickTab(tabs, i);
        QApplication::processEvents();
        // The Link quality tab as its half-second timer leaves it: with its text block.
        if (auto* net = qobject_cast<CNetPage*>(window->builtPage(i))) net->OnTimer();
        std::vector<std::string> wholeCells;
        // The System service tab with the node's devices, as a click on the node shows them.
        if (auto* service = qobject_cast<CServicePage*>(window->builtPage(i))) {
            test::clickCell(service->findChild<QTableWidget*>("1118"), 0);
            EXPECT_EQ(service->findChild<QTableWidget*>("1119")->rowCount(), 1);
            wholeCells = {"1119"};
        }
        test::CheckPage(window.get(), GetParam(), tabs->tabText(i).toStdString(), faults, wholeCells);
    }
    EXPECT_TRUE(faults.empty()) << test::joined(faults);
}

TEST_P(TalvoroMainWindow, SettingsClearingToolAndAbout) {
    for (const int id : {132, 32784, 32782}) checkCommand(id);
    EXPECT_TRUE(faults.empty()) << test::joined(faults);
}

TEST_P(TalvoroMainWindow, TheToolsAndWindowsOfLongOperations) {
    CReadWriteRAMROM ramRom(state->comPort, state->model(), RamRomInputs{});
    test::CheckShown(&ramRom, GetParam(), faults);
    CCancelDialog cancel;
    test::CheckShown(&cancel, GetParam(), faults);
    CTextInfoPane pane;
    pane.setCaption("Inform. about format of SMS-commands of control");
    pane.setText("Arm 00 (1-5)\nState 00\nOn 00 R3");
    test::CheckShown(&pane, GetParam(), faults);
    CProgramDialog request(state->programServices());
    request.m_strCaption = "Reading of expander settings";
    ProgramProgressWindow progress(request);
    test::CheckShown(&progress, GetParam(), faults);
    EXPECT_TRUE(faults.empty()) << test::joined(faults);
}

INSTANTIATE_TEST_SUITE_P(Talvoro, TalvoroMainWindow, test::kBothChecks, test::CheckName);

}  // namespace
}  // namespace vessari
