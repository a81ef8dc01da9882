// The GSM communicator's sheet through its widgets: both pages of a new device, what OK stores, the telephone
// table with its menu and double click, the telephone and supervision dialogs, the SMS command reference and
// the Saved comparison of the tab's command.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

#include "tests/editor/dialog_script.h"
#include "tests/editor/find_child.h"
#include "tests/editor/system_device_sheet_fixture.h"
#include "tests/editor/test_models.h"
#include "tests/support/type_text.h"
#include "tests/support/person_input.h"

namespace vessari {
namespace {

using test::child;
using Bytes = std::vector<std::uint8_t>;

// Slot byte given to addDevice in SetUp for the single device every test opens.
constexpr std::uint8_t kGsmSlotByte = 0x4C;
// The record a telephone is reset to: partitions 0x0001, events 0x8FF0, flags 0x26, control 0x01
// 0x05 and an empty number.
const Bytes kDefaultRecord = {0x00, 0x01, 0xF0, 0x8F, 0x26, 0x01, 0x05, 0x00,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

std::string text(const QComboBox* combo) {
    return combo->currentText().toStdString();
}

// The tab is switched by a person's click; the returned page is the one the ids must be looked up
// under, as they repeat across pages.
QWidget* page(QDialog* sheet, int index) {
    auto* tabs = sheet->findChild<QTabWidget*>();
    test::clickTab(tabs, index);
    return tabs->currentWidget();
}

// A point of the table's viewport right of the last column, below no row's cell.
QPoint emptySpace(QTableWidget* table) {
    // Two pixels in from the viewport's right and top edges.
    const QPoint at(table->viewport()->width() - 2, 2);
    // Were the columns to fill the viewport, this point would hit a cell and a double click would
    // edit a telephone instead of adding one.
    EXPECT_FALSE(table->indexAt(at).isValid());
    return at;
}

std::vector<std::string> phoneMenu(QTableWidget* table) {
    std::vector<std::string> entries;
    // The hook is set before the signal because the menu is handled during the emit, so entries is
    // filled by the time it returns.
    test::onNextMenu([&](QMenu* menu) { entries = test::menuEntries(menu); });
    emit table->customContextMenuRequested(QPoint(5, 5));
    return entries;
}

void chooseFromPhoneMenu(QTableWidget* table, const char* entry) {
    test::onNextMenu([entry](QMenu* menu) {
        // Menu actions are found by object name, such as "addPhone".
        auto* action = menu->findChild<QAction*>(entry);
        ASSERT_NE(action, nullptr) << entry;
        // The action is triggered before the menu closes, so its handler runs with the sheet still
        // open.
        action->trigger();
        menu->close();
    });
    emit table->customContextMenuRequested(QPoint(5, 5));
}

class GsmSheet : public test::SystemDeviceSheetFixture {
protected:
    // Every test has one GSM device, at index 0.
    void SetUp() override { addDevice(0, kGsmSlotByte); }

    // The device's 192 bytes: its three blocks lie one after the other.
    std::uint8_t* data() { return model().SystemDeviceBlocks[model().SystemDevices[0].BlockByte & 0x1F]; }
    // Telephone record i: 16 bytes from offset 64.
    Bytes record(int i) { return Bytes(data() + 64 + 16 * i, data() + 80 + 16 * i); }
    // Telephone i in use with the number "1" and `name`.
    void putPhone(int i, const char* name = "") {
        // 0x01 at byte 9 packs the number "1": nibble 1, then a zero nibble ending it, enough for
        // the record to be in use.
        data()[64 + 16 * i + 9] = 0x01;
        // Names live in SystemDeviceExtra[0], 16 bytes per telephone; at most 15 characters are
        // copied.
        std::strncpy(reinterpret_cast<char*>(model().SystemDeviceExtra[0] + 16 * i), name, 15);
    }
    std::string storedName(int i) {
        // Reads the entry up to its first zero byte.
        return reinterpret_cast<const char*>(model().SystemDeviceExtra[0] + 16 * i);
    }

    // The sheet opened on its "SMS / private users" page; `steps` get the page and its telephone table.
    void smsPage(const std::function<void(QWidget*, QTableWidget*)>& steps, bool ok = true) {
        sheet(
            0,
            [&](QDialog* d) {
                // The SMS page is tab 1; id 1005 also names a table in the telephone dialog, so
                // the table is looked up under this page.
                QWidget* sms = page(d, 1);
                EXPECT_EQ(sms->objectName().toStdString(), "dialog236");
                steps(sms, child<QTableWidget>(sms, "1005"));
            },
            ok);
    }
};

// ---------------------------------------------------------------- the pages

TEST_F(GsmSheet, ANewDeviceShowsItsDefaultsAndOkKeepsItSaved) {
    // OK closes this sheet, ok being true by default.
    sheet(0, [](QDialog* d) {
        QWidget* general = page(d, 0);
        EXPECT_EQ(general->objectName().toStdString(), "dialog234");
        // The ids 1022-1024 name other combos on the SMS page below, hence the lookups under each
        // page.
        EXPECT_EQ(text(child<QComboBox>(general, "1024")), "30 min");
        EXPECT_EQ(text(child<QComboBox>(general, "1022")), "12 hours");
        EXPECT_EQ(text(child<QComboBox>(general, "1023")), "30 min");
        QWidget* sms = page(d, 1);
        EXPECT_EQ(text(child<QComboBox>(sms, "1024")), "Russian");
        EXPECT_EQ(text(child<QComboBox>(sms, "1033")), "100");
        EXPECT_EQ(text(child<QComboBox>(sms, "1022")), "12:00");
        EXPECT_EQ(text(child<QComboBox>(sms, "1023")), "1");
        EXPECT_EQ(text(child<QComboBox>(sms, "1032")), "Auto");
        EXPECT_FALSE(child<QLineEdit>(sms, "1015")->isEnabled());
        EXPECT_EQ(child<QTableWidget>(sms, "1005")->rowCount(), 0);
    });
    // OK over untouched values writes the same bytes, so the model stays Saved.
    EXPECT_TRUE(isSaved(model()));
}

TEST_F(GsmSheet, TypedValuesGoIntoTheirBytesAndReadBack) {
    sheet(0, [](QDialog* d) {
        QWidget* general = page(d, 0);
        // retype replaces the text already in the box.
        test::retype(child<QLineEdit>(general, "1001"), "1234");
        test::retype(child<QLineEdit>(general, "1047"), "0123");
        QWidget* sms = page(d, 1);
        test::choose(child<QComboBox>(sms, "1022"), 23);
        test::choose(child<QComboBox>(sms, "1023"), 6);
        test::choose(child<QComboBox>(sms, "1024"), 0);  // "English"
    });
    // 1234 is 0x04D2, high byte first.
    EXPECT_EQ(Bytes(data() + 28, data() + 30), (Bytes{0x04, 0xD2}));
    EXPECT_EQ(Bytes(data() + 34, data() + 36), (Bytes{0x01, 0x23}));
    // Hour 23 and day index 6: 0x17 | 6 << 5 = 0xD7; index 6 is shown as "7".
    EXPECT_EQ(data()[37], 0xD7);
    EXPECT_EQ(data()[30], 0xB6);  // language bits 5-6 := 01, the rest kept
    // Any changed byte clears Saved.
    EXPECT_FALSE(isSaved(model()));

    // The second sheet reads everything back from the model.
    sheet(0, [](QDialog* d) {
        QWidget* general = page(d, 0);
        EXPECT_EQ(child<QLineEdit>(general, "1001")->text().toStdString(), "1234");
        EXPECT_EQ(child<QLineEdit>(general, "1047")->text().toStdString(), "0123");
        QWidget* sms = page(d, 1);
        EXPECT_EQ(text(child<QComboBox>(sms, "1022")), "23:00");
        EXPECT_EQ(text(child<QComboBox>(sms, "1023")), "7");
        EXPECT_EQ(text(child<QComboBox>(sms, "1024")), "English");
    });
}

TEST_F(GsmSheet, PresetsFillAndLockTheServiceCentre) {
    sheet(0, [](QDialog* d) {
        QWidget* sms = page(d, 1);
        auto* preset = child<QComboBox>(sms, "1032");
        auto* centre = child<QLineEdit>(sms, "1015");
        auto* ussd = child<QLineEdit>(sms, "1016");
        // Preset 1 fills the centre and the USSD box and leaves the centre enabled.
        test::choose(preset, 1);
        EXPECT_TRUE(centre->isEnabled());
        EXPECT_FALSE(centre->text().isEmpty());
        EXPECT_FALSE(ussd->text().isEmpty());
        const QString operatorCentre = centre->text();
        test::choose(preset, 5);  // "Other" empties both boxes
        EXPECT_TRUE(centre->text().isEmpty());
        EXPECT_TRUE(ussd->text().isEmpty());
        EXPECT_TRUE(centre->isEnabled());
        QTest::keyClicks(centre, operatorCentre);  // typed by hand, the operator's number
    });
    sheet(0, [](QDialog* d) {
        QWidget* sms = page(d, 1);
        // Preset 1 is found again from the hand-typed centre, though Other was the last choice.
        EXPECT_EQ(child<QComboBox>(sms, "1032")->currentIndex(), 1);
        test::choose(child<QComboBox>(sms, "1032"), 0);  // "Auto" locks the centre and stores no number
        EXPECT_FALSE(child<QLineEdit>(sms, "1015")->isEnabled());
    });
    // Auto leaves the fourteen bytes from 38 to 51 zero.
    EXPECT_EQ(Bytes(data() + 38, data() + 52), Bytes(14, 0));
    sheet(0, [](QDialog* d) { EXPECT_EQ(text(child<QComboBox>(page(d, 1), "1032")), "Auto"); });
}

// ---------------------------------------------------------------- the telephone table

TEST_F(GsmSheet, ATelephoneWrittenByTheDialog) {
    smsPage([](QWidget* sms, QTableWidget* table) {
        // With no rows the menu offers only addPhone.
        EXPECT_EQ(phoneMenu(table), std::vector<std::string>{"addPhone"});
        test::DialogScript phone;
        phone.then([](QDialog* p) {
            EXPECT_EQ(p->objectName().toStdString(), "dialog237");
            EXPECT_EQ(p->windowTitle().toStdString(), "Telephone number properties");
            auto* name = child<QLineEdit>(p, "1002");
            EXPECT_FALSE(name->isEnabled());  // nothing but the number until one is typed
            QTest::keyClicks(child<QLineEdit>(p, "1001"), "8-029-123");
            EXPECT_TRUE(name->isEnabled());
            QTest::keyClicks(name, "Office");
            EXPECT_TRUE(child<QCheckBox>(p, "1013")->isChecked());  // the first record retransmits
            test::clickButton(child<QCheckBox>(p, "1014"));                   // no audible duplication
            test::choose(child<QComboBox>(p, "1017"), 2);
            test::choose(child<QComboBox>(p, "1018"), 2);  // "SMS"
            test::clickButton(child<QCheckBox>(p, "1026"));
            test::clickButton(child<QCheckBox>(p, "1027"));
            test::clickButton(child<QPushButton>(p, "IDOK"));
        });
        chooseFromPhoneMenu(table, "addPhone");
        // The new telephone takes the first free record, number 1, shows its number without dashes
        // and has its row selected.
        ASSERT_EQ(table->rowCount(), 1);
        EXPECT_EQ(table->item(0, 0)->text().toStdString(), "1");
        EXPECT_EQ(table->item(0, 1)->text().toStdString(), "8029123");
        EXPECT_EQ(table->item(0, 2)->text().toStdString(), "Office");
        EXPECT_TRUE(table->item(0, 0)->isSelected());
        // "-" is the separator; remove and properties appear once a row exists.
        EXPECT_EQ(phoneMenu(table), (std::vector<std::string>{"addPhone", "removeAllPhones", "removePhone",
                                                              "-", "phoneProperties"}));
        (void)sms;
    });
    // Byte 4 becomes 0xF9 and bytes 9-12 hold "8029123"; bytes 0-3 and 5-8 stay default as events,
    // partitions and supervision were left alone.
    Bytes expected = kDefaultRecord;
    expected[4] = 0xF9;
    expected[9] = 0xA8;
    expected[10] = 0x92;
    expected[11] = 0x21;
    expected[12] = 0x03;
    EXPECT_EQ(record(0), expected);
    EXPECT_EQ(storedName(0), "Office");
    EXPECT_FALSE(isSaved(model()));
}

TEST_F(GsmSheet, ACancelledSheetDropsANewTelephone) {
    // A snapshot of all 192 bytes before the sheet opens.
    const Bytes before(data(), data() + 192);
    smsPage(
        [](QWidget*, QTableWidget* table) {
            test::DialogScript phone;
            phone.then([](QDialog* p) {
                QTest::keyClicks(child<QLineEdit>(p, "1001"), "555");
                QTest::keyClicks(child<QLineEdit>(p, "1002"), "Gate");
                test::clickButton(child<QPushButton>(p, "IDOK"));
            });
            // A double click on empty space adds a telephone as addPhone does.
            test::doubleClickAt(table, emptySpace(table));
            // The row shows while the sheet is open, yet Cancel (ok false) must drop both the
            // record and the name.
            EXPECT_EQ(table->rowCount(), 1);
        },
        false);
    EXPECT_EQ(Bytes(data(), data() + 192), before);
    EXPECT_EQ(storedName(0), "");
    EXPECT_TRUE(isSaved(model()));
}

TEST_F(GsmSheet, EightTelephonesLeaveNoRoom) {
    // All eight records hold the number "1".
    for (int i = 0; i < 8; ++i) putPhone(i);
    smsPage([this](QWidget*, QTableWidget* table) {
        EXPECT_EQ(table->rowCount(), 8);
        // With every record used, addPhone is no longer offered.
        EXPECT_EQ(phoneMenu(table), std::vector<std::string>{"removeAllPhones"});
        test::doubleClickAt(table, emptySpace(table));
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Maximum quantity of telephones - 8"});
        EXPECT_EQ(messages.shown().at(0).caption, "Maximum capacity");
        EXPECT_EQ(messages.shown().at(0).icon, MsgIcon::Error);
    });
}

TEST_F(GsmSheet, DoubleClickOnARowEditsThatTelephone) {
    putPhone(0, "First");
    putPhone(3, "Fourth");
    smsPage([](QWidget*, QTableWidget* table) {
        // Rows list only records in use, in record order, so row 1 is telephone 4.
        ASSERT_EQ(table->rowCount(), 2);
        test::DialogScript phone;
        phone.then([](QDialog* p) {
            EXPECT_EQ(child<QLineEdit>(p, "1002")->text().toStdString(), "Fourth");
            // reject closes the dialog without writing anything.
            p->reject();
        });
        test::doubleClickCell(table, 1, 1);
    });
}

TEST_F(GsmSheet, RemovalRestoresTheDefaultRecordAndKeepsTheName) {
    putPhone(2, "Guard");
    // Byte 4 is set away from its default 0x26 to show the removal rewrites the whole record, not
    // just the number.
    data()[64 + 32 + 4] = 0xF9;
    // The queued answer goes to the removal's confirmation.
    messages.answer(MsgAnswer::Yes);
    smsPage([](QWidget*, QTableWidget* table) {
        // Row 0 is telephone 3, the only one in use; the confirmation names it by that number.
        test::clickCell(table, 0, 1);
        chooseFromPhoneMenu(table, "removePhone");
        EXPECT_EQ(table->rowCount(), 0);
    });
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Are you sure you want to remove telephone 3?"});
    EXPECT_EQ(messages.shown()[0].defaultAnswer, MsgAnswer::No);
    EXPECT_EQ(record(2), kDefaultRecord);
    EXPECT_EQ(storedName(2), "Guard");

    // Added again, it shows the old name.
    smsPage([](QWidget*, QTableWidget* table) {
        test::DialogScript phone;
        phone.then([](QDialog* p) {
            EXPECT_EQ(child<QLineEdit>(p, "1002")->text().toStdString(), "");  // the first free one is 1
            p->reject();
        });
        chooseFromPhoneMenu(table, "addPhone");
    });
}

TEST_F(GsmSheet, RemovingAllTelephonesNeedsAYes) {
    putPhone(0);
    putPhone(5);
    // Answers are used in order: No for the first removeAllPhones, Yes for the second.
    messages.answer(MsgAnswer::No);
    messages.answer(MsgAnswer::Yes);
    smsPage([](QWidget*, QTableWidget* table) {
        chooseFromPhoneMenu(table, "removeAllPhones");
        EXPECT_EQ(table->rowCount(), 2);
        chooseFromPhoneMenu(table, "removeAllPhones");
        EXPECT_EQ(table->rowCount(), 0);
    });
    EXPECT_EQ(messages.shown().at(0).text, "are you sure you want to remove all telephones?");
    // All eight records are reset, not only the two in use.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(record(i), kDefaultRecord) << i;
}

TEST_F(GsmSheet, RenamingATelephoneAloneClearsSaved) {
    putPhone(1, "Old");
    const Bytes before(data(), data() + 192);
    smsPage([](QWidget*, QTableWidget* table) {
        test::DialogScript phone;
        phone.then([](QDialog* p) {
            test::retype(child<QLineEdit>(p, "1002"), "New name");
            test::clickButton(child<QPushButton>(p, "IDOK"));
        });
        test::doubleClickCell(table, 0, 2);
        EXPECT_EQ(table->item(0, 2)->text().toStdString(), "New name");
    });
    // The device bytes are unchanged since the name lies in SystemDeviceExtra, yet Saved is
    // cleared.
    EXPECT_EQ(Bytes(data(), data() + 192), before);
    EXPECT_EQ(storedName(1), "New name");
    EXPECT_FALSE(isSaved(model()));
}

TEST_F(GsmSheet, ANumberWithoutDialCharactersAsksBeforeClosing) {
    const Bytes before = record(0);
    // No for the first OK, then Yes for the second.
    messages.answer(MsgAnswer::No);
    messages.answer(MsgAnswer::Yes);
    smsPage([this](QWidget*, QTableWidget* table) {
        test::DialogScript phone;
        phone.then([this](QDialog* p) {
            // "abc" holds no dial character, so OK asks before closing.
            QTest::keyClicks(child<QLineEdit>(p, "1001"), "abc");
            test::clickButton(child<QPushButton>(p, "IDOK"));
            EXPECT_TRUE(p->isVisible());  // "No" stays
            test::clickButton(child<QPushButton>(p, "IDOK"));
            EXPECT_FALSE(p->isVisible());
            // Yes closes the dialog as rejected, so no record is written and no row added.
            EXPECT_EQ(p->result(), QDialog::Rejected);
            EXPECT_EQ(messages.shown().at(0).text,
                      "Telephone number is not set, the settings won't be saved. Close the window?");
            EXPECT_EQ(messages.shown().at(0).caption, "Confirmation");
            EXPECT_EQ(messages.shown().at(0).defaultAnswer, MsgAnswer::No);
        });
        test::doubleClickAt(table, emptySpace(table));
        EXPECT_EQ(table->rowCount(), 0);
    });
    EXPECT_EQ(record(0), before);
    EXPECT_TRUE(isSaved(model()));
}

// ---------------------------------------------------------------- the telephone dialog's lists

TEST_F(GsmSheet, ClicksInTheEventAndPartitionLists) {
    // putPhone leaves the default events 0x8FF0 and partitions 0x0001.
    putPhone(0);
    smsPage([](QWidget*, QTableWidget* table) {
        test::DialogScript phone;
        phone.then([](QDialog* p) {
            // Inside the dialog id 1005 names the event list; column 1 is "SMS".
            auto* events = child<QTableWidget>(p, "1005");
            ASSERT_EQ(events->rowCount(), 19);
            EXPECT_EQ(events->horizontalHeaderItem(1)->text().toStdString(), "SMS");
            test::clickHeader(events, 1);  // "arm/disarm" clear: all set
            for (int r : {0, 3, 8, 18}) EXPECT_EQ(events->item(r, 1)->text().toStdString(), "+") << r;
            // Separator rows show empty text rather than "+" or " ".
            EXPECT_EQ(events->item(4, 1)->text().toStdString(), "");  // a separator
            test::clickHeader(events, 1);                                // now set: all cleared
            EXPECT_EQ(events->item(5, 1)->text().toStdString(), " ");
            test::clickCell(events, 8, 1);  // "Technological alarms", bit 15
            test::clickCell(events, 4, 1);  // the separator does nothing

            // Columns cover only referenced partitions; here only partition 1.
            auto* partitions = child<QTableWidget>(p, "1006");
            ASSERT_EQ(partitions->columnCount(), 1);  // only partition 1, set in the record
            // The click clears partition 1, leaving none.
            test::clickCell(partitions, 0, 0);
            EXPECT_EQ(partitions->item(0, 0)->text().toStdString(), " ");
            test::clickButton(child<QPushButton>(p, "IDOK"));
        });
        test::doubleClickCell(table, 0, 0);
    });
    // Partitions 0x0000 high byte first, then events 0x8000 low byte first: 0x00, 0x80.
    EXPECT_EQ(Bytes(data() + 64, data() + 68), (Bytes{0x00, 0x00, 0x00, 0x80}));
}

// ---------------------------------------------------------------- supervision

class GsmSupervision : public GsmSheet {
protected:
    // Telephone 1's supervision dialog through "Adjust"; both dialogs are accepted after `steps`.
    void supervise(const std::function<void(QDialog*)>& steps) {
        smsPage([&](QWidget*, QTableWidget* table) {
            // Scripts run in the order the dialogs open: the telephone dialog first, then the
            // supervision dialog that "1010" opens from it.
            test::DialogScript dialogs;
            dialogs.then([](QDialog* p) {
                test::clickButton(child<QPushButton>(p, "1010"));  // returns once the supervision dialog has closed
                test::clickButton(child<QPushButton>(p, "IDOK"));
            });
            dialogs.then([&](QDialog* c) {
                EXPECT_EQ(c->objectName().toStdString(), "dialog238");
                EXPECT_EQ(c->windowTitle().toStdString(), "Supervision from this number");
                steps(c);
                test::clickButton(child<QPushButton>(c, "IDOK"));
            });
            // Row 0 is telephone 1, the only one in use in these tests.
            test::doubleClickCell(table, 0, 0);
        });
    }

    // Checks 1 to 16 carry ids 1040 to 1055.
    QCheckBox* check(QDialog* c, int k) { return child<QCheckBox>(c, std::to_string(1039 + k).c_str()); }
};

TEST_F(GsmSupervision, GroupActionsOfferEightChecksAndClearTheHighByte) {
    putPhone(0);
    // Selection 0x0305 sets bits 0, 2, 8 and 9, partitions 1, 3, 9 and 10.
    data()[64 + 7] = 0x05;
    data()[64 + 8] = 0x03;
    supervise([this](QDialog* c) {
        EXPECT_EQ(child<QLineEdit>(c, "1001")->text().toStdString(), "1");
        EXPECT_EQ(text(child<QComboBox>(c, "1016")), "Arm/Disarm");
        EXPECT_TRUE(check(c, 9)->isChecked());            // partitions 1, 3, 9, 10
        test::choose(child<QComboBox>(c, "1016"), 8);  // "Relay group On"
        for (int k = 1; k <= 8; ++k)
            EXPECT_TRUE(check(c, k)->isVisibleTo(c) && check(c, k)->isEnabled()) << k;
        // Checks 9-16 are hidden and the local check 1021 disabled under a group action.
        for (int k = 9; k <= 16; ++k) EXPECT_FALSE(check(c, k)->isVisibleTo(c)) << k;
        EXPECT_FALSE(child<QCheckBox>(c, "1021")->isEnabled());
        // Check 2 sets bit 1: the low byte 0x05 becomes 0x07, and action 8 has cleared the high
        // byte 0x03.
        test::clickButton(check(c, 2));
    });
    // 0x08 is action 8 on expander 0; byte 6 keeps the default commands 0x05.
    EXPECT_EQ(Bytes(data() + 64 + 5, data() + 64 + 9), (Bytes{0x08, 0x05, 0x07, 0x00}));
}

TEST_F(GsmSupervision, PanicSelectsOnePartition) {
    putPhone(0);
    supervise([this](QDialog* c) {
        test::choose(child<QComboBox>(c, "1016"), 10);  // "Panic"
        // Check 3, then check 5, leaves only check 5, stored as index 4.
        test::clickButton(check(c, 3));
        test::clickButton(check(c, 5));
        EXPECT_FALSE(check(c, 3)->isChecked());
        EXPECT_TRUE(check(c, 5)->isChecked());
    });
    // 0x0A is action 10 on expander 0, with selection 4.
    EXPECT_EQ(Bytes(data() + 64 + 5, data() + 64 + 9), (Bytes{0x0A, 0x05, 0x04, 0x00}));
}

TEST_F(GsmSupervision, RelayActionsChooseAnEntryOfTheExpander) {
    putPhone(0);
    test::addExpander(model(), 0, dynamicAddress(0));
    test::addExpander(model(), 2, dynamicAddress(2), 1);  // not of the TMEK family
    // Expander 2 gets a single device, in slot 5.
    test::addDevice(model(), 2, 5, 6);
    supervise([](QDialog* c) {
        auto* action = child<QComboBox>(c, "1016");
        auto* expander = child<QComboBox>(c, "1019");
        auto* relay = child<QComboBox>(c, "1020");
        // Under the default Arm/Disarm the relay list is disabled.
        EXPECT_FALSE(relay->isEnabled());
        test::choose(action, 5);  // "Relay start"
        EXPECT_TRUE(relay->isEnabled());
        EXPECT_TRUE(expander->isEnabled());
        ASSERT_EQ(expander->count(), 2);
        EXPECT_EQ(text(expander), "0");
        // Expander 0 lists its five own entries, R1 to SA.
        ASSERT_EQ(relay->count(), 5);
        EXPECT_EQ(relay->itemText(4).toStdString(), "SA");
        test::choose(relay, 2);  // "R3"
        EXPECT_EQ(text(relay), "R3");
        // Entry 1, expander 2, lists only its device in slot 5.
        test::choose(expander, 1);  // its own output devices only
        ASSERT_EQ(relay->count(), 1);
        EXPECT_EQ(relay->itemText(0).left(2).toStdString(), "5 ");
        test::choose(relay, 0);
        // Check 1029 adds 0x10 to the commands: 0x05 | 0x10 = 0x15.
        test::clickButton(child<QCheckBox>(c, "1029"));  // arming allowed too
    });
    // 0x25 is action 5 on expander 2; slot 5 << 8 | 1 = 0x0501, stored low byte first.
    EXPECT_EQ(Bytes(data() + 64 + 5, data() + 64 + 9), (Bytes{0x25, 0x15, 0x01, 0x05}));
}

// A drop list's entry chosen from the keyboard, as a person does: Home, then Down to the entry.
void chooseGsmEntry(QComboBox* combo, int index) {
    // Home jumps to entry 0, and each Down is a separate change of the current entry, so every
    // entry between is passed through.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
    // Fails when an entry could not be reached by the keys.
    ASSERT_EQ(combo->currentIndex(), index);
}

std::vector<std::string> gsmComboEntries(const QComboBox* combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
    return out;
}

TEST_F(GsmSupervision, AnActionThatChangesTheExpanderRefillsTheRelays) {
    putPhone(0);
    test::addExpander(model(), 0, dynamicAddress(0));
    test::addExpander(model(), 5, dynamicAddress(5), 1);  // its output device only
    test::addDevice(model(), 5, 5, 6);
    // 0x54 is action 4 on expander 5; selection 0x0501 is that expander's device in slot 5.
    data()[64 + 5] = 0x54;  // "Relay Start/Stop" of the device in slot 5 of expander 5
    data()[64 + 7] = 0x01;
    data()[64 + 8] = 0x05;
    supervise([](QDialog* c) {
        auto* action = child<QComboBox>(c, "1016");
        auto* expander = child<QComboBox>(c, "1019");
        auto* relay = child<QComboBox>(c, "1020");
        ASSERT_EQ(gsmComboEntries(relay).size(), 1u);
        EXPECT_EQ(text(relay).substr(0, 2), "5 ");
        // Passing through "No" resets the expander to 0 and clears the selection.
        chooseGsmEntry(action, 0);  // "No": expander 0, selection 0
        // Actions 1 to 4 are passed on the way; the relay list must follow the expander that "No"
        // reset, not the stored 5.
        chooseGsmEntry(action, 5);  // "Relay start" on the expander "No" left: the CN
        EXPECT_EQ(text(expander), "0");
        EXPECT_EQ(gsmComboEntries(relay), (std::vector<std::string>{"R1", "R2", "R3", "LA", "SA"}));
        chooseGsmEntry(relay, 0);
    });
    // Action 5 on expander 0, default commands 0x05, selection 1 for R1.
    EXPECT_EQ(Bytes(data() + 64 + 5, data() + 64 + 9), (Bytes{0x05, 0x05, 0x01, 0x00}));
}

TEST_F(GsmSupervision, LocalPartitionsNeedTheExpander) {
    putPhone(0);
    supervise([](QDialog* c) {
        auto* global = child<QCheckBox>(c, "1021");
        auto* expander = child<QComboBox>(c, "1019");
        // The global check being set means local is off.
        EXPECT_TRUE(global->isChecked());
        EXPECT_FALSE(expander->isEnabled());
        test::clickButton(global);
        EXPECT_TRUE(expander->isEnabled());
    });
    // Local adds 0x80 to the commands byte: 0x80 | 0x05.
    EXPECT_EQ(data()[64 + 6], 0x85);
}

TEST_F(GsmSupervision, TheCommandReferenceListsEveryCommand) {
    putPhone(0);
    supervise([](QDialog* c) {
        test::DialogScript pane;
        pane.then([](QDialog* info) {
            EXPECT_EQ(info->objectName().toStdString(), "dialog240");
            EXPECT_EQ(info->windowTitle().toStdString(), "Inform. about format of SMS-commands of control");
            const std::string reference = child<QPlainTextEdit>(info, "1001")->toPlainText().toStdString();
            const char* const expected[] = {
                "COMMAND  PAR1  PAR2  PAR3",
                "';'",
                "Arm. 0 1",
                "01 Arm",
                "02 Disarm",
                "03 Reset",
                "Arm 0 (1-3,5)",
                "04 State",
                "State 0",
                "05 On",
                "06 Off",
                "On 0 (1-3,5)",
                "07 GrpOn",
                "08 GrpOff",
                "GrpOn 0 (1-3,5-7)",
                "09 Balance",
                "10 Help",
                "Help Arm",
                "11 Time",
                "Time 20/03/07 11:35",
                "12 Info",
                "13 Protocol",
                "Protocol 0 20",
                "14 Start",
                "15 Stop",
                "Stop 0 5",
                "16 Temp",
                "17 Smoke",
                "Temp 0 5",
                "18 Name",
                "99",
                "YT-R",
                "Arm 00 (1-5)",
                "State 00",
                "On 00 R3",
                "ON00 R3",
            };
            // Each fragment must occur somewhere in the text; order and layout are not checked.
            for (const char* part : expected) EXPECT_NE(reference.find(part), std::string::npos) << part;
            test::clickButton(child<QPushButton>(info, "1"));
        });
        // 1011 opens the reference pane, which the script above handles.
        test::clickButton(child<QPushButton>(c, "1011"));
    });
}

TEST_F(GsmSheet, ATelephoneNameKeepsOneLineOfWhatTheCodePageHolds) {
    smsPage([](QWidget*, QTableWidget* table) {
        test::DialogScript phone;
        phone.then([](QDialog* p) {
            QTest::keyClicks(child<QLineEdit>(p, "1001"), "123");
            auto* name = child<QLineEdit>(p, "1002");
            // Characters outside the code page (the emoji and the Chinese ones) are dropped as
            // they are typed, while Latin and Cyrillic ones stay.
            test::typeText(name, QString::fromUtf8("A😀中文Б"));
            // A pasted newline is dropped as well, keeping the name on one line.
            QGuiApplication::clipboard()->setText(QString::fromUtf8("\n№"));
            QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(name->text(), QString::fromUtf8("AБ№"));
            test::clickButton(child<QPushButton>(p, "IDOK"));
        });
        chooseFromPhoneMenu(table, "addPhone");
    });
    // Stored one byte per character: 'A', 'Б' and '№'.
    EXPECT_EQ(storedName(0), "\x41\xC1\xB9");
}

}  // namespace
}  // namespace vessari
