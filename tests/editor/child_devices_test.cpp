// Child devices in the Configuration tab, through the real widgets on the offscreen platform: adding from
// the catalogue, the sheet's period rule, and deleting with the Delete key.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/child_device_rules.h"
#include "editor/ui/cadd_device_new.h"
#include "editor/ui/cconfig.h"
#include "platform/virtual_clock.h"
#include "tests/editor/child_sheet_fixture.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/find_child.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

using test::child;

using test::clickOk;
using test::pick;
using ChildDevices = test::ChildSheetFixture;

// The exact text the sheet shows when a control and supervision pair breaks the rule; two tests
// here compare their messages with it.
const std::string kPeriodRule =
    "Device supervision period should be more as minimum\ntwo periods of control signals transmitting !";

// Adds through the tree's context menu and the catalogue dialog, then the property sheet opened
// for the new device.
TEST_F(ChildDevices, TwoCallPointsAddedFromTheCatalogue) {
    show();
    // The steps are queued before the menu action below, which opens first the catalogue dialog
    // and then the sheet.
    test::DialogScript script;
    script
        .then([](QDialog* d) {
            EXPECT_EQ(d->objectName(), "dialog194");
            EXPECT_EQ(d->windowTitle(), "Add a child device");
            auto* fire = child<QListWidget>(d, "1006");
            // Clicks item 6 of fire list 1006; list 1008 must end up with no selection.
            const QRect at = fire->visualItemRect(fire->item(6));  // "MQ-R (Fire Call Point)"
            QTest::mouseClick(fire->viewport(), Qt::LeftButton, {}, at.center());
            EXPECT_TRUE(child<QListWidget>(d, "1008")->selectedItems().isEmpty());
            auto* quantity = child<QLineEdit>(d, "1001");
            // Selecting all first makes the typed "2" replace the field's contents.
            quantity->selectAll();
            QTest::keyClicks(quantity, "2");
            clickOk(d);
        })
        .then([](QDialog* d) {
            // The sheet shows the first new address, which its field 1001 writes as "01".
            EXPECT_EQ(d->windowTitle(), "Properties of the manual call point MQ-R (address 0) Ostra 0");
            EXPECT_EQ(child<QLineEdit>(d, "1001")->text(), "01");
            clickOk(d);
        });
    // Entry 16 of the context menu is the one chosen here to start adding.
    test::onNextMenu([](QMenu* menu) { test::choose(menu, 16); });
    // Right-clicks the first child of the tree's first top-level item, the node the fixture
    // selected.
    tab->OnTreeContextMenu(tree->visualItemRect(tree->topLevelItem(0)->child(0)).center());

    // Both call points get type 5 and radio byte 0x37, and slot 3 stays empty, so exactly the
    // typed quantity was placed.
    for (int slot : {1, 2}) {
        EXPECT_TRUE(isDevicePresent(device(slot))) << slot;
        EXPECT_EQ(deviceType(device(slot)), 5) << slot;
        EXPECT_EQ(device(slot).RadioSettings[0], 0x37) << slot;
    }
    EXPECT_FALSE(isDevicePresent(device(3)));
    // Slot 2 has a row, so the device list was refilled after the add.
    EXPECT_GE(rowOf(2), 0);
    EXPECT_FALSE(isSaved(model()));
}

// The arrows step the quantity 1-32, but any quantity 1-63 can be typed; others are refused and the dialog
// stays open.
TEST_F(ChildDevices, TheCatalogueTakesATypedQuantityUpTo63) {
    const struct {
        const char* typed;
        int quantity;  // 0: refused
    } cases[] = {{"1", 1}, {"32", 32}, {"33", 33}, {"40", 40}, {"63", 63}, {"0", 0}, {"64", 6}};
    for (const auto& c : cases) {
        test::ScriptedMessages said;
        // Each case gets its own dialog and message sink, so messages are checked one case at a
        // time.
        CAddDeviceNew dialog(AddDeviceCategories(model(), 0), {}, said);
        dialog.show();
        auto* quantity = child<QLineEdit>(&dialog, "1001");
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClicks(quantity, c.typed);
        test::clickButton(child<QPushButton>(&dialog, "IDOK"));
        // Refused quantities leave the dialog visible and show the range message once.
        if (c.quantity == 0) {
            EXPECT_TRUE(dialog.isVisible()) << c.typed;
            EXPECT_EQ(said.texts(), std::vector<std::string>{"Please enter an integer between 1 and 63."});
            continue;
        }
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
        // m_nQuantity holds the quantity the dialog accepted.
        EXPECT_EQ(dialog.m_nQuantity, c.quantity) << c.typed;
        EXPECT_TRUE(said.texts().empty()) << c.typed;
    }
}

TEST_F(ChildDevices, TheQuantityArrowsStayWithin1To32) {
    CAddDeviceNew dialog(AddDeviceCategories(model(), 0), {}, messages);
    dialog.show();
    // The arrows of spin box 1092 step the number in line edit 1001.
    auto* spin = child<QSpinBox>(&dialog, "1092");
    auto* quantity = child<QLineEdit>(&dialog, "1001");
    quantity->setFocus();
    quantity->selectAll();
    // From 31, two steps up stop at 32; from 2, two steps down stop at 1.
    QTest::keyClicks(quantity, "31");
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(quantity->text(), "32");
    quantity->selectAll();
    QTest::keyClicks(quantity, "2");
    QTest::keyClick(spin, Qt::Key_Down);
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(quantity->text(), "1");
}

TEST_F(ChildDevices, SupervisionMustOutlastTwoControlPeriods) {
    ChildDeviceRecord& d = test::addDevice(model(), 0, 5, 1);
    d.RadioSettings[0] = 0x77;  // control period index 1
    // Supervision on with stored period 2, which the reopened sheet shows as "9 min".
    DeviceWordBits::SupervisionPeriod::assign(d.DeviceWord, 2);
    DeviceWordBits::Supervision::assign(d.DeviceWord, 1);
    // Marked saved, so the check below shows the accepted change clears it.
    setSaved(model(), true);
    show();
    {
        test::DialogScript script;
        script
            .then([](QDialog* d) {
                EXPECT_EQ(d->windowTitle(), "Properties of detector Tamrel-R (address 5) Ostra 0");
                pick(d, "1014", 3);  // "2 min"
                pick(d, "1015", 1);  // "3 min"
                clickOk(d);
            })
            .then([](QDialog* d) {
                // Shown again with the periods as they are stored.
                EXPECT_EQ(child<QComboBox>(d, "1014")->currentText(), "32 sec");
                EXPECT_EQ(child<QComboBox>(d, "1015")->currentText(), "9 min");
                // Only the control period is changed, and "2 min" with "9 min" passes the rule.
                pick(d, "1014", 3);
                clickOk(d);
            });
        // The first OK is refused with the message, the sheet opens again and the second step
        // runs.
        openSheet(5);
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kPeriodRule});
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    // Bits 2-3 of radio byte 0 hold the control period: 0x77 gives (0x77 >> 2) & 3 = 1 before, and
    // the accepted "2 min" stores 3.
    EXPECT_EQ((d.RadioSettings[0] >> 2) & 3, 3);
    EXPECT_EQ(DeviceWordBits::SupervisionPeriod::get(d.DeviceWord), 2u);
    EXPECT_TRUE(DeviceWordBits::Supervision::test(d.DeviceWord));
    // The accepted change marks the device as not programmed.
    EXPECT_TRUE(DeviceWordBits::NotProgrammed::test(d.DeviceWord));
    EXPECT_FALSE(DeviceWordBits::RadioPending::test(d.DeviceWord));  // a command carries the period
    EXPECT_FALSE(isSaved(model()));
}

TEST_F(ChildDevices, KeyfobWithoutControlSignalsMustGoUnsupervised) {
    ChildDeviceRecord& d = test::addDevice(model(), 0, 7, 4);
    d.RadioSettings[0] = 0xF0;
    DeviceWordBits::SupervisionPeriod::assign(d.DeviceWord, 2);
    show();
    test::DialogScript script;
    script
        .then([](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), "Properties of the keyfob GYT (address 7) 0");
            // For a keyfob, item 3 of the control list is "off".
            EXPECT_EQ(child<QComboBox>(d, "1014")->itemText(3), "off");
            pick(d, "1014", 3);
            clickOk(d);  // supervision "9 min" with control "off"
        })
        .then([](QDialog* d) {
            // Setting supervision to item 3 as well passes the rule, because with control "off" it
            // is then off too.
            pick(d, "1014", 3);
            pick(d, "1015", 3);
            clickOk(d);
        });
    openSheet(7);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kPeriodRule});
    // For a keyfob, supervision item 3 is stored as period 3 with the Supervision bit cleared.
    EXPECT_EQ(DeviceWordBits::SupervisionPeriod::get(d.DeviceWord), 3u);
    EXPECT_FALSE(DeviceWordBits::Supervision::test(d.DeviceWord));
    EXPECT_EQ((d.RadioSettings[0] >> 2) & 3, 3);
}

// The kind's own controls sit on the "General" page below the common ones; whether a change needs the device
// reprogrammed by hand (bit 8) depends on whether a remote command can carry it.
TEST_F(ChildDevices, TamrelSettingsChangedOnTheGeneralPageMarkTheDevice) {
    struct Case {
        const char* what;
        void (*change)(QDialog*);
        std::uint8_t r0;
        bool radioPending;
    };
    // Indication off turns 0x77 into 0x76, clearing bit 0, and needs radio registration;
    // sensitivity item 2 turns it into 0xB7, changing bits 6-7, without registration.
    const Case cases[] = {
        {"indicate alarm off", [](QDialog* d) { test::clickButton(child<QCheckBox>(d, "1013")); }, 0x76, true},
        {"sensitivity reduced", [](QDialog* d) { pick(d, "1027", 2); }, 0xB7, false},
    };
    ChildDeviceRecord& d = test::addDevice(model(), 0, 5, 1);
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.RadioSettings[0] = 0x77;  // alarm and battery shown, "Normal", control period "32 sec"
        d.RadioSettings[1] = 0x00;
        DeviceWordBits::SupervisionPeriod::assign(d.DeviceWord, 2);
        DeviceWordBits::Supervision::assign(d.DeviceWord, 1);
        // The marks are cleared on each round, so each case shows only its own.
        DeviceWordBits::NotProgrammed::assign(d.DeviceWord, 0);
        DeviceWordBits::RadioPending::assign(d.DeviceWord, 0);
        setSaved(model(), true);
        test::DialogScript script;
        script.then([&](QDialog* dialog) {
            // dialog147 is the kind's page embedded in the sheet.
            EXPECT_NE(dialog->findChild<QWidget*>("dialog147"), nullptr);
            EXPECT_TRUE(child<QCheckBox>(dialog, "1013")->isChecked());
            EXPECT_EQ(child<QComboBox>(dialog, "1027")->currentText(), "Normal");
            c.change(dialog);
            clickOk(dialog);
        });
        openSheet(5);
        EXPECT_EQ(d.RadioSettings[0], c.r0);
        EXPECT_EQ(d.RadioSettings[1], 0x00);
        EXPECT_TRUE(DeviceWordBits::NotProgrammed::test(d.DeviceWord));
        EXPECT_EQ(DeviceWordBits::RadioPending::test(d.DeviceWord), c.radioPending);
        EXPECT_FALSE(isSaved(model()));
    }
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(ChildDevices, CancelOnAKindsPageKeepsTheRecord) {
    ChildDeviceRecord& d = test::addDevice(model(), 0, 9, 7);  // Lisvar-R
    d.RadioSettings[0] = 0x77;
    DeviceWordBits::SupervisionPeriod::assign(d.DeviceWord, 2);
    DeviceWordBits::Supervision::assign(d.DeviceWord, 1);
    // A byte copy, so the memcmp below catches a change in any field.
    const ChildDeviceRecord before = d;
    setSaved(model(), true);
    show();
    test::DialogScript script;
    script.then([](QDialog* dialog) {
        // A checkbox and a drop list on the kind's page are changed before the whole sheet is
        // cancelled.
        test::clickButton(child<QCheckBox>(dialog, "1017"));
        pick(dialog, "1027", 3);
        test::clickButton(child<QPushButton>(dialog, "IDCANCEL"));
    });
    openSheet(9);
    EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0);
    // Cancel also leaves the saved flag as it was.
    EXPECT_TRUE(isSaved(model()));
}

// Opens the stroke list page and double clicks the row `row` (from the end when negative).
void openStrokeRow(QDialog* sheet, int row) {
    test::clickTab(sheet->findChild<QTabWidget*>(), 1);
    auto* list = child<QTableWidget>(sheet, "1005");
    // A negative row counts from the end: -1 becomes rowCount() - 1.
    if (row < 0) row += list->rowCount();
    // The single click selects the row; the double click on column 0 then opens the stroke's
    // action dialog.
    test::clickCell(list, row);
    test::doubleClickCell(list, row, 0);
}

TEST_F(ChildDevices, KeypadStrokeSetInTheStrokeDialogLandsInItsBlockOnOk) {
    ChildDeviceRecord& d = test::addDevice(model(), 0, 4, 9);  // KMD-R on block 0
    // Block 0 is zeroed, so the bytes checked at the end come from the dialogs alone.
    std::memset(model().Expanders[0].ExtBlocks[0].Bytes, 0, sizeof(DeviceExtBlock));
    d.RadioSettings[0] = 0x04;
    DeviceWordBits::SupervisionPeriod::assign(d.DeviceWord, 2);
    DeviceWordBits::Supervision::assign(d.DeviceWord, 1);
    show();
    test::DialogScript script;
    script
        .then([](QDialog* sheet) {
            // dialog195 is the keypad's page inside the sheet.
            EXPECT_EQ(sheet->findChild<QWidget*>("dialog195") != nullptr, true);
            openStrokeRow(sheet, 0);
            auto* list = child<QTableWidget>(sheet, "1005");
            EXPECT_EQ(list->item(0, 1)->text(), "Panic");
            EXPECT_EQ(list->item(0, 6)->text(), "+");  // partition 5
            EXPECT_EQ(list->item(0, 2)->text(), "");
            // OK on the sheet is what stores the stroke into block 0.
            clickOk(sheet);
        })
        .then([](QDialog* action) {
            EXPECT_EQ(action->objectName(), "dialog159");
            // A single-partition action shows only the check of the stored index: partition 3's bit of
            // the arming mask (4) makes it partition 5.
            test::clickButton(child<QCheckBox>(action, "1039"));
            auto* actions = child<QComboBox>(action, "1016");
            test::chooseText(actions, "Panic in a local partition");
            // Of the partition checks, only 1051 is visible, and it is checked.
            EXPECT_TRUE(child<QCheckBox>(action, "1051")->isVisible());  // partition 5
            EXPECT_TRUE(child<QCheckBox>(action, "1051")->isChecked());
            EXPECT_FALSE(child<QCheckBox>(action, "1037")->isVisible());
            clickOk(action);
        });
    openSheet(4);
    const DeviceExtBlock& block = model().Expanders[0].ExtBlocks[0];
    EXPECT_EQ(block.Bytes[0], 0x02);
    EXPECT_EQ(block.Bytes[6], 0x04);
    EXPECT_EQ(block.Bytes[19], 0x00);
    EXPECT_TRUE(DeviceWordBits::NotProgrammed::test(d.DeviceWord));
}

TEST_F(ChildDevices, AllStrokesByDefaultAsksFirst) {
    test::addDevice(model(), 0, 4, 9);
    DeviceExtBlock& block = model().Expanders[0].ExtBlocks[0];
    // Filled with 0x11, so it is easy to see whether the defaults were written.
    std::memset(block.Bytes, 0x11, sizeof block.Bytes);
    show();
    // The first round answers No and the block keeps 0x11; the second answers Yes and the defaults
    // are written.
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        messages.answer(answer);
        test::DialogScript script;
        script.then([](QDialog* sheet) {
            test::clickTab(sheet->findChild<QTabWidget*>(), 1);
            auto* list = child<QTableWidget>(sheet, "1005");
            // With no row selected, the context menu holds only entry 13.
            list->clearSelection();
            test::onNextMenu([](QMenu* menu) {
                EXPECT_EQ(test::menuEntries(menu), std::vector<std::string>{"cmd13"});
                test::choose(menu, 13);
            });
            // The signal is emitted directly at point (5, 5) to open the list's context menu.
            emit list->customContextMenuRequested({5, 5});
            clickOk(sheet);
        });
        openSheet(4);
        if (answer == MsgAnswer::No) {
            EXPECT_EQ(block.Bytes[0], 0x11);
        }
    }
    // The question is asked in both rounds, whatever the earlier answer was.
    EXPECT_EQ(messages.texts(), std::vector<std::string>(
                                    2, "Are you sure you want to set all the settings strokes by default?"));
    EXPECT_EQ(block.Bytes[0], 0x33);
    EXPECT_EQ(block.Bytes[4], 0x23);
    EXPECT_EQ(block.Bytes[5], 0x00);
    EXPECT_EQ(block.Bytes[27], 0xFF);
}

TEST_F(ChildDevices, KeyfobAutomaticRowChangedThenCancelLeavesRecordAndBlock) {
    ChildDeviceRecord& d = test::addDevice(model(), 0, 7, 4);
    d.RadioSettings[0] = 0x84;
    DeviceWordBits::SupervisionPeriod::assign(d.DeviceWord, 2);
    DeviceWordBits::Supervision::assign(d.DeviceWord, 1);
    DeviceExtBlock& block = model().Expanders[0].ExtBlocks[0];
    // Byte 18 gets a value of its own, so a write to it during the dialogs would show.
    block.Bytes[18] = 0x0F;
    const ChildDeviceRecord recordBefore = d;
    const DeviceExtBlock blockBefore = block;
    setSaved(model(), true);
    show();
    test::DialogScript script;
    script
        .then([](QDialog* sheet) {
            EXPECT_EQ(sheet->findChild<QWidget*>("dialog149") != nullptr, true);
            openStrokeRow(sheet, -1);
            // The last row is row 13, so a keyfob's stroke list has 14 rows.
            EXPECT_EQ(child<QTableWidget>(sheet, "1005")->item(13, 1)->text(), "Glob. request");
            // The sheet is cancelled after the stroke's action dialog, so the action chosen there
            // must not reach the record or the block.
            test::clickButton(child<QPushButton>(sheet, "IDCANCEL"));
        })
        .then([](QDialog* action) {
            auto* actions = child<QComboBox>(action, "1016");
            // This automatic row offers only two actions.
            EXPECT_EQ(actions->count(), 2);
            test::choose(actions, 1);  // "Global partitions: Status request"
            test::clickButton(child<QCheckBox>(action, "1037"));
            clickOk(action);
        });
    openSheet(7);
    // Record, block and saved flag are all compared unchanged.
    EXPECT_EQ(std::memcmp(&d, &recordBefore, sizeof d), 0);
    EXPECT_EQ(std::memcmp(&block, &blockBefore, sizeof block), 0);
    EXPECT_TRUE(isSaved(model()));
}

TEST_F(ChildDevices, DeleteKeyRemovesADeviceFromTheModelOnly) {
    test::addDevice(model(), 0, 9, 1);
    show();
    // Selects the device's row before the key press.
    test::clickCell(list, rowOf(9));
    // Yes confirms the removal; No declines deleting from the expander's memory.
    messages.answer(MsgAnswer::Yes);
    messages.answer(MsgAnswer::No);
    QTest::keyClick(list, Qt::Key_Delete);
    // Both questions were shown.
    EXPECT_EQ(messages.texts().size(), 2u);
    EXPECT_FALSE(isDevicePresent(device(9)));
    // The row is gone from the list as well as from the model.
    EXPECT_EQ(rowOf(9), -1);
}

}  // namespace
}  // namespace vessari
