// The actuating block's sheet on the offscreen platform with real widgets: its three pages through the
// Configuration tab's real wiring, its key operations against a simulated block on the line, and the keys
// page's own dialogs in a sheet of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/access_code.h"
#include "core/programming/program_operation.h"
#include "core/ui/cproperty_sheet.h"
#include "editor/ui/cconfig.h"
#include "editor/ui/czefr_users_props.h"
#include "platform/code_page.h"
#include "platform/virtual_clock.h"
#include "sim/key_block_commands.h"
#include "sim/simulated_expander.h"
#include "tests/core/ui/null_main_window.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/find_child.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/type_text.h"

namespace vessari {
namespace {

using test::child;

// Each test opens a modal sheet and answers it through a DialogScript, whose steps run in the
// order dialogs open, including dialogs opened from within an earlier step; once the sheet closes,
// the test reads the model. The fixture builds a new system with one expander holding an actuating
// block at slot kSlot that uses extension block kBlock, with key 1 registered and an owner stored
// for key 3. openSheet reaches the sheet through CConfig's tree and device list. ZefRSheetOnLine
// adds a simulated expander on the configured port so key operations can succeed, and ZefRKeysPage
// hosts the keys page alone, with a callback that records each operation request.
constexpr int kSlot = 5;
constexpr int kBlock = 2;

using test::clickOk;
using test::NullMainWindow;

// The tab is clicked before the lookup so the page is the one shown; a page picks up other pages'
// changes when it is shown again, which the SL1 partition check relies on.
QWidget* pageOf(QDialog* sheet, const char* name, int tab) {
    test::clickTab(sheet->findChild<QTabWidget*>(), tab);
    return child<QWidget>(sheet, name);
}

// Chooses a command of the key list's menu on its row `row` (none: -1).
void keyCommand(QWidget* keys, int row, int command) {
    // "1008" is the key list whose context menu carries the commands; the menu hook is armed
    // before either way of opening the menu below.
    auto* list = child<QTableWidget>(keys, "1008");
    test::onNextMenu([command](QMenu* menu) { test::choose(menu, command); });
    if (row >= 0) {
        test::rightClickRow(list, row);
        return;
    }
    // With no row, the selection is cleared and the signal is emitted straight at a fixed point,
    // so the page sees a menu request with no key selected, as the add, remove-all and read
    // commands use here.
    list->clearSelection();
    emit list->customContextMenuRequested({5, 5});
}

class ZefRSheet : public ::testing::Test {
protected:
    // Each test starts from known bytes: supervision with period 2 in the device word, a zeroed
    // block except for key 1's registration bit, and a saved model.
    ZefRSheet() {
        state.newSystem();
        test::setDynamic(model(), false);
        test::addExpander(model(), 0, 0);
        ChildDeviceRecord& d = test::addDevice(model(), 0, kSlot, 14);
        d.DeviceBlockByte = kBlock;
        d.RadioSettings[0] = 0x84;  // SL2 off, control period 1
        DeviceWordBits::SupervisionPeriod::assign(d.DeviceWord, 2);
        DeviceWordBits::Supervision::assign(d.DeviceWord, 1);
        std::memset(block().Bytes, 0, sizeof block().Bytes);
        block().Bytes[30] = 0x01;  // key 1 registered
        // DeviceWords bit 2 and the owner text in the third 16-byte field of DeviceBlocks (offset
        // 32) both belong to key 3, which the keys page shows as row 1 with that owner.
        model().DeviceWords[0][kSlot] = 0x0004;
        setFieldText(model().DeviceBlocks[0][kSlot] + 32, 16, "Ann");
        // Marked saved so a test can see that a store through the sheet clears the flag.
        setSaved(model(), true);
    }

    // The row is found by the slot packed in its item data rather than by position, and its
    // double-click opens the sheet. The script's steps run while the sheet is open, so code after
    // openSheet sees the model as the sheet left it; when no row holds the slot, the test fails
    // here.
    void openSheet() {
        tab = std::make_unique<CConfig>(state, mainWindow);
        tab->resize(900, 600);
        tab->show();
        tab->FillTree();
        auto* list = tab->findChild<QTableWidget*>("1005");
        auto* tree = tab->findChild<QTreeWidget*>("1002");
        test::clickItem(tree, tree->topLevelItem(0)->child(0));
        for (int r = 0; r < list->rowCount(); ++r) {
            const auto data = list->item(r, 0)->data(CConfig::kItemDataRole).toUInt();
            if (ListItemDataBits::Slot::get(data) != kSlot) continue;
            test::doubleClickCell(list, r);
            return;
        }
        ADD_FAILURE() << "no row of the block";
    }

    SystemModel& model() { return state.model(); }
    ChildDeviceRecord& device() { return model().Expanders[0].Devices[kSlot]; }
    DeviceExtBlock& block() { return model().Expanders[0].ExtBlocks[kBlock]; }

    // Declaration order matters: clock and messages are constructed before state, whose
    // initializer takes them.
    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    NullMainWindow mainWindow;
    std::unique_ptr<CConfig> tab;
};

// Traced: General's partition combo index 9 means partition 10, which SL1 shows disabled as "10".
// Two steps of spin 1095 show SL3's partition 3 in 1004, stored as E4 0x02. Partition button 1062
// sets E0 bit 2 (0x04). Double-clicking the first action opens dialog159, which the second step
// handles before the sheet's OK.
TEST_F(ZefRSheet, ThreePagesStoreIntoRecordBlockAndDeviceWordsOnOk) {
    test::DialogScript script;
    script
        .then([](QDialog* sheet) {
            EXPECT_EQ(sheet->windowTitle(), "Properties of ZEF-R control panel (address 5) Ostra 0");
            EXPECT_EQ(sheet->findChild<QTabWidget*>()->count(), 3);
            QWidget* general = pageOf(sheet, "dialog241", 0);
            EXPECT_EQ(child<QLineEdit>(general, "1001")->text(), "05");
            test::choose(child<QComboBox>(general, "1022"), 9);  // partition 10
            QWidget* loops = pageOf(sheet, "dialog243", 1);
            EXPECT_EQ(child<QLineEdit>(loops, "1002")->text(), "10");
            EXPECT_FALSE(child<QLineEdit>(loops, "1002")->isEnabled());
            EXPECT_EQ(child<QComboBox>(loops, "1015")->currentText(), "Do not process");
            test::choose(child<QComboBox>(loops, "1015"), 3);  // "Fire with reset"
            auto* spin = child<QSpinBox>(loops, "1095");
            spin->stepUp();
            spin->stepUp();
            EXPECT_EQ(child<QLineEdit>(loops, "1004")->text(), "3");
            auto* partition3 = child<QPushButton>(loops, "1062");
            test::clickButton(partition3);
            EXPECT_TRUE(partition3->isChecked());
            for (QCheckBox* box : loops->findChildren<QCheckBox*>())  // the partitions show as buttons only
                EXPECT_FALSE(box->isVisible() && box->text() == "3");
            // A new partition on the General page shows for SL1 once Loops/outputs is shown again.
            pageOf(sheet, "dialog241", 0);
            test::choose(child<QComboBox>(general, "1022"), 2);
            EXPECT_EQ(child<QLineEdit>(pageOf(sheet, "dialog243", 1), "1002")->text(), "3");

            // The keys page lists key 1 and key 3, with key 3's owner and "-" for not registered
            // in the block.
            QWidget* keys = pageOf(sheet, "dialog244", 2);
            auto* keyList = child<QTableWidget>(keys, "1008");
            ASSERT_EQ(keyList->rowCount(), 2);
            EXPECT_EQ(keyList->item(1, 2)->text(), "Ann");
            EXPECT_EQ(keyList->item(1, 3)->text(), "-");
            auto* actions = child<QTableWidget>(keys, "1005");
            test::clickCell(actions, 0);
            test::doubleClickCell(actions, 0, 0);
            EXPECT_EQ(actions->item(0, 1)->text(), "Panic");
            EXPECT_EQ(actions->item(0, 6)->text(), "+");
            clickOk(sheet);
        })
        .then([](QDialog* action) {
            EXPECT_EQ(action->objectName(), "dialog159");
            EXPECT_EQ(child<QLineEdit>(action, "1001")->text(), "TM of group 1 - single touch ('*')");
            // A single-partition action shows only the check of the stored index: partition 3's bit of
            // the arming mask (4) makes it partition 5.
            test::clickButton(child<QCheckBox>(action, "1039"));
            auto* combo = child<QComboBox>(action, "1016");
            test::chooseText(combo, "Panic in a local partition");
            EXPECT_TRUE(child<QCheckBox>(action, "1051")->isVisible());  // partition 5
            EXPECT_TRUE(child<QCheckBox>(action, "1051")->isChecked());
            clickOk(action);
        });
    openSheet();
    const ChildDeviceRecord& d = device();
    // Partition field 2 comes from the combo's later index 2. R0 bit 7 is cleared because SL2 is
    // processed again, R2 bit 1 holds its reset, and E5 0x04 holds SL2's fire kind.
    EXPECT_EQ(DeviceWordBits::Partition::get(d.DeviceWord), 2u);
    EXPECT_EQ(d.RadioSettings[0] & 0x80, 0);     // SL2 processed
    EXPECT_EQ(d.RadioSettings[2] & 0x02, 0x02);  // with reset
    EXPECT_EQ(block().Bytes[5], 0x04);           // SL2 fire
    EXPECT_EQ(block().Bytes[4], 0x02);           // SL3 partition 3
    EXPECT_EQ(block().Bytes[0], 0x04);
    EXPECT_EQ(block().Bytes[6], 0x02);  // row 0 panic, row 1 as the zeroed block held it: arming
    EXPECT_EQ(block().Bytes[10], 0x04);
    EXPECT_EQ(block().Bytes[30], 0x01);
    // Bit 0 joins the fixture's 0x0004, the store marks the device not programmed, and the model
    // becomes unsaved.
    EXPECT_EQ(model().DeviceWords[0][kSlot], 0x0005u);
    EXPECT_TRUE(DeviceWordBits::NotProgrammed::test(d.DeviceWord));
    EXPECT_FALSE(isSaved(model()));
}

// With Stored at 0, the first command 15 ends in the not-programmed message and makes no request.
// With Stored set to 1, the second goes to the engine and opens progress dialog162, which the
// second step handles. The operation does not succeed here, so the key stays "-" and, after the
// sheet is cancelled, the block bytes match the copy.
TEST_F(ZefRSheet, KeyOperationsGoThroughTheEngine) {
    DeviceWordBits::Stored::assign(device().DeviceWord, 0);
    const DeviceExtBlock before = block();
    std::vector<std::string> captions;
    test::DialogScript script;
    script
        .then([this](QDialog* sheet) {
            QWidget* keys = pageOf(sheet, "dialog244", 2);
            keyCommand(keys, 1, 15);  // an unprogrammed block: the message, no request
            DeviceWordBits::Stored::assign(device().DeviceWord, 1);
            keyCommand(keys, 1, 15);
            EXPECT_EQ(child<QTableWidget>(keys, "1008")->item(1, 3)->text(), "-");
            test::clickButton(child<QPushButton>(sheet, "IDCANCEL"));
        })
        .then([&captions](QDialog* progress) {
            EXPECT_EQ(progress->objectName(), "dialog162");
            captions.push_back(progress->windowTitle().toStdString());
        });
    openSheet();
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_EQ(messages.texts()[0],
              "Device ZEF-R 5 is not programmed in Ostra!\r\nProgram it into TesmarSystem!");
    EXPECT_EQ(captions, std::vector<std::string>{"Restration of TM in ZEF-R 5 Ostra 0"});
    EXPECT_EQ(std::memcmp(&block(), &before, sizeof before), 0);  // the operation did not succeed
}

// Every question is answered Yes. Command 11 opens key dialog245 proposing key 2 for device 5;
// group index 2 and an owner give row 1 as key 2 in group 3, selected. The sheet's OK then adds
// bit 1 to DeviceWords (0x0007), writes group byte 26 and puts the owner in the second 16-byte
// field.
TEST_F(ZefRSheet, KeyMenuAddsAKeyAndRemovesAllThroughTheSheet) {
    messages.answer(MsgAnswer::Yes);
    {
        test::DialogScript script;
        script
            .then([](QDialog* sheet) {
                QWidget* keys = pageOf(sheet, "dialog244", 2);
                auto* list = child<QTableWidget>(keys, "1008");
                test::clickCell(list, 0);
                // All six commands, 11 to 16, are offered, in that order.
                test::onNextMenu([](QMenu* menu) {
                    EXPECT_EQ(test::menuEntries(menu), (std::vector<std::string>{"cmd11", "cmd12", "cmd13",
                                                                                 "cmd14", "cmd15", "cmd16"}));
                    test::choose(menu, 11);
                });
                emit list->customContextMenuRequested({5, 5});
                ASSERT_EQ(list->rowCount(), 3);
                EXPECT_EQ(list->item(1, 0)->text(), "2");
                EXPECT_EQ(list->item(1, 1)->text(), "3");
                EXPECT_EQ(list->item(1, 2)->text(), "Bea");
                EXPECT_TRUE(list->item(1, 0)->isSelected());
                clickOk(sheet);
            })
            .then([](QDialog* key) {
                EXPECT_EQ(key->objectName(), "dialog245");
                EXPECT_EQ(child<QLineEdit>(key, "1003")->text(), "2");
                EXPECT_EQ(child<QLineEdit>(key, "1002")->text(), "5");
                test::choose(child<QComboBox>(key, "1004"), 2);
                QTest::keyClicks(child<QLineEdit>(key, "1005"), "Bea");
                clickOk(key);
            });
        openSheet();
    }
    EXPECT_EQ(model().DeviceWords[0][kSlot], 0x0007u);
    EXPECT_EQ(block().Bytes[26], 0x08);  // key 2 in group 3
    EXPECT_EQ(std::string(fieldText(model().DeviceBlocks[0][kSlot] + 16, 16)), "Bea");

    // Removing all while a key is registered asks, then goes to the engine, which has not removed them.
    test::DialogScript again;
    std::vector<std::string> captions;
    again
        .then([](QDialog* sheet) {
            // Remove all (13) with no row selected asks the question shown below, answered Yes,
            // and then starts the engine. Since the operation does not succeed, the list keeps its
            // three rows and the device word stays 0x0007.
            keyCommand(pageOf(sheet, "dialog244", 2), -1, 13);
            EXPECT_EQ(child<QTableWidget>(sheet, "1008")->rowCount(), 3);
            test::clickButton(child<QPushButton>(sheet, "IDCANCEL"));
        })
        .then([&captions](QDialog* progress) { captions.push_back(progress->windowTitle().toStdString()); });
    openSheet();
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_EQ(
        messages.texts()[0],
        "TM keys were added into ZEF-R memory.\r\nTo carry out ''remove'' action ZEF-R and its parent Ostra "
        "must be turned on.\r\nRemove all TM keys from ZEF-R 5?");
    EXPECT_EQ(captions, std::vector<std::string>{"Restration of TM in ZEF-R 5 Ostra 0"});
    EXPECT_EQ(model().DeviceWords[0][kSlot], 0x0007u);
}

// A block added through the tree's command 16 and catalogue dialog194 gets the same pages. SL2 set
// to Panic (index 4) stores kind 2 in E5 bits 2-3 (0x08 under mask 0x0C). Command 11 adds key 1
// with an owner, and command 15 on it only shows the not-programmed message, because the block is
// not yet placed in its expander.
TEST_F(ZefRSheet, ANewBlockFromTheCatalogueTakesItsPagesAndKeys) {
    tab = std::make_unique<CConfig>(state, mainWindow);
    tab->resize(900, 600);
    tab->show();
    tab->FillTree();
    auto* tree = tab->findChild<QTreeWidget*>("1002");
    test::DialogScript script;
    script
        .then([](QDialog* d) {
            EXPECT_EQ(d->objectName(), "dialog194");
            for (QListWidget* list : d->findChildren<QListWidget*>()) {
                const auto found = list->findItems("ZEF-R (Actuating/control block)", Qt::MatchExactly);
                if (found.isEmpty()) continue;
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(found[0]).center());
            }
            clickOk(d);
        })
        .then([](QDialog* sheet) {
            EXPECT_EQ(sheet->windowTitle(), "Properties of ZEF-R control panel (address 0) Ostra 0");
            test::choose(child<QComboBox>(pageOf(sheet, "dialog243", 1), "1015"), 4);  // SL2 "Panic"
            QWidget* keys = pageOf(sheet, "dialog244", 2);
            keyCommand(keys, -1, 11);
            keyCommand(keys, 0, 15);  // a block not placed yet is not in its expander
            clickOk(sheet);
        })
        .then([](QDialog* key) {
            QTest::keyClicks(child<QLineEdit>(key, "1005"), "Kim");
            clickOk(key);
        });
    // The menu hook is armed before OnTreeContextMenu opens the tree menu at the first expander's
    // child item; all three script steps then run within that call.
    test::onNextMenu([](QMenu* menu) { test::choose(menu, 16); });
    tab->OnTreeContextMenu(tree->visualItemRect(tree->topLevelItem(0)->child(0)).center());

    const ChildDeviceRecord& placed = model().Expanders[0].Devices[1];
    ASSERT_EQ(deviceType(placed), kDeviceTypeActuatingBlock);
    const DeviceExtBlock& e =
        model().Expanders[0].ExtBlocks[DeviceBlockByteBits::ExtBlock::get(placed.DeviceBlockByte)];
    EXPECT_EQ(e.Bytes[5] & 0x0C, 0x08);
    EXPECT_EQ(model().DeviceWords[0][1], 0x0001u);
    EXPECT_EQ(std::string(fieldText(model().DeviceBlocks[0][1], 16)), "Kim");
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{
                  "Device ZEF-R 0 is not programmed in Ostra!\r\nProgram it into TesmarSystem!"});
}

// The block on a simulated expander on the line: a key operation that succeeded stays in the model when the
// sheet is cancelled.
class ZefRSheetOnLine : public ZefRSheet {
protected:
    // The settings' port path points at the simulator. The simulated expander takes the model's
    // system code and its first expander's access code, number 0, and a key block at kSlot with a
    // key held, so a registration started from the sheet finds a key.
    ZefRSheetOnLine() {
        setFieldText(state.settings.PortPath, sizeof state.settings.PortPath, sim.portPath());
        const auto& cn = model().Expanders[0];
        const AccessCode code{cn.AccessCode[0], cn.AccessCode[1], cn.AccessCode[2], cn.AccessCode[3]};
        sim.device().withState([&](sim::ExpanderState& s) {
            s.setSystemCode(systemCode16(model()));
            s.setNumber(0);
            s.setIdentity(0x58);
            s.accessCode = code;
            sim::placeKeyBlock(s, kSlot);
            s.keys.block->keyHeld = true;
        });
    }

    // Constructed after the base class's clock, which it takes.
    sim::SimulatedExpander sim{clock};
};

// Command 15 on row 1 registers key 3 (group 2, from byte 26's 0x10) with the simulator, shows "+"
// and reports success. After the sheet is cancelled, byte 30 is still 0x05, key 1's bit plus key
// 3's, and the simulator's registered mask is 0x0004.
TEST_F(ZefRSheetOnLine, CancelAfterARegistrationKeepsTheKey) {
    block().Bytes[26] = 0x10;  // key 3 in group 2
    std::vector<std::string> captions;
    test::DialogScript script;
    script
        .then([](QDialog* sheet) {
            QWidget* keys = pageOf(sheet, "dialog244", 2);
            keyCommand(keys, 1, 15);
            EXPECT_EQ(child<QTableWidget>(keys, "1008")->item(1, 3)->text(), "+");
            test::clickButton(child<QPushButton>(sheet, "IDCANCEL"));
        })
        .then([&captions](QDialog* progress) { captions.push_back(progress->windowTitle().toStdString()); });
    openSheet();
    EXPECT_EQ(captions, std::vector<std::string>{"Restration of TM in ZEF-R 5 Ostra 0"});
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Configuration was a success!"});
    EXPECT_EQ(block().Bytes[30], 0x05);
    EXPECT_EQ(block().Bytes[26], 0x10);
    EXPECT_EQ(model().DeviceWords[0][kSlot] & 0x0004u, 0x0004u);
    EXPECT_FALSE(isSaved(model()));
    sim.device().withState([](sim::ExpanderState& s) { EXPECT_EQ(s.keys.block->registered, 0x0004); });
}

// The simulator holds keys 1 and 2 (0x0003). Reading with command 16 makes the model's
// registrations follow that mask, so the list shows key 2 registered, byte 30 and DeviceWords both
// become 0x0003, and key 3's owner field is cleared.
TEST_F(ZefRSheetOnLine, ReadingTheKeysForgetsThoseTheBlockDoesNotHold) {
    sim.device().withState([](sim::ExpanderState& s) { s.keys.block->registered = 0x0003; });
    test::DialogScript script;
    script
        .then([](QDialog* sheet) {
            QWidget* keys = pageOf(sheet, "dialog244", 2);
            keyCommand(keys, -1, 16);
            auto* list = child<QTableWidget>(keys, "1008");
            ASSERT_EQ(list->rowCount(), 2);
            EXPECT_EQ(list->item(1, 0)->text(), "2");
            EXPECT_EQ(list->item(1, 3)->text(), "+");
            clickOk(sheet);
        })
        .then([](QDialog*) {});
    openSheet();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Configuration was a success!"});
    EXPECT_EQ(block().Bytes[30], 0x03);
    EXPECT_EQ(model().DeviceWords[0][kSlot], 0x0003u);
    EXPECT_EQ(model().DeviceBlocks[0][kSlot][32], 0);  // key 3's owner is forgotten
}

// The keys page in a sheet of its own, with a stand-in answering for the key operations.
class ZefRKeysPage : public ZefRSheet {
protected:
    struct Request {
        int operation;
        int item;
    };

    // The sheet holds only CZEFRUsersProps, built on the fixture's record and block. Its operation
    // callback records the operation and item and returns `succeed` without touching the model.
    // The first script step gets the page itself, steps in `more` follow for the dialogs that step
    // opens, and exec returns when the sheet closes.
    void run(const std::function<void(QDialog*, CZEFRUsersProps*)>& steps) {
        CPropertySheet sheet("keys");
        auto* page = new CZEFRUsersProps(
            model(), 0, kSlot, device(), block(), messages,
            [this](QWidget*, int operation, int& item, std::uint32_t, const std::string&) {
                requests.push_back({operation, item});
                return succeed;
            });
        sheet.AddPage(page);
        // A plain second page gives a test somewhere to switch to away from the keys page.
        if (secondPage) sheet.AddPage(new PropertyPage("Other"));
        test::DialogScript script;
        script.then([&](QDialog* d) { steps(d, page); });
        for (auto& step : more) script.then(step);
        sheet.exec();
    }

    bool succeed = true;
    bool secondPage = false;
    std::vector<Request> requests;
    std::vector<test::DialogScript::Step> more;
};

// Row 1 opens key 3's dialog. Emptying the number brings the range message and the dialog stays
// open. Typing 1 names key 1, already registered, so the page shows the second message and reopens
// the dialog with the old number, which the second step cancels. No operation request is made.
TEST_F(ZefRKeysPage, KeyDialogValidatesTheNumberAndRefusesARegisteredOne) {
    more = {
        [](QDialog* d) {
            EXPECT_EQ(d->objectName(), "dialog245");
            EXPECT_EQ(d->windowTitle(), "Properties of TouchMemory (TM) key");
            auto* number = child<QLineEdit>(d, "1003");
            EXPECT_EQ(number->text(), "3");
            EXPECT_EQ(child<QLineEdit>(d, "1005")->text(), "Ann");
            number->end(false);
            QTest::keyClick(number, Qt::Key_Backspace);
            clickOk(d);  // no number: refused, the dialog stays
            EXPECT_TRUE(d->isVisible());
            QTest::keyClicks(number, "1");
            clickOk(d);
        },
        [](QDialog* d) {
            EXPECT_EQ(child<QLineEdit>(d, "1003")->text(), "3");  // reopened for the old key
            test::clickButton(child<QPushButton>(d, "IDCANCEL"));
        },
    };
    run([](QDialog* sheet, CZEFRUsersProps* page) {
        auto* list = child<QTableWidget>(page, "1008");
        test::clickCell(list, 1);
        test::doubleClickCell(list, 1, 0);
        clickOk(sheet);
    });
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Please enter an integer between 1 and 16.",
                                        "Key 1 is already programmed into device!\nRemove it before."}));
    EXPECT_TRUE(requests.empty());
}

// Delete on row 1 asks about key 3 (answered Yes) and removes the row at once; the sheet's OK then
// writes DeviceWords 0x0001 and clears key 3's owner field.
TEST_F(ZefRKeysPage, DeleteKeyRemovesTheSelectedKey) {
    messages.answer(MsgAnswer::Yes);
    run([](QDialog* sheet, CZEFRUsersProps* page) {
        auto* list = child<QTableWidget>(page, "1008");
        test::clickCell(list, 1);
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(list->rowCount(), 1);
        clickOk(sheet);
    });
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"are you sure you want to remove TM №3 (Ann) key?"});
    EXPECT_EQ(model().DeviceWords[0][kSlot], 0x0001u);  // the page's OK
    EXPECT_EQ(model().DeviceBlocks[0][kSlot][32], 0);
}

// Characters outside the code page, the emoji and the Chinese pair, are dropped while typing, and
// a pasted line break is dropped while the sign after it stays, so the owner keeps one line.
TEST_F(ZefRKeysPage, AnOwnerKeepsOneLineOfWhatTheCodePageHolds) {
    more = {[](QDialog* d) {
        auto* owner = child<QLineEdit>(d, "1005");
        owner->selectAll();
        test::typeText(owner, QString::fromUtf8("A😀中文Б"));
        QGuiApplication::clipboard()->setText(QString::fromUtf8("\n№"));
        QTest::keyClick(owner, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(owner->text(), QString::fromUtf8("AБ№"));
        clickOk(d);
    }};
    run([](QDialog* sheet, CZEFRUsersProps* page) {
        auto* list = child<QTableWidget>(page, "1008");
        test::doubleClickCell(list, 1, 0);
        EXPECT_EQ(list->item(1, 2)->text(), QString::fromUtf8("AБ№"));
        clickOk(sheet);
    });
    // The owner field holds the three kept characters as one code-page byte each, followed by a
    // terminator.
    EXPECT_STREQ(reinterpret_cast<const char*>(&model().DeviceBlocks[0][kSlot][32]), "\x41\xC1\xB9");
}

// Delete acts while the page is shown, wherever the focus is on it; on another page it does nothing.
TEST_F(ZefRKeysPage, DeleteActsWhileThePageIsShown) {
    messages.answer(MsgAnswer::Yes);
    secondPage = true;
    run([](QDialog* sheet, CZEFRUsersProps* page) {
        // The sheet is made the active window so key clicks reach the focused widget.
        QApplication::setActiveWindow(sheet);
        auto* list = child<QTableWidget>(page, "1008");
        ASSERT_EQ(list->rowCount(), 2);
        const QRect row = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        auto* ok = child<QPushButton>(sheet, "IDOK");  // outside the page, in the sheet
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Delete);
        EXPECT_EQ(list->rowCount(), 1);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
        QTabBar* bar = sheet->findChild<QTabWidget*>()->tabBar();
        // After switching to the second tab, Delete does nothing: the list keeps its one row and
        // no second question is asked.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_Delete);
        EXPECT_EQ(list->rowCount(), 1);
        clickOk(sheet);
    });
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"are you sure you want to remove TM №3 (Ann) key?"});
}

// Every key row carries the key icon in its first column.
TEST_F(ZefRKeysPage, KeyRowsCarryTheKeyIcon) {
    // The sheet is built on the fixture's two keys, so both rows are checked.
    run([](QDialog* sheet, CZEFRUsersProps* page) {
        auto* list = child<QTableWidget>(page, "1008");
        ASSERT_EQ(list->rowCount(), 2);
        for (int r = 0; r < list->rowCount(); ++r) {
            const QIcon icon = list->item(r, 0)->icon();
            ASSERT_FALSE(icon.isNull()) << r;
            // The icon yields a 16 by 16 pixmap, and the second column carries no icon.
            EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16));
            EXPECT_TRUE(list->item(r, 1)->icon().isNull()) << r;
        }
        clickOk(sheet);
    });
}

}  // namespace
}  // namespace vessari
