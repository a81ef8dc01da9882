// A loaded system file shows in Talvoro's Configuration tab: tree, list and statistics.
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <cstring>
#include <memory>

#include "app/cmain_dlg.h"
#include "core/files/settings_file.h"
#include "core/files/system_files.h"
#include "platform/virtual_clock.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

// Each test starts the real main window on a fresh state and reads the Configuration tab's tree,
// list and statistics.
class ConfigTabLoad : public ::testing::Test {
protected:
    // A system file written from `m` as a saved model.
    std::string writeSystem(const SystemModel& m, const char* name) {
        // Saves through a separate state, clock, message sink and settings directory, so the
        // fixture's own state and messages stay untouched.
        VirtualClock otherClock;
        test::ScriptedMessages quiet;
        AppState other(otherClock, quiet);
        std::memcpy(&other.model(), &m, sizeof m);
        test::TempDir otherDir;
        SettingsFile settings(other.settings, quiet);
        settings.setDirectory(otherDir.dir());
        const std::string path = (dataDir.path() / name).string();
        // savePath returns 0 when the file has been written.
        EXPECT_EQ(SystemFiles(other, settings).savePath(path), 0);
        return path;
    }
    void start(std::vector<std::string> arguments) {
        window.reset();  // a window goes before the state it works on
        state = std::make_unique<AppState>(clock, messages);
        CMainDlg::StartOptions options;
        options.programDir = programDir.dir();
        options.executableDir = programDir.path();
        options.arguments = std::move(arguments);
        options.seed = 5;
        // The file chooser ignores its flag and always returns chosenFile, which a test sets
        // before opening a file.
        options.chooseFile = [this](bool) { return chosenFile; };
        window = std::make_unique<CMainDlg>(*state, options);
        window->show();
        // The Configuration page is built when its tab is first shown, from the model as it is then.
        test::clickTab(window->findChild<QTabWidget*>("1000"), 1);
        tree = window->findChild<QTreeWidget*>("1002");
        list = window->findChild<QWidget*>("dialog130")
                   ->findChild<QTableWidget*>("1005");  // the Link quality tab has one too
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(list, nullptr);
    }
    QTreeWidgetItem* cnItem() const {
        // The last child of the root item, where the tests below expect expanders and routers.
        return tree->topLevelItem(0)->child(tree->topLevelItem(0)->childCount() - 1);
    }
    std::string statistics() const {
        return window->findChild<QPlainTextEdit*>("1001")->toPlainText().toStdString();
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    test::TempDir programDir;
    test::TempDir dataDir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<CMainDlg> window;
    std::string chosenFile;
    QTreeWidget* tree = nullptr;
    QTableWidget* list = nullptr;
};

// The file is passed as a start argument, so it is loaded before the tab is built.
TEST_F(ConfigTabLoad, FullSystemFromTheCommandLineShowsInTheTab) {
    const auto path = writeSystem(*test::fullDynamicSystem(), "full.sts");
    start({path});
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "System (with dynamic routing)");
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->childCount(), 8);  // system devices
    ASSERT_EQ(cnItem()->childCount(), 31);                        // 15 expanders and 16 routers
    test::clickItem(tree, cnItem()->child(3));
    EXPECT_EQ(list->rowCount(), 47 + 16);
    EXPECT_NE(statistics().find("Expanders: 16 \nRouters: 16 \n"), std::string::npos);
}

// The window starts empty. The command-32777 action then loads chosenFile through the chooser, and
// the tab must rebuild itself.
TEST_F(ConfigTabLoad, OpenSystemRebuildsTheTab) {
    start({});
    auto m = test::emptyModel();
    test::addExpander(*m, 0, 0);
    test::addExpander(*m, 3, 0x140);  // 1.1.0.0.0 under an absent 1.0.0.0.0
    test::addDevice(*m, 3, 2, 5);
    chosenFile = writeSystem(*m, "static.sts");
    window->commandAction(32777)->trigger();
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "System");
    ASSERT_EQ(cnItem()->childCount(), 1);
    EXPECT_EQ(cnItem()->child(0)->text(0).toStdString(), "TMEK XX");
    test::clickItem(tree, cnItem()->child(0)->child(0));
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 1)->text().toStdString(), "1.1.0.0.0:2");
    // The Link quality tab, once shown, lists the new system's expanders too.
    test::clickTab(window->findChild<QTabWidget*>(), 3);
    const auto* expanders = window->findChild<QWidget*>("dialog137")->findChild<QTableWidget*>("1078");
    ASSERT_EQ(expanders->rowCount(), 2);
    EXPECT_EQ(expanders->item(1, 0)->text().toStdString(), "TMEK 3");
}

// Tabs 3 and 4 are shown before loading, so both are already built when the new file arrives and
// must be refreshed in place.
TEST_F(ConfigTabLoad, OpenSystemRefreshesTheBuiltMonitoringTabs) {
    start({});
    auto* tabs = window->findChild<QTabWidget*>("1000");
    test::clickTab(tabs, 3);
    test::clickTab(tabs, 4);
    const auto expanderList = [this](const char* page, const char* id) {
        return window->findChild<QWidget*>(page)->findChild<QTableWidget*>(id);
    };
    auto m = test::emptyModel();
    test::setDynamic(*m, true);
    test::addExpander(*m, 0, dynamicAddress(0));
    m->ExpanderIdentity[0] = 0x58;
    test::addRouter(*m, 4);
    m->Routers[4].Identity = 0x58;
    chosenFile = writeSystem(*m, "dynamic.sts");
    window->commandAction(32777)->trigger();
    // The service tab lists the expander first and then the router, each with its identity
    // version.
    const QTableWidget* service = expanderList("dialog248", "1118");
    ASSERT_EQ(service->rowCount(), 2);
    EXPECT_EQ(service->item(0, 0)->text().toStdString(), "CNTMEK 0, v8");
    EXPECT_EQ(service->item(1, 0)->text().toStdString(), "Ostra-M 4, v8");
    // The Link quality tab is refreshed too, although another tab is shown.
    const QTableWidget* net = expanderList("dialog137", "1078");
    ASSERT_EQ(net->rowCount(), 2);
    EXPECT_EQ(net->item(1, 0)->text().toStdString(), "Ostra-M 4");
}

}  // namespace
}  // namespace vessari
