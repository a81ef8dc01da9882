// The Configuration tab's control commands: restart, the "Supervision" and "Bypass mode" submenus of a
// device row, their requests through the engine's window against a simulated CN, and their captions.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTableWidget>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "editor/ui/cconfig.h"
#include "platform/code_page.h"
#include "platform/virtual_clock.h"
#include "sim/sim_network.h"
#include "sim/simulated_expander.h"
#include "tests/core/ui/null_main_window.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

// The model stores this code split into two bytes, and the simulated network is built with the
// whole value, so both sides agree: 0x1234 gives SystemCode 0x12 and SystemCodeLow 0x34.
constexpr std::uint16_t kSystemCode = 0x1234;

using test::NullMainWindow;

// A menu as text: entries by object name, separators "-", submenus as "title[entries]".
std::string describe(const QMenu* menu) {
    // Each action adds one space-separated token. A menu holding cmd38, a separator and a "Bypass
    // mode" submenu with cmd47 reads "cmd38 - Bypass mode[cmd47]".
    std::string out;
    for (const QAction* action : menu->actions()) {
        if (!out.empty()) out += ' ';
        if (action->isSeparator()) {
            out += '-';
        } else if (action->menu()) {
            // A submenu is named by its visible text, not its object name, and its own entries are
            // described recursively inside the brackets.
            out += action->text().toStdString() + "[" + describe(action->menu()) + "]";
        } else {
            out += action->objectName().toStdString();
        }
    }
    return out;
}

class ConfigControl : public ::testing::Test {
protected:
    // Builds a static system with expander 0 at address 0 and expander 1 at 0x100. The network
    // gets node 1 at the same address, so requests meant for expander 1 are answered through the
    // simulated device wired as the CN.
    ConfigControl() {
        // The port path points at the simulator before the system is created, so every command the
        // tab runs reaches it.
        setFieldText(state.settings.PortPath, sizeof state.settings.PortPath, sim.portPath());
        state.newSystem();
        SystemModel& m = model();
        m.SystemCode = kSystemCode >> 8;
        m.SystemCodeLow = kSystemCode & 0xFF;
        test::setDynamic(m, false);
        test::addExpander(m, 0, 0);
        test::addExpander(m, 1, 0x100);
        sim.device().withState([](sim::ExpanderState& s) { s.setIdentity(0x58); });
        network = std::make_unique<sim::SimNetwork>(sim.device(), sim::Routing::Static, kSystemCode);
        network->addExpander(1, 0x100);
        // Both expanders start without the Changed mark.
        for (int i : {0, 1}) ExpanderStateBits::Changed::assign(m.Expanders[i].ExpanderState, 0);
    }

    // Called only after a test has added its devices, because the tab builds its tree and list
    // from the model as it then stands.
    void openTab() {
        tab = std::make_unique<CConfig>(state, mainWindow);
        tab->resize(900, 600);
        tab->show();
        tree = tab->findChild<QTreeWidget*>("1002");
        list = tab->findChild<QTableWidget*>("1005");
    }

    // Selects the tree item and the list row of expander e's slot.
    void selectRow(const char* treeText, int slot) {
        // MatchRecursive finds the item at any depth, but only when its whole text matches.
        const auto found = tree->findItems(treeText, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) {
            std::string lines;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) lines += (*it)->text(0).toStdString() + "|";
            // FAIL only leaves this helper, not the test, so the failure message lists every tree
            // text, separated by "|", to show what was there instead.
            FAIL() << treeText << " not in " << lines;
        }
        test::clickItem(tree, found.front());
        // The slot comes from each row's item data through ListItemDataBits::Slot, and the first
        // row whose slot matches is clicked.
        for (int row = 0; row < list->rowCount(); ++row) {
            const auto data = list->item(row, kColDevice)->data(CConfig::kItemDataRole).toUInt();
            if (static_cast<int>(ListItemDataBits::Slot::get(data)) == slot) {
                test::clickCell(list, row);
                return;
            }
        }
        FAIL() << "no row of slot " << slot;
    }

    // Opens the list's menu on the selected row, notes it and chooses `id` (0: none).
    std::string listMenu(int id) {
        std::string shown;
        test::DialogScript script;
        // The dialog script and the menu hook are installed before OnListContextMenu, because the
        // menu and any progress window open modally inside that call.
        if (id != 0) script.then([this](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
        test::onNextMenu([&shown, id](QMenu* menu) {
            shown = describe(menu);
            if (id != 0) test::choose(menu, id);
        });
        // ADD_FAILURE rather than FAIL, because this helper returns a value.
        if (list->selectedItems().isEmpty()) {
            ADD_FAILURE() << "no row selected";
            return shown;
        }
        const QRect rect = list->visualItemRect(list->selectedItems().front());
        tab->OnListContextMenu(rect.center());
        return shown;
    }

    SystemModel& model() { return state.model(); }
    // Settling first lets requests still in flight reach the network before its record is read.
    std::vector<sim::MailboxBytes> taken() {
        sim.settle();
        return network->taken();
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    // Members are built in declaration order, so the clock and messages exist before the state and
    // the simulator that are handed them.
    AppState state{clock, messages};
    sim::SimulatedExpander sim{clock};
    std::unique_ptr<sim::SimNetwork> network;
    NullMainWindow mainWindow;
    std::unique_ptr<CConfig> tab;
    QTreeWidget* tree = nullptr;
    QTableWidget* list = nullptr;
    std::vector<std::string> captions;
};

TEST_F(ConfigControl, DeviceRowsOfferSupervisionAndBypassWhereTheyApply) {
    test::addDevice(model(), 1, 12, 2, 4);     // linear smoke detector
    test::addDevice(model(), 1, 13, 11);       // keypad: no bypass
    test::addDevice(model(), 1, 14, 1, 0, 0);  // not stored
    test::addDevice(model(), 1, 15, 4);        // keyfob: no supervision
    // This bit is the expander's bypass option; the last check clears it to hide the bypass
    // submenu.
    model().ExpanderOptionMaskB = 0x0002;
    openTab();
    const struct {
        int slot;
        std::string menu;
    } cases[] = {
        {12, "Supervision[cmd38 cmd39 cmd40 - cmd61 cmd62] Bypass mode[cmd47 cmd48 cmd49] - "},
        {13, "Supervision[cmd38 cmd39 cmd40] - "},
        {14, ""},
        {15, ""},
    };
    // Between the device's "Programming" submenu and its comment and sheet.
    const std::string programming = "Programming[cmd20 cmd32 - cmd45 - cmd27] - ";
    // Every menu starts with the Programming submenu and ends "cmd37 - cmd18". Only the middle
    // differs, and it is empty for slots 14 and 15.
    for (const auto& c : cases) {
        selectRow("TMEK 1", c.slot);
        EXPECT_EQ(listMenu(0), programming + c.menu + "cmd37 - cmd18") << c.slot;
    }
    // Without the expander's bypass option there is no bypass submenu.
    model().ExpanderOptionMaskB = 0;
    // The tab is not reopened: the menu reflects the cleared mask when it is next built.
    selectRow("TMEK 1", 12);
    EXPECT_EQ(listMenu(0), programming + "Supervision[cmd38 cmd39 cmd40 - cmd61 cmd62] - cmd37 - cmd18");
}

TEST_F(ConfigControl, BypassEntriesSendTheirBytesThroughTheCn) {
    test::addDevice(model(), 1, 12, 1);
    model().ExpanderOptionMaskB = 0x0002;
    openTab();
    const struct {
        int command;
        std::uint8_t byte4;
    } cases[] = {{47, 0x0C}, {48, 0x8C}, {49, 0x80}};
    for (const auto& c : cases) {
        // Messages and captions are cleared for each case, so each case's expectations see only
        // its own command.
        messages.clear();
        captions.clear();
        selectRow("TMEK 1", 12);
        listMenu(c.command);
        EXPECT_EQ(captions, std::vector<std::string>{"Supervision of detector 12 Ostra 1 bypass mode"});
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Supervision has successfully completed!"});
        // Asserted first so that back() is never called on an empty vector.
        ASSERT_FALSE(taken().empty());
        const sim::MailboxBytes expected{0x09, 0x40, 0x00, 0x02, c.byte4};
        EXPECT_EQ(taken().back(), expected) << c.command;
    }
    // After all three commands the port is closed and the link is released.
    EXPECT_FALSE(state.comPort.IsOpen());
    EXPECT_FALSE(state.linkBusy.isBusy());
}

TEST_F(ConfigControl, RedLedCommandReachesTheDeviceOfTheWiredCn) {
    test::addDevice(model(), 0, 12, 1);
    sim.device().withState([](sim::ExpanderState& s) { s.memory.setRom(0x6000 + 8 * 12, 0x01); });
    openTab();
    selectRow("CN TMEK 0", 12);
    listMenu(39);
    EXPECT_EQ(captions, std::vector<std::string>{"Supervision of detector 12 Ostra 0"});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Supervision has successfully completed!"});
    bool written = false;
    sim.settle();
    // `|=` keeps the flag true once any 7-byte write-RAM frame carries 0x02 0x4C 0x48 in bytes 3
    // to 5.
    for (const auto& f : sim.device().requests())
        written |= f.size() == 7 && f[2] == EXP_CMD_WRITE_RAM && f[3] == 0x02 && f[4] == 0x4C && f[5] == 0x48;
    EXPECT_TRUE(written);
}

TEST_F(ConfigControl, RestartFromTheTreeRestartsTheExpanderOfTheSelectedRow) {
    openTab();
    // The CN's row has the entry, a child expander's row not.
    selectRow("System", 0);
    // The row listed under the System item is the CN's row, and its menu has no Supervision or
    // Programming submenus.
    EXPECT_EQ(listMenu(0), "cmd19 cmd43 - cmd30 cmd25 cmd31 - cmd37 cmd18");

    // With expander 1's row selected under the CN, the CN's tree entry restarts expander 1.
    selectRow("CN TMEK 0", 0);
    ASSERT_FALSE(list->selectedItems().isEmpty());
    {
        test::DialogScript script;
        script.then([this](QDialog* d) { captions.push_back(d->windowTitle().toStdString()); });
        test::onNextMenu([](QMenu* menu) { test::choose(menu, kCmdRestartExpander); });
        // The tree menu is opened on the current item, the CN, while expander 1's row stays
        // selected in the list.
        tab->OnTreeContextMenu(tree->visualItemRect(tree->currentItem()).center());
    }
    EXPECT_EQ(captions, std::vector<std::string>{"Expander resetting is in progress 1"});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Expander restart is successfully completed!"});
    const sim::MailboxBytes restart1{0x09, 0x40, 0x00, 0x0A};
    // Exactly one mailbox frame was routed, the restart for node 1.
    EXPECT_EQ(taken(), std::vector<sim::MailboxBytes>{restart1});
    network->withNode(1, [](const sim::ExpanderState& s) { EXPECT_EQ(s.restarts, 1); });

    // Without a row the tree item is restarted: the CN, directly.
    messages.clear();
    list->clearSelection();
    // With no row selected the restart goes straight to the CN. The network's record still holds
    // only the earlier frame, because nothing passed through the mailbox this time.
    tab->OnCommand(kCmdRestartExpander);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Expander restart is successfully completed!"});
    sim.device().withState([](const sim::ExpanderState& s) { EXPECT_EQ(s.restarts, 1); });
    EXPECT_EQ(taken().size(), 1u);
}

}  // namespace
}  // namespace vessari
