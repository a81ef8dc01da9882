// The routing dialog, the system sheet from the tree's root and its signal-line pages, through the widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/ui/cconfig.h"
#include "editor/ui/crouting_type.h"
#include "platform/virtual_clock.h"
#include "tests/core/ui/null_main_window.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/find_child.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

using test::child;
using test::NullMainWindow;

// Collects the tab captions of the first tab widget found in the dialog, or returns an empty list
// when the dialog has none.
std::vector<std::string> tabTexts(QDialog* sheet) {
    std::vector<std::string> out;
    auto* tabs = sheet->findChild<QTabWidget*>();
    for (int i = 0; tabs && i < tabs->count(); ++i) out.push_back(tabs->tabText(i).toStdString());
    return out;
}

// clock and messages are declared before state because state's initializer uses them, and members
// are built in declaration order.
class SystemSheet : public ::testing::Test {
protected:
    void open(const SystemModel& m) {
        // Copies the given model bytewise over the state's model, then builds and shows a new
        // config tab, which replaces any tab from a previous open. It then clicks the first
        // top-level item of the tree named 1002.
        std::memcpy(&state.model(), &m, sizeof m);
        tab = std::make_unique<CConfig>(state, mainWindow);
        tab->show();
        tree = tab->findChild<QTreeWidget*>("1002");
        test::clickItem(tree, tree->topLevelItem(0));
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    NullMainWindow mainWindow;
    std::unique_ptr<CConfig> tab;
    QTreeWidget* tree = nullptr;
};

TEST_F(SystemSheet, RootMenuOrder) {
    auto m = test::emptyModel();
    open(*m);
    // onNextMenu hooks the next menu shown. The context-menu call below opens that menu at the
    // root item's centre, and the check runs inside it.
    test::onNextMenu([](QMenu* menu) {
        EXPECT_EQ(test::menuEntries(menu),
                  (std::vector<std::string>{"cmd17", "cmd11", "-", "cmd44", "-", "cmd12"}));
    });
    tab->OnTreeContextMenu(tree->visualItemRect(tree->topLevelItem(0)).center());
}

// Command 12 shows the sheet dialog; the script step checks its tabs and rejects it. A type 0 CN
// gets the Sorvel-512 page unless its subtype is 0x10, and rejecting leaves the model marked
// saved.
TEST_F(SystemSheet, PagesByTheCentralNode) {
    struct Case {
        int type;
        std::uint32_t subtype;
        std::vector<std::string> tabs;
    };
    const Case cases[] = {
        {0, 0, {"General", "Sorvel-512"}}, {0, 0x10, {"General"}},  // TMEK-I
    };
    // Each case builds a fresh model and reopens the tab, so the cases share nothing.
    for (const Case& c : cases) {
        auto m = test::emptyModel();
        test::addExpander(*m, 0, 0, c.type);
        m->ExpanderSubtype[0] = c.subtype;
        setSaved(*m, true);
        open(*m);
        // The script must be set up before OnCommand, because its steps run on the dialogs as they
        // open during that call.
        test::DialogScript script;
        script.then([&c](QDialog* d) {
            EXPECT_EQ(tabTexts(d), c.tabs);
            d->reject();
        });
        tab->OnCommand(12);
        EXPECT_TRUE(isSaved(state.model()));
    }
}

// Expander 1's partition 4 uses global partition 3, so the Sorvel list shows one row, R. 3, with
// Sorvel number 3 taken from SorvelPartitionNumbers[2] and no code, since all codes start as 0xFF.
TEST_F(SystemSheet, SorvelCodeThroughThePasswordDialog) {
    auto m = test::emptyModel();
    test::addExpander(*m, 0, 0);
    test::addExpander(*m, 1, 0x100);
    PartitionBits::GlobalPartition::assign(m->Expanders[1].Partitions[4].Word0, 3);
    std::memset(m->GlobalPartitionCodes, 0xFF, sizeof m->GlobalPartitionCodes);
    for (int g = 0; g < kGlobalPartitionCount; ++g)
        m->SorvelPartitionNumbers[g] = static_cast<std::uint8_t>(g + 1);
    m->GlobalPartitionCodes[5][0] = 0x11;  // unused: lost when the page shows
    m->JammingLevel = 30;
    m->JammingDuration = 5;
    open(*m);

    test::DialogScript script;
    // Steps run in the order the dialogs open: the first on the sheet, the second on the password
    // dialog that the double-click opens. That dialog closes before the row is checked again.
    script
        .then([](QDialog* d) {
            auto* tabs = d->findChild<QTabWidget*>();
            test::clickTab(tabs, 1);
            QWidget* page = d->findChild<QWidget*>("dialog164");
            // Ticking 1013 switches Sorvel support on, as the flag checked after OK confirms.
            test::clickButton(child<QCheckBox>(page, "1013"));
            auto* list = child<QTableWidget>(page, "1005");
            ASSERT_EQ(list->rowCount(), 1);
            EXPECT_EQ(list->item(0, 0)->text().toStdString(), "R. 3");
            EXPECT_EQ(list->item(0, 1)->text().toStdString(), "3");
            EXPECT_EQ(list->item(0, 2)->text().toStdString(), " ");
            // The double-click opens the partition dialog and runs the next step inside it. Once
            // it closes, the row shows "+" for a set code and the new number 7.
            test::doubleClickCell(list, 0, 0);
            EXPECT_EQ(list->item(0, 2)->text().toStdString(), "+");
            EXPECT_EQ(list->item(0, 1)->text().toStdString(), "7");
            test::clickButton(child<QPushButton>(d, "IDOK"));
        })
        .then([this](QDialog* d) {
            EXPECT_EQ(d->objectName(), "dialog184");
            EXPECT_EQ(d->windowTitle().toStdString(), "Global partition N 3");
            // Two digits are refused with a message and the dialog stays open, so the later key
            // clicks append to the same field.
            test::retype(child<QSpinBox>(d, "1047"), "7");
            auto* code = child<QLineEdit>(d, "1001");
            QTest::keyClicks(code, "12");
            test::clickButton(child<QPushButton>(d, "IDOK"));
            EXPECT_EQ(messages.texts().back(), "Partition access password must consist of 4 numbers!");
            QTest::keyClicks(code, "a34");  // a letter is not taken
            EXPECT_EQ(code->text().toStdString(), "1234");
            QTest::keyClicks(child<QLineEdit>(d, "1002"), "1234");
            test::clickButton(child<QPushButton>(d, "IDOK"));
        });
    tab->OnCommand(12);

    const SystemModel& after = state.model();
    // The code 1234 is stored as the two bytes 0x12 and 0x34, read raw from the model.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&after)[73978], 0x12);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&after)[73979], 0x34);
    // Global partition 3 maps to index 2 of the Sorvel numbers. Index 5 serves no partition, so
    // its number is cleared to 0xFF along with its code.
    EXPECT_EQ(after.SorvelPartitionNumbers[2], 7);
    EXPECT_EQ(after.GlobalPartitionCodes[5][0], 0xFF);
    EXPECT_EQ(after.SorvelPartitionNumbers[5], 0xFF);
    EXPECT_TRUE(SystemFlagsBits::SorvelSupport::test(after.SystemFlags));
    // Only the CN's expander 0 is marked changed, the same reach a Sorvel change has in the marks
    // tests.
    EXPECT_TRUE(ExpanderStateBits::Changed::test(after.Expanders[0].ExpanderState));
    EXPECT_FALSE(ExpanderStateBits::Changed::test(after.Expanders[1].ExpanderState));
}

// The CN has type 1 and expander 3 sits at 0x300. With the table all 0xFF, every row starts
// unassigned.
TEST_F(SystemSheet, Lumeri2KAddressThroughItsDialog) {
    auto m = test::emptyModel();
    test::addExpander(*m, 0, 0, 1);
    test::addExpander(*m, 3, 0x300);
    std::memset(m->Lumeri2KTable, 0xFF, sizeof m->Lumeri2KTable);
    m->JammingLevel = 30;
    open(*m);

    test::DialogScript script;
    script
        .then([](QDialog* d) {
            test::clickTab(d->findChild<QTabWidget*>(), 1);
            QWidget* page = d->findChild<QWidget*>("dialog165");
            auto* table = child<QTableWidget>(page, "1005");
            ASSERT_EQ(table->rowCount(), 64);
            // Double-clicking row 1 opens the address dialog for address 2 and runs the next step.
            // Afterwards the row shows expander 3 and, for partition item 4, the number 5.
            test::doubleClickCell(table, 1, 0);
            EXPECT_EQ(table->item(1, 1)->text().toStdString(), "3");
            EXPECT_EQ(table->item(1, 2)->text().toStdString(), "5");
            auto* loop = child<QComboBox>(page, "1014");
            // The loop-supervision list has two items; picking item 1 stores LoopSupervision 2.
            ASSERT_EQ(loop->count(), 2);
            test::choose(loop, 1);
            test::clickButton(child<QPushButton>(d, "IDOK"));
        })
        .then([](QDialog* d) {
            EXPECT_EQ(d->objectName(), "dialog171");
            EXPECT_EQ(child<QLineEdit>(d, "1001")->text().toStdString(), "2");
            auto* partition = child<QComboBox>(d, "1015");
            EXPECT_FALSE(partition->isEnabled());
            // Expander item n+1 is expander n. Item 16 offers 15 partitions, and item 4, expander
            // 3, enables the partition list.
            test::choose(child<QComboBox>(d, "1014"), 16);  // expander 15
            EXPECT_EQ(partition->count(), 15);
            test::choose(child<QComboBox>(d, "1014"), 4);  // expander 3
            EXPECT_TRUE(partition->isEnabled());
            test::choose(partition, 4);
            test::clickButton(child<QPushButton>(d, "IDOK"));
        });
    tab->OnCommand(12);
    // Model byte 9 ends as 0x34, which carries expander 3 and partition item 4 in its two nibbles.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&state.model())[9], 0x34);
    EXPECT_EQ(ModelFlagsBits::LoopSupervision::get(state.model().ModelFlags), 2u);
}

// The CN has type 2, with devices in slots 1 and 2. Every table entry starts as 0xFFFF except
// entry 255, which lies past the rows shown.
TEST_F(SystemSheet, Lumeri240BaseFillAndAddressDialog) {
    auto m = test::emptyModel();
    test::addExpander(*m, 0, 0, 2);
    test::addDevice(*m, 0, 1, 2);
    test::addDevice(*m, 0, 2, 3);
    for (auto& entry : m->Lumeri240Table) entry = 0xFFFF;
    m->Lumeri240Table[255] = 1;
    m->JammingLevel = 30;
    open(*m);

    test::DialogScript script;
    script
        .then([this](QDialog* d) {
            test::clickTab(d->findChild<QTabWidget*>(), 1);
            QWidget* page = d->findChild<QWidget*>("dialog170");
            auto* table = child<QTableWidget>(page, "1005");
            auto* base = child<QLineEdit>(page, "1001");
            // The base field sets the first address. Base 1 gives 240 rows, base 10 gives rows 10
            // to 240, which is 231 rows, and base 241 gives 241 rows starting at 0.
            EXPECT_EQ(base->text().toStdString(), "1");
            EXPECT_EQ(table->rowCount(), 240);
            base->selectAll();
            QTest::keyClicks(base, "10");
            EXPECT_EQ(table->rowCount(), 231);
            EXPECT_EQ(table->item(0, 0)->text().toStdString(), "10");
            base->selectAll();
            QTest::keyClicks(base, "241");
            EXPECT_EQ(table->rowCount(), 241);
            EXPECT_EQ(table->item(0, 0)->text().toStdString(), "0");

            // The fill first asks whether to show child radio expanders. With the answer No, it
            // resets the base to 1, and row 2's third column starts with 2.
            messages.answer(MsgAnswer::No);
            test::onNextMenu([](QMenu* menu) {
                auto* fill = menu->findChild<QAction*>("fillTable");
                ASSERT_NE(fill, nullptr);
                fill->trigger();
            });
            // The signal is emitted directly, so the menu opens without a real right click; the
            // hooked step triggers the fillTable action.
            emit table->customContextMenuRequested(QPoint(5, 5));
            EXPECT_EQ(messages.texts().back(), "Represent child radioexpanders in SL?");
            EXPECT_EQ(base->text().toStdString(), "1");
            EXPECT_EQ(table->item(2, 2)->text().toStdString().substr(0, 2), "2 ");

            test::clickCell(table, 2);
            // Delete clears the selected row 2, shown as "-".
            QTest::keyClick(table, Qt::Key_Delete);
            EXPECT_EQ(table->item(2, 2)->text().toStdString(), "-");
            // Double-clicking row 3 opens the device dialog for address 4 and runs the next step.
            test::doubleClickCell(table, 3, 0);
            test::clickButton(child<QPushButton>(d, "IDOK"));
        })
        .then([this](QDialog* d) {
            EXPECT_EQ(d->objectName(), "dialog166");
            auto* device = child<QComboBox>(d, "1015");
            // The device list stays disabled until a node is picked. Picking item 1, the CN, fills
            // it with three entries.
            EXPECT_FALSE(device->isEnabled());
            test::choose(child<QComboBox>(d, "1014"), 1);  // the CN
            ASSERT_EQ(device->count(), 3);
            test::choose(device, 1);  // device 1 shows at address 2 already
            // OK with a device already shown elsewhere brings up the message and keeps the dialog
            // open, so a second pick can follow.
            test::clickButton(child<QPushButton>(d, "IDOK"));
            EXPECT_EQ(messages.texts().back(),
                      "Selected device is being displayed\nin the signal line at address 2!");
            test::choose(device, 2);
            test::clickButton(child<QPushButton>(d, "IDOK"));
        });
    tab->OnCommand(12);
    // With base 1, row r holds address r+1, and the table is indexed by address. So the fill set
    // entries 1 and 2, the delete left entry 3 at 0xFFFF, the dialog's pick set entry 4, and entry
    // 255 keeps its 1.
    const std::uint16_t* table = state.model().Lumeri240Table;
    EXPECT_EQ(table[1], 0x0000);
    EXPECT_EQ(table[2], 0x0008);
    EXPECT_EQ(table[3], 0xFFFF);
    EXPECT_EQ(table[4], 0x0108);
    EXPECT_EQ(table[255], 1);
}

// Subtype 0x10 leaves the General page alone in the sheet, found by its name dialog146.
TEST_F(SystemSheet, JammingThroughTheGeneralPage) {
    auto m = test::emptyModel();
    test::addExpander(*m, 0, 0);
    m->ExpanderSubtype[0] = 0x10;  // TMEK-I: no signal-line page
    test::addDevice(*m, 0, 3, 1);
    m->JammingLevel = 30;
    m->JammingDuration = 5;
    setSaved(*m, true);
    open(*m);

    test::DialogScript script;
    script.then([this](QDialog* d) {
        QWidget* page = d->findChild<QWidget*>("dialog146");
        auto* duration = child<QComboBox>(page, "1027");
        // The duration combo lists six values and is editable. Typing 300 is refused on OK with a
        // range message, and the dialog stays open for the next pick.
        ASSERT_EQ(duration->count(), 6);
        EXPECT_EQ(duration->currentText().toStdString(), "5");
        duration->lineEdit()->selectAll();
        QTest::keyClicks(duration->lineEdit(), "300");
        test::clickButton(child<QPushButton>(d, "IDOK"));
        EXPECT_EQ(messages.texts().back(), "Please enter an integer between 0 and 255.");
        test::choose(duration, 3);                        // "10"
        test::choose(child<QComboBox>(page, "1022"), 5);  // "55"
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    tab->OnCommand(12);
    const SystemModel& after = state.model();
    EXPECT_EQ(after.JammingDuration, 10);
    EXPECT_EQ(after.JammingLevel, 55);
    // The jamming change clears the saved flag and marks expanders and routers, including index 9,
    // which the model never added. The device word on expander 0 stays as it was.
    EXPECT_FALSE(isSaved(after));
    EXPECT_TRUE(ExpanderStateBits::Changed::test(after.Expanders[9].ExpanderState));
    EXPECT_TRUE(RouterFlagsBits::Changed::test(after.Routers[9].RouterFlags));
    // m still holds the model as built, because open copied it, so it serves as the value before
    // the change.
    EXPECT_EQ(after.Expanders[0].Devices[3].DeviceWord, m->Expanders[0].Devices[3].DeviceWord);
}

// The dialog starts from 0, and clicking 1007 asks for confirmation with OK and Cancel. Cancel
// puts the check back on 1008. OK keeps 1007, and after the dialog's own OK, m_nRouting is 1 and
// m_nCheck is 0.
TEST(RoutingType, CancelledConfirmationPutsStaticBack) {
    test::ScriptedMessages messages;
    CRoutingType dialog(0, messages);
    dialog.show();
    messages.answer(MsgAnswer::Cancel);
    test::clickButton(child<QRadioButton>(&dialog, "1007"));
    EXPECT_TRUE(child<QRadioButton>(&dialog, "1008")->isChecked());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Confirmation request");
    EXPECT_EQ(messages.shown()[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(messages.shown()[0].text.substr(0, 40), "Attention! Use of dynamic routing (DR) l");
    messages.answer(MsgAnswer::Ok);
    test::clickButton(child<QRadioButton>(&dialog, "1007"));
    test::clickButton(child<QPushButton>(&dialog, "IDOK"));
    EXPECT_EQ(dialog.m_nRouting, 1);
    EXPECT_EQ(dialog.m_nCheck, 0);
}

}  // namespace
}  // namespace vessari
