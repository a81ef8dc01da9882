// Programming expanders and routers from the Configuration tab's menus: the progress window runs the engine
// against a simulated expander through a pty, and the tree shows the marks afterwards.
#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "editor/ui/cconfig.h"
#include "platform/code_page.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/test_models.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

constexpr const char* kSuccess = "Programming has successfully completed!";

class NullMainWindow final : public MainWindowLink {
public:
    void UpdateTitle() override {}
};

class ConfigProgram : public ::testing::Test {
protected:
    ConfigProgram() {
        setFieldText(state.settings.PortPath, sizeof state.settings.PortPath, sim.portPath());
        state.newSystem();
    }

    void openTab() {
        tab = std::make_unique<CConfig>(state, mainWindow);
        tab->resize(900, 600);
        tab->show();
        tree = tab->findChild<QTreeWidget*>("1002");
        list = tab->findChild<QTableWidget*>("1005");
    }

    // Chooses a command of a tree item's menu; the progress window that opens is left to run and its
    // caption noted.
    void treeCommand(const char* text, int id, bool runsEngine = true) {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << text;
        test::DialogScript script;
        if (runsEngine)
            script.then([this](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
        test::onNextMenu([id](QMenu* menu) { test::choose(menu, id); });
        tab->OnTreeContextMenu(tree->visualItemRect(found.front()).center());
    }

    std::vector<std::string> treeLines() const {
        std::vector<std::string> out;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) out.push_back((*it)->text(0).toStdString());
        return out;
    }
    int framesOf(std::uint8_t command) {
        sim.settle();
        int n = 0;
        for (const auto& f : sim.device().requests()) n += f.size() > 3 && f[2] == command;
        return n;
    }
    SystemModel& model() { return state.model(); }
    void markChanged(int i) { ExpanderStateBits::Changed::assign(model().Expanders[i].ExpanderState, 1); }

    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    sim::SimulatedExpander sim{clock};
    NullMainWindow mainWindow;
    std::unique_ptr<CConfig> tab;
    QTreeWidget* tree = nullptr;
    QTableWidget* list = nullptr;
    std::vector<std::string> captions;
};

TEST_F(ConfigProgram, TreeMenuProgramsTheExpanderAndTheTreeLosesItsMark) {
    test::setDynamic(model(), false);
    test::addExpander(model(), 0, 0, 0, false);
    markChanged(0);
    setSaved(model(), true);
    openTab();
    ASSERT_EQ(treeLines(), (std::vector<std::string>{"System", "CN TMEK 0 -"}));

    treeCommand("CN TMEK 0 -", 21);

    EXPECT_EQ(captions, std::vector<std::string>{"Programming progress of the expander 0"});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kSuccess});
    EXPECT_GT(framesOf(EXP_CMD_WRITE_ROM), 30);
    EXPECT_EQ(framesOf(EXP_CMD_RESTART), 1);
    EXPECT_TRUE(ExpanderStateBits::Programmed::test(model().Expanders[0].ExpanderState));
    EXPECT_FALSE(isSaved(model()));
    EXPECT_EQ(treeLines(), (std::vector<std::string>{"System", "CN TMEK 0"}));
    EXPECT_FALSE(state.comPort.IsOpen());
    EXPECT_FALSE(state.linkBusy.isBusy());
}

TEST_F(ConfigProgram, ListRowProgramsItsExpander) {
    test::setDynamic(model(), false);
    test::addExpander(model(), 0, 0);
    openTab();
    tree->setCurrentItem(tree->topLevelItem(0));  // the root lists the CN
    ASSERT_GE(list->rowCount(), 1);
    list->selectRow(0);
    tab->OnCommand(19);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kSuccess});
    EXPECT_EQ(framesOf(EXP_CMD_RESTART), 1);
}

TEST_F(ConfigProgram, ExpanderWhoseMasterWasNeverProgrammedIsNotTouched) {
    test::setDynamic(model(), false);
    test::addExpander(model(), 0, 0, 0, false);
    test::addExpander(model(), 1, 0x100, 0, false);
    openTab();
    treeCommand("TMEK 1 -", 21, false);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Expander has a master expander, which should be programmed first."});
    EXPECT_TRUE(sim.device().requests().empty());
    EXPECT_FALSE(ExpanderStateBits::Programmed::test(model().Expanders[1].ExpanderState));
}

TEST_F(ConfigProgram, RouterMenuProgramsTheRouter) {
    test::setDynamic(model(), true);
    test::addExpander(model(), 0, dynamicAddress(0));
    test::addRouter(model(), 3, false);
    RouterFlagsBits::Changed::assign(model().Routers[3].RouterFlags, 1);
    // The router on the line: a cleared node takes the programming directly.
    sim.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x58); });
    openTab();

    treeCommand("Ostra-M 3 -", 56);

    EXPECT_EQ(captions, std::vector<std::string>{"Router 19 programming is in progress"});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kSuccess});
    EXPECT_EQ(framesOf(EXP_CMD_RESTART), 1);
    EXPECT_TRUE(RouterFlagsBits::Programmed::test(model().Routers[3].RouterFlags));
    EXPECT_FALSE(RouterFlagsBits::Changed::test(model().Routers[3].RouterFlags));
    EXPECT_EQ(model().Routers[3].Identity, 0x58);
}

}  // namespace
}  // namespace vessari
