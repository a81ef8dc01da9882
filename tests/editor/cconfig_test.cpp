// The Configuration tab on the offscreen platform: tree, device list and statistics found by their ids.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/ui/cconfig.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

using test::addDevice;
using test::addExpander;
using test::addRouter;
using test::setComment;
using test::setDynamic;
using test::setSystemDevice;

// Counts UpdateTitle calls, so a test can see that refilling the list asked the main window to
// refresh its title.
class CountingMainWindow final : public MainWindowLink {
public:
    void UpdateTitle() override { ++titleUpdates; }
    int titleUpdates = 0;
};

// Opens the Configuration tab on a copied model. The clock and messages are declared before state,
// which is built from them.
class ConfigTab : public ::testing::Test {
protected:
    // Puts `m` into the program's model and opens the tab on it.
    void open(const SystemModel& m) {
        // A raw byte copy of the whole model into the program's state; the tab is built only after
        // it, so it fills from this content.
        std::memcpy(&state.model(), &m, sizeof m);
        tab = std::make_unique<CConfig>(state, mainWindow);
        tab->resize(900, 600);
        tab->show();
        // The tree, device list and statistics box are found by the object names "1002", "1005"
        // and "1001"; if any is missing, the test ends.
        tree = tab->findChild<QTreeWidget*>("1002");
        list = tab->findChild<QTableWidget*>("1005");
        statistics = tab->findChild<QPlainTextEdit*>("1001");
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(statistics, nullptr);
    }

    // Tree texts in display order, indented by level.
    std::vector<std::string> treeLines() const {
        std::vector<std::string> out;
        // Walks the tree depth-first with two spaces per level, so the expected vectors read like
        // the tree's indentation.
        for (int i = 0; i < tree->topLevelItemCount(); ++i) collect(tree->topLevelItem(i), 0, out);
        return out;
    }
    static void collect(QTreeWidgetItem* item, int depth, std::vector<std::string>& out) {
        out.push_back(std::string(depth * 2, ' ') + item->text(0).toStdString());
        // Every item that has children must be shown expanded, and a failure names the item.
        EXPECT_TRUE(item->childCount() == 0 || item->isExpanded()) << item->text(0).toStdString();
        for (int i = 0; i < item->childCount(); ++i) collect(item->child(i), depth + 1, out);
    }

    QTreeWidgetItem* findItem(const char* text) const {
        // Searches all levels for an exact text match and takes the first one found, or null when
        // there is none.
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    void select(const char* text) {
        QTreeWidgetItem* item = findItem(text);
        ASSERT_NE(item, nullptr) << text;
        // Clicks the item as a person would, so the tab's own selection handling runs.
        test::clickItem(tree, item);
    }

    std::vector<std::string> listRows() const {
        std::vector<std::string> out;
        for (int r = 0; r < list->rowCount(); ++r) {
            std::string line;
            for (int c = 0; c < list->columnCount(); ++c) {
                // Cells are joined with '|', so empty cells still show up as adjacent bars.
                if (c) line += '|';
                line += list->item(r, c)->text().toStdString();
            }
            out.push_back(line);
        }
        return out;
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    CountingMainWindow mainWindow;
    std::unique_ptr<CConfig> tab;
    QTreeWidget* tree = nullptr;
    QTableWidget* list = nullptr;
    QPlainTextEdit* statistics = nullptr;
};

// Five expanders, at nodes 0, 2, 4, 1 and 6. Node 4 is added with false as its last argument and
// is the one later expected to show as cut. Two devices go under node 2 and one system device
// under node 1.
std::unique_ptr<SystemModel> staticSystem() {
    auto m = test::emptyModel();
    addExpander(*m, 0, 0);
    setComment(*m, 0, 0, "\xD1\xEA\xEB\xE0\xE4");  // Cyrillic bytes of the field
    addExpander(*m, 2, 0x200);
    addExpander(*m, 4, 0x240, 0, false);
    addExpander(*m, 1, 0x300);
    addExpander(*m, 6, 0x3C0);
    // Device 3 is stored, not programmed and pending by radio, which the list shows as "-
    // (radio!)"; device 10 is only stored and shows "+".
    addDevice(*m, 2, 3, 1, 0,
              DeviceWordBits::Stored::kMask | DeviceWordBits::NotProgrammed::kMask |
                  DeviceWordBits::RadioPending::kMask);
    addDevice(*m, 2, 10, 13, 0, DeviceWordBits::Stored::kMask);
    setComment(*m, 2, 10, "\xC7\xE0\xEB");
    setSystemDevice(*m, 1, 0x08);
    return m;
}

TEST_F(ConfigTab, ShowsTheStaticTreeAndTheListOfTheSelectedExpander) {
    open(*staticSystem());
    EXPECT_EQ(tab->objectName().toStdString(), "dialog130");
    // Expected nesting: system devices and the central node sit under System, TMEK 1 and 2 under
    // the central node, TMEK 6 under 1, and TMEK 4 under 2.
    const std::vector<std::string> expected = {
        "System",     "  System devices", "    1 Keypad KM-R", "  CN TMEK 0 (Склад)",
        "    TMEK 1", "      TMEK 6",     "    TMEK 2",        "      TMEK 4",
    };
    EXPECT_EQ(treeLines(), expected);
    EXPECT_TRUE(findItem("CN TMEK 0 (Склад)")->font(0).bold());
    EXPECT_TRUE(findItem("TMEK 4")->data(0, CConfig::kCutRole).toBool());
    EXPECT_EQ(findItem("TMEK 2")->data(0, CConfig::kItemDataRole).toUInt(), 0x2200u);
    EXPECT_EQ(findItem("TMEK 2")->data(0, CConfig::kImageRole).toInt(), 2);
    EXPECT_EQ(list->rowCount(), 0);  // nothing selected yet

    select("TMEK 2");
    // Columns are name, address, kind, partition, state and comment; the sub-expander row leaves
    // partition and comment empty.
    const std::vector<std::string> rows = {
        "TMEK 4|2.1.0.0.0|Expander||+|",
        "Tamrel-R|2.0.0.0.0:3|PIR detector|1|- (radio!)|",
        "Calvine-R|2.0.0.0.0:10|Voice Sounder|1|+|Зал",
    };
    EXPECT_EQ(listRows(), rows);
    EXPECT_EQ(list->item(0, 0)->data(CConfig::kItemDataRole).toUInt(), 0x00049000u);
    EXPECT_TRUE(list->item(0, 0)->data(CConfig::kCutRole).toBool());
    EXPECT_EQ(list->item(2, 0)->data(CConfig::kImageRole).toInt(), 26);
    EXPECT_EQ(list->item(1, 3)->textAlignment(), int(Qt::AlignCenter));

    // The statistics text is compared whole, including the trailing spaces after each count.
    EXPECT_EQ(statistics->toPlainText().toStdString(),
              "Devices quantity: 8 \nExpanders: 5 \nSecurity detectors: 1 \nFire detectors: 0 \n"
              "________________\nPredict. traffic: 1.19 %");

    // Selecting the root lists only the central node; selecting a system device lists nothing.
    select("System");
    EXPECT_EQ(listRows(), std::vector<std::string>{"CN (TMEK 0) |0|Expander||+|Склад"});
    select("1 Keypad KM-R");
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(ConfigTab, HeaderClicksSortEachColumnAndMoveTheMark) {
    auto m = staticSystem();
    // A third device under node 2, whose partition shows as "5", the largest value in column 3.
    addDevice(*m, 2, 7, 2, 2, DeviceWordBits::Partition::set(0, 4));
    open(*m);
    select("TMEK 2");
    QHeaderView* header = list->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);  // the sort-up mark

    test::clickCell(list, 3);  // Calvine-R keeps its selection through the sort
    // Device numbers after the colon compare as numbers (10 before 7), and the sub-expander row
    // comes last.
    test::clickHeader(list, 1);      // no mark yet: descending
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    std::vector<std::string> addresses;
    for (int r = 0; r < list->rowCount(); ++r) addresses.push_back(list->item(r, 1)->text().toStdString());
    EXPECT_EQ(addresses,
              (std::vector<std::string>{"2.0.0.0.0:10", "2.0.0.0.0:7", "2.0.0.0.0:3", "2.1.0.0.0"}));
    EXPECT_EQ(list->selectionModel()->selectedRows().value(0).row(), 0);

    // A second click on the same column flips the order to ascending.
    test::clickHeader(list, 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(list->item(0, 1)->text().toStdString(), "2.1.0.0.0");

    test::clickHeader(list, 3);
    EXPECT_EQ(list->item(0, 3)->text().toStdString(), "5");
    test::clickHeader(list, 3);
    EXPECT_EQ(list->item(0, 3)->text().toStdString(), "");  // the expander row: partition 0

    // Names compare byte by byte: descending starts with "Tamrel-R" and ascending with
    // "Calvine-R", and "TMEK 4" falls between them because 'M' is below 'a'.
    test::clickHeader(list, 0);  // descending, byte-wise
    EXPECT_EQ(list->item(0, 0)->text().toStdString(), "Tamrel-R");
    test::clickHeader(list, 0);
    EXPECT_EQ(list->item(0, 0)->text().toStdString(), "Calvine-R");
}

TEST_F(ConfigTab, RebuildsKeepTheRecordsHandleWordsAndRemapTheItems) {
    auto m = staticSystem();
    // A TreeItem value that the tab does not set, used to show that rebuilding leaves the model's
    // handle words alone.
    m->Expanders[2].TreeItem = 0xDEADBEEF;  // whatever a file holds stays
    open(*m);
    auto before = std::make_unique<SystemModel>();
    std::memcpy(before.get(), &state.model(), sizeof(SystemModel));
    tab->FillTree();
    tab->FillDeviceList();
    // Filling the tree and the list again changes no byte of the model.
    EXPECT_EQ(std::memcmp(before.get(), &state.model(), sizeof(SystemModel)), 0);
    EXPECT_EQ(state.model().Expanders[2].TreeItem, 0xDEADBEEFu);

    // treeItemOfNode maps a node number to its item in the rebuilt tree; node 3 has no expander
    // yet, so it maps to null.
    ASSERT_NE(tab->treeItemOfNode(4), nullptr);
    EXPECT_EQ(tab->treeItemOfNode(4)->text(0).toStdString(), "TMEK 4");
    EXPECT_EQ(tab->treeItemOfNode(0)->text(0).toStdString(), "CN TMEK 0 (Склад)");
    EXPECT_EQ(tab->treeItemOfNode(3), nullptr);

    // The model changes, the tree follows; the list of the old selection goes with it.
    select("TMEK 2");
    EXPECT_EQ(list->rowCount(), 3);
    // Node 3 is added directly to the model; treeItemOfNode finds it only after FillTree rebuilds
    // the tree.
    addExpander(state.model(), 3, 0x100);
    tab->FillTree();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(tab->treeItemOfNode(3)->text(0).toStdString(), "TMEK 3");
}

TEST_F(ConfigTab, RefillReselectsTheRememberedRowAndUpdatesTheTitle) {
    open(*staticSystem());
    select("TMEK 2");
    // Selects row 2; FillDeviceList must restore that row as both selected and current, and ask
    // for a title update.
    test::clickCell(list, 2);
    const int titles = mainWindow.titleUpdates;
    tab->FillDeviceList();
    EXPECT_EQ(list->selectionModel()->selectedRows().value(0).row(), 2);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_GT(mainWindow.titleUpdates, titles);

    // A row index beyond the new list selects nothing.
    state.model().Expanders[2].Devices[10].DeviceWord = 0;
    state.model().Expanders[2].Devices[3].DeviceWord = 0;
    tab->FillDeviceList();
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
}

TEST_F(ConfigTab, ClickOrMenuInTheTreeTouchesANewSystem) {
    open(*staticSystem());
    // untouchedNew marks a new system that no one has touched yet; both a left click and a right
    // click on the tree clear it.
    state.untouchedNew = true;
    // The item's rectangle is taken while the tree is still as it was opened, for the right click
    // later.
    const QRect rect = tree->visualItemRect(findItem("TMEK 1"));
    test::clickItem(tree, findItem("TMEK 1"));
    EXPECT_FALSE(state.untouchedNew);
    EXPECT_EQ(listRows(), std::vector<std::string>{"TMEK 6|3.3.0.0.0|Expander||+|"});

    state.untouchedNew = true;
    std::vector<std::string> entries;
    test::onNextMenu([&entries](QMenu* menu) { entries = test::menuEntries(menu); });
    test::rightClickAt(tree, rect.center());
    EXPECT_FALSE(state.untouchedNew);
    // The context menu lists command names in this order, with "-" for each separator.
    EXPECT_EQ(entries, (std::vector<std::string>{"cmd13", "cmd16", "-", "cmd21", "cmd42", "-", "cmd30",
                                                 "cmd26", "-", "cmd14"}));
}

// With no expanders the tree is just the root, traffic is 0.00 % and no system devices are
// reported.
TEST_F(ConfigTab, EmptyModelShowsOnlyTheRoot) {
    open(*test::emptyModel());
    EXPECT_EQ(treeLines(), std::vector<std::string>{"System"});
    select("System");
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_TRUE(statistics->toPlainText().endsWith("Predict. traffic: 0.00 %"));
    EXPECT_FALSE(tab->HasSystemDevices());
}

// With dynamic routing the root's caption gains a suffix. The root holds eight system devices and
// the central node, whose 31 items end with the routers.
TEST_F(ConfigTab, FullDynamicSystem) {
    open(*test::fullDynamicSystem());
    EXPECT_TRUE(tab->HasSystemDevices());
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0).toStdString(), "System (with dynamic routing)");
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->childCount(), 8);
    EXPECT_EQ(root->child(0)->child(7)->text(0).toStdString(), "8 MS, type 6");
    QTreeWidgetItem* cn = root->child(1);
    EXPECT_EQ(cn->text(0).toStdString(), "CN TMEK 0 (node)");
    ASSERT_EQ(cn->childCount(), 31);
    EXPECT_EQ(cn->child(14)->text(0).toStdString(), "TMEK 15 (node)");
    EXPECT_EQ(cn->child(30)->text(0).toStdString(), "Ostra-M 15");

    // Expander 15 lists 63 devices, the last at "15:63"; selecting a router lists nothing.
    select("TMEK 15 (node)");
    ASSERT_EQ(list->rowCount(), 63);
    EXPECT_EQ(list->item(62, 1)->text().toStdString(), "15:63");
    select("Ostra-M 15");
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_TRUE(
        statistics->toPlainText().startsWith("Devices quantity: 801 \nExpanders: 16 \nRouters: 16 \n"));
}

// The port opens on the simulator's path, which is set before the tab exists. Resetting the
// pointer destroys the tab, and the port must be closed afterwards.
TEST_F(ConfigTab, DestroyingTheTabClosesThePort) {
    sim::SimulatedExpander expander(clock);
    std::strcpy(state.settings.PortPath, expander.portPath().c_str());
    open(*test::emptyModel());
    ASSERT_EQ(state.comPort.Open(), kOpenOk);
    tab.reset();
    EXPECT_FALSE(state.comPort.IsOpen());
}

}  // namespace
}  // namespace vessari
