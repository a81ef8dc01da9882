// Talvoro's main window on the offscreen platform: pages, menus, title, status line and closing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstddef>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/cmain_dlg.h"
#include "app/main_tabs.h"
#include "core/model/model_defaults.h"
#include "monitor/ui/cevent_page.h"
#include "platform/virtual_clock.h"
#include "tests/monitor/worker_hold.h"
#include "tests/support/hang_guard.h"
#include "tests/support/layout_checks.h"
#include "tests/support/person_input.h"
#include "tests/support/picture_on_failure.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    // Talvoro starts on the test's program directory, as from its own folder.
    void start() {
        state = std::make_unique<AppState>(clock, messages);
        CMainDlg::StartOptions options;
        options.programDir = programDir.dir();
        options.exitProcess = [this](int code) { exits.push_back(code); };
        options.seed = 1;
        window = std::make_unique<CMainDlg>(*state, options);
    }
    // Brings a page forward as a person does, by its tab on the window on screen.
    QWidget* showTab(int index) {
        window->show();
        return test::clickTab(tabs(), index);
    }
    QTabWidget* tabs() { return window->findChild<QTabWidget*>("1000"); }
    QAction* command(int id) { return window->findChild<QAction*>(QString("cmd%1").arg(id)); }

    VirtualClock clock;
    test::ScriptedMessages messages;
    test::TempDir programDir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<CMainDlg> window;
    std::vector<int> exits;
};

TEST_F(MainWindow, StartsWithFivePagesInOrderAndANewSystem) {
    ASSERT_NE(tabs(), nullptr);
    ASSERT_EQ(tabs()->count(), 5);
    const char* texts[] = {"Events", "Configuration", "Status", "Link quality", "System service"};
    const char* dialogs[] = {"dialog129", "dialog130", "dialog136", "dialog137", "dialog248"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tabs()->tabText(i).toStdString(), texts[i]);
        EXPECT_FALSE(tabs()->tabIcon(i).isNull()) << i;
    }
    EXPECT_EQ(tabs()->currentIndex(), 0);
    // The start tab's page is there; the others are built when their tab is first shown.
    ASSERT_NE(window->builtPage(0), nullptr);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(window->builtPage(i), nullptr) << i;
    for (int i = 0; i < 5; ++i) {
        showTab(i);
        auto* page = tabs()->currentWidget()->findChild<QWidget*>(dialogs[i]);
        ASSERT_NE(page, nullptr) << dialogs[i];
        EXPECT_EQ(window->builtPage(i), page);
        EXPECT_TRUE(page->isVisibleTo(window.get())) << dialogs[i];
    }
    // The Link quality tab's chart came from the module beside the program: no failure was reported.
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(window->windowTitle().toStdString(), "Talvoro, Ver. 5.10 - New...*");
    EXPECT_EQ(window->objectName().toStdString(), "dialog102");
    EXPECT_EQ(state->model().FormatTag, '0');
    EXPECT_TRUE(isDynamicRouting(state->model()));
    EXPECT_TRUE(state->untouchedNew);
    EXPECT_EQ(state->titleBuffer, "New...");
    EXPECT_EQ(state->settings.Flags, kDefaultSettingsFlags);
    EXPECT_EQ(state->programDir, programDir.dir());
}

TEST_F(MainWindow, MenuHoldsEveryCommandAndOnlyBuiltOnesAreEnabled) {
    struct Entry {
        int id;
        const char* text;
        bool enabled;
    };
    const Entry entries[] = {
        {32790, "New system", true},
        {32777, "Open system", true},
        {32785, "No", false},
        {32789, "Save system\tCtrl+S", false},
        {32779, "Save system as ...", true},
        {32802, "from the keypad KM-R (KMF-R)", true},
        {32803, "to the keypad KM-R (KMF-R)", false},
        {32771, "Exit", true},
        {132, "Settings", true},
        {32784, "Expanders clearing utility file", true},
        {32788, "Open protocol log-file ''ProtocolFilt.txt'' for reviewing", true},
        {32786, "The utility file Wavrek ", true},
        {32794, "The utility file Mirrant", true},
        {32804, "Program 'CalvineRLib'", true},
        {32791, "Help", true},
        {32792, "Help (PDF)", true},
        {32782, "About program", true},
    };
    for (const auto& e : entries) {
        QAction* a = command(e.id);
        ASSERT_NE(a, nullptr) << e.id;
        EXPECT_EQ(a->text().toStdString(), e.text) << e.id;
        EXPECT_EQ(a->isEnabled(), e.enabled) << e.id;
    }
    QStringList menus;
    for (QAction* a : window->findChild<QMenuBar*>("menu131")->actions()) menus << a->text();
    EXPECT_EQ(menus.join(",").toStdString(), "File,Settings,Tools,Help");
}

TEST_F(MainWindow, TitleFollowsTheSavedMark) {
    setSaved(state->model(), true);
    state->titleBuffer = "/data/sites/plant.sts";
    window->UpdateTitle();
    EXPECT_EQ(window->windowTitle().toStdString(), "Talvoro, Ver. 5.10 - plant.sts");
    setSaved(state->model(), false);
    window->UpdateTitle();
    EXPECT_EQ(window->windowTitle().toStdString(), "Talvoro, Ver. 5.10 - plant.sts*");
}

TEST_F(MainWindow, TopologyWindowMarksTheTitleAndStoresItsOptionsInTheSettingsFile) {
    setSaved(state->model(), true);
    state->titleBuffer = "/data/sites/plant.sts";
    showTab(3);
    auto* page = window->builtPage(3);
    ASSERT_NE(page, nullptr);
    test::clickButton(page->findChild<QAbstractButton*>("1010", Qt::FindDirectChildrenOnly));
    auto* topology = page->findChild<QWidget*>("dialog247");
    ASSERT_NE(topology, nullptr);
    test::clickButton(topology->findChild<QAbstractButton*>("1037"));
    topology->findChild<QAction*>("cmd32817")->trigger();  // "Dispose the nodes linearly"
    EXPECT_EQ(window->windowTitle().toStdString(), "Talvoro, Ver. 5.10 - plant.sts*");
    EXPECT_EQ(state->model().ExpanderPosX[0], -95);

    topology->close();
    std::ifstream file(programDir.path() / "talvoro.ini", std::ios::binary);
    file.seekg(offsetof(ProgramSettings, TopologyOptions));
    std::uint32_t options = 0;
    file.read(reinterpret_cast<char*>(&options), sizeof options);
    EXPECT_EQ(options, 229u | 2u << 9);
}

TEST_F(MainWindow, StatusLineShowsTheTextRedUntilTheLinkIsUp) {
    auto* status = window->findChild<QLabel*>("1120");
    ASSERT_NE(status, nullptr);
    // With the exchange off, the monitoring worker keeps its text.
    ASSERT_TRUE(test::waitUntil([&] { return status->text() == " Log-file is not being read "; },
                                "the worker's text on the status line"));
    EXPECT_EQ(status->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Another exchange takes the link once the worker's running step is over (the program's hand-over
    // wait); the worker then leaves text and colour alone.
    test::WorkerHold hold(clock);
    ASSERT_TRUE(hold.hold());
    state->linkBusy.set(true);
    state->setStatusText("Login...");
    state->monitor.LinkOk = true;
    hold.release();
    ASSERT_TRUE(
        test::waitUntil([&] { return status->text() == "Login..."; }, "the new text on the status line"));
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(MainWindow, TabSwitchRecomputesPartitionMasks) {
    auto& d = state->model().Expanders[0].Devices[4];
    d.DeviceWord = DeviceWordBits::Present::kMask | DeviceWordBits::Partition::set(0, 6);
    showTab(2);
    EXPECT_EQ(state->monitor.ExpanderPartitions[0].withDevices, 1u << 6);
}

TEST_F(MainWindow, ExitOfAnUntouchedSystemAsksNothingAndEndsWithCodeZero) {
    showTab(3);
    command(32771)->trigger();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(state->settings.ActiveTab, 3);
    EXPECT_EQ(tabs()->count(), 1);  // only the System service page is left
    // Removing the tabs selects others in turn; none of them gets a page built while closing.
    EXPECT_EQ(tabs()->widget(0)->findChildren<QWidget*>(QRegularExpression("^dialog")).size(), 0);
}

TEST_F(MainWindow, CancelAtTheSaveQuestionKeepsTheWindow) {
    state->untouchedNew = false;
    setSaved(state->model(), false);
    messages.answer(MsgAnswer::Cancel);
    EXPECT_FALSE(window->CloseSequence());
    ASSERT_EQ(messages.shown().size(), 1u);
    const auto shown = messages.shown()[0];
    EXPECT_EQ(shown.text, "Save current settings changes?");
    EXPECT_EQ(shown.caption, "Settings have been changed");
    EXPECT_EQ(shown.icon, MsgIcon::Question);
    EXPECT_EQ(shown.buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(tabs()->count(), 5);

    messages.answer(MsgAnswer::No);
    EXPECT_TRUE(window->CloseSequence());
    EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(MainWindow, EscapeDoesNotCloseTheWindow) {
    window->show();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(exits.empty());
}

TEST_F(MainWindow, AboutBoxShowsTheVersion) {
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "dialog100" && w->isVisible()) {
                EXPECT_EQ(w->windowTitle().toStdString(), "About program Talvoro");
                auto* text = w->findChild<QLabel*>("aboutText");
                EXPECT_EQ(text->text().toStdString(),
                          "Radio-system configurating program \nTalvoro, Version 5.10");
                static_cast<QDialog*>(w)->accept();
            }
        }
    });
    command(32782)->trigger();
}

TEST_F(MainWindow, TheEventsTabFirstShownAfterAnotherTabReadsAsWhenShownFirst) {
    // Talvoro ends on the Configuration tab and starts again on it, as the settings file remembers.
    showTab(kConfigurationTab);
    command(32771)->trigger();
    ASSERT_EQ(exits, std::vector<int>{0});
    window.reset();
    start();
    window->show();
    QApplication::processEvents();
    ASSERT_EQ(tabs()->currentIndex(), kConfigurationTab);
    // Then the Events tab is clicked, and events come.
    showTab(kEventsTab);
    auto* page = qobject_cast<CEventPage*>(window->builtPage(kEventsTab));
    ASSERT_NE(page, nullptr);
    page->AddEventLine({{0x15, 0x01, 0x01, 0x00, 0x0C, 0x7A, 0x8F, 0x1E}, 0, 0});
    page->AddEventLine({{0x21, 0x02, 0x01, 0x00, 0x0C, 0x7A, 0x90, 0x05}, 0, 0});
    auto* list = page->findChild<QTreeWidget*>("1005");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The columns share the list's width as they do on a tab shown first: each at least as wide as its
    // title, the time and the event text whole.
    const QHeaderView* header = list->header();
    const int w = list->width();
    EXPECT_GE(header->sectionSize(0), w / 8);
    EXPECT_GE(header->sectionSize(1), w * 45 / 100);
    for (int c = 0; c < header->count(); ++c)
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << "column " << c;
    for (const std::string& cut : test::CutCellFaults(list, 1)) ADD_FAILURE() << cut;
}

// The child device list's columns share its width whatever tab Talvoro starts on: its header ends where the
// list does.
TEST_F(MainWindow, TheChildDeviceHeaderFillsItsListWhateverTabTalvoroStartsOn) {
    for (const int startTab : {kConfigurationTab, kEventsTab}) {
        SCOPED_TRACE(startTab == kConfigurationTab ? "started on Configuration" : "started on Events");
        // Talvoro ends on the tab and starts again on it, as the settings file remembers.
        showTab(startTab);
        command(32771)->trigger();
        window.reset();
        start();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        test::PictureOnFailure picture(*window, "configuration-tab");
        ASSERT_EQ(tabs()->currentIndex(), startTab);
        showTab(kConfigurationTab);
        auto* list = window->builtPage(kConfigurationTab)->findChild<QTableWidget*>("1005");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->horizontalHeader()->length(), list->viewport()->width());
    }
}

// The child device list's columns follow its width as the window is resized, until a person sets a column's
// width: then the widths are theirs.
TEST_F(MainWindow, TheChildDeviceColumnsFollowTheListsWidthUntilAPersonSetsOne) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    showTab(kConfigurationTab);
    auto* list = window->builtPage(kConfigurationTab)->findChild<QTableWidget*>("1005");
    ASSERT_NE(list, nullptr);
    const QHeaderView* header = list->horizontalHeader();
    const auto widen = [&](int by) {
        const int before = list->viewport()->width();
        window->resize(window->width() + by, window->height());
        return test::waitUntil([&] { return list->viewport()->width() > before; }, "the list's new width");
    };
    ASSERT_TRUE(widen(120));
    EXPECT_EQ(header->length(), list->viewport()->width());
    // The person widens the "Device" column; the window grows again, and the column keeps its width.
    const int shared = list->columnWidth(0);
    test::dragColumnEdge(list, 0, 40);
    const int device = list->columnWidth(0);
    EXPECT_EQ(device, shared + 40);
    const int comments = list->columnWidth(5);
    ASSERT_TRUE(widen(80));
    EXPECT_EQ(list->columnWidth(0), device);
    EXPECT_EQ(list->columnWidth(5), comments);
}

}  // namespace
}  // namespace vessari
