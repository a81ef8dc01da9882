// The expander sheet's Partitions, Relay and Users pages, driven by id through the real sheet of the
// Configuration tab on the offscreen platform.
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
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <memory>

#include "core/files/program_settings.h"
#include "core/files/settings_file.h"
#include "core/files/system_files.h"
#include "core/model/model_defaults.h"
#include "editor/pages/relay_page.h"
#include "editor/pages/user_page.h"
#include "editor/ui/cconfig.h"
#include "editor/ui/crelay.h"
#include "platform/virtual_clock.h"
#include "tests/core/ui/null_main_window.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/find_child.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/type_text.h"

namespace vessari {
namespace {

using test::child;
using test::NullMainWindow;

// Brings a page of the sheet forward as a person clicks its tab.
QWidget* showPage(QDialog* sheet, const char* name) {
    // When no child has that name the tab widget is left as it is and null comes back. findChild
    // takes the first tab widget found under the sheet.
    auto* page = child<QWidget>(sheet, name);
    if (page) sheet->findChild<QTabWidget*>()->setCurrentWidget(page);
    return page;
}

// Replaces what a box holds by typing over it.
void typeOver(QLineEdit* edit, const char* text) {
    edit->setFocus();
    // Focus is set first so Ctrl+A selects the whole of this box. The typed text then replaces the
    // selection rather than being appended to what the box held.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// The fixture gives a fresh system with expander 0 and expander 1 present, expander 1 at address
// 0x100. It starts saved, with every Changed bit clear, so each test sees only what its dialog
// marked.
class ExpanderPages : public ::testing::Test {
protected:
    void SetUp() override {
        state.newSystem();
        state.settings.Flags = kDefaultSettingsFlags;
        test::setDynamic(model(), false);
        ExpanderHeaderBits::Present::assign(model().Expanders[0].ExpanderHeader, 1);
        // Record 1 is filled with defaults from the state's random source and settings flags
        // before its address and presence are set.
        InitExpanderRecord(model(), 1, state.random, state.settings.Flags);
        // 0x100 is the address the tests pass to ExpanderProperties to open this expander's sheet;
        // address 0 opens expander 0, the CN.
        ExpanderHeaderBits::Address::assign(model().Expanders[1].ExpanderHeader, 0x100);
        ExpanderHeaderBits::Present::assign(model().Expanders[1].ExpanderHeader, 1);
        setSaved(model(), true);
        // Clearing Changed on every expander lets tests check that an edit marks expander 1 and,
        // when it should, expander 0 as well.
        for (auto& e : model().Expanders) ExpanderStateBits::Changed::assign(e.ExpanderState, 0);
        // The tab is built only after the model is set up, and FillTree builds its tree from that
        // model.
        tab = std::make_unique<CConfig>(state, mainWindow);
        tab->FillTree();
    }
    SystemModel& model() { return state.model(); }
    // This is a raw view of the whole model for offset checks. Every offset used below depends on
    // the layout of SystemModel.
    const std::uint8_t* bytes() { return reinterpret_cast<const std::uint8_t*>(&model()); }

    // Members are initialized in declaration order, so clock and messages exist before state is
    // built from them. The tab is declared last and destroyed first, before the main window and
    // state it was given.
    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    NullMainWindow mainWindow;
    std::unique_ptr<CConfig> tab;
};

// A partition chosen in list 1006 by a click on its row.
void choosePartition(QWidget* page, int p) {
    auto* list = child<QTreeWidget>(page, "1006");
    QTreeWidgetItem* row = list->topLevelItem(p);
    // The list is scrolled first so visualItemRect gives the row's place on screen. The click at
    // its centre then lands on the row and selects it as a person would.
    list->scrollToItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
}

// Partition 4 of expander 1 as the test of the bytes edits it.
void editPartition4(QWidget* page) {
    // Rows are zero-based, so row 3 is partition 4, as the group's title confirms.
    choosePartition(page, 3);
    EXPECT_EQ(child<QWidget>(page, "1108")->property("title").toString(), "Local partition properties 4");
    test::clickButton(child<QCheckBox>(page, "1020"));
    test::clickButton(child<QCheckBox>(page, "1018"));
    test::choose(child<QComboBox>(page, "1024"), 5);
    test::choose(child<QComboBox>(page, "1025"), 2);
    test::choose(child<QComboBox>(page, "1026"), 15);
    EXPECT_EQ(child<QComboBox>(page, "1024")->currentText(), "5");
    EXPECT_EQ(child<QComboBox>(page, "1025")->currentText(), "32 sec");
    EXPECT_EQ(child<QComboBox>(page, "1026")->currentText(), "240 sec");
    auto* rearm = child<QLineEdit>(page, "1001");
    // The rearm box stays disabled until check 1028 is clicked. Only then can 200 be typed into
    // it.
    EXPECT_FALSE(rearm->isEnabled());
    test::clickButton(child<QCheckBox>(page, "1028"));
    typeOver(rearm, "200");
    test::clickButton(child<QCheckBox>(page, "1031"));
    // Clicking 1031 alone fills box 1003 with 120, which OK then stores.
    EXPECT_EQ(child<QLineEdit>(page, "1003")->text(), "120");
}

TEST_F(ExpanderPages, PartitionEditsReachTheModelOnOk) {
    // Each then step handles the next dialog shown, in the order given. ExpanderProperties returns
    // only after the script has closed its sheet.
    test::DialogScript script;
    script.then([](QDialog* d) {
        editPartition4(showPage(d, "dialog153"));
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    // ExpanderProperties returns 1 when the sheet ends with OK and 0 with Cancel, as the Cancel
    // tests show.
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    const std::uint8_t expected[8] = {0x82, 0x20, 0x00, 0x14, 0xF2, 0x02, 0x00, 0x00};
    // These raw offsets tie the check to the model layout. The 200 typed and the 120 filled in by
    // 1031 land as single bytes.
    EXPECT_EQ(0, std::memcmp(bytes() + 3652, expected, 8));
    EXPECT_EQ(bytes()[74024], 0x08);
    EXPECT_EQ(bytes()[74073], 200);
    EXPECT_EQ(bytes()[360171], 120);
    // The partition left global partition 1: the CN is marked too.
    EXPECT_TRUE(ExpanderStateBits::Changed::test(model().Expanders[1].ExpanderState));
    EXPECT_TRUE(ExpanderStateBits::Changed::test(model().Expanders[0].ExpanderState));
    // Any accepted edit clears the saved flag set in SetUp.
    EXPECT_FALSE(isSaved(model()));

    // Saved and opened again, then the page shows what was stored; switching the reset off stores 0.
    test::TempDir dir;
    // The save and open go through a temporary directory. savePath returns 0 on success while
    // openPath returns 1.
    SettingsFile settings(state.settings, messages);
    settings.setDirectory(dir.dir());
    const std::string path = (dir.path() / "partitions.sts").string();
    ASSERT_EQ(SystemFiles(state, settings).savePath(path), 0);
    // newSystem wipes the model between save and open, so matching bytes afterwards prove the file
    // carried them.
    state.newSystem();
    ASSERT_EQ(SystemFiles(state, settings).openPath(path, OpenVariant::Dialog), 1);
    // The tree is rebuilt because the model it was filled from was replaced by the opened file.
    tab->FillTree();
    EXPECT_EQ(0, std::memcmp(bytes() + 3652, expected, 8));
    // The same script object takes a new step for the second opening of the sheet.
    script.then([](QDialog* d) {
        QWidget* page = showPage(d, "dialog153");
        choosePartition(page, 3);
        EXPECT_TRUE(child<QCheckBox>(page, "1020")->isChecked());
        EXPECT_EQ(child<QLineEdit>(page, "1001")->text(), "200");
        // Clicking 1031 again switches the reset off. The box then shows 0 and is disabled, and OK
        // writes 0 over the 120 stored before.
        test::clickButton(child<QCheckBox>(page, "1031"));
        EXPECT_EQ(child<QLineEdit>(page, "1003")->text(), "0");
        EXPECT_FALSE(child<QLineEdit>(page, "1003")->isEnabled());
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    EXPECT_EQ(bytes()[360171], 0);
}

// The partitions page lists the partitions under one column titled "N".
TEST_F(ExpanderPages, ThePartitionListHasItsOneColumnN) {
    test::DialogScript script;
    script.then([](QDialog* d) {
        QWidget* page = showPage(d, "dialog153");
        auto* list = child<QTreeWidget>(page, "1006");
        EXPECT_FALSE(list->isHeaderHidden());
        ASSERT_EQ(list->columnCount(), 1);
        EXPECT_EQ(list->headerItem()->text(0), "N");
        // There is one row per partition, 16 in all, numbered from 1, so the last row reads "16".
        ASSERT_EQ(list->topLevelItemCount(), 16);
        EXPECT_EQ(list->topLevelItem(15)->text(0), "16");
        EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
        test::clickButton(child<QPushButton>(d, "IDCANCEL"));
    });
    // The return value is not checked here; only the list's layout and header matter.
    tab->ExpanderProperties(0x100);
}

// Brought forward by its tab, the page keeps its list of partition numbers narrow, so the properties of the
// partition get the room, and gives it the focus on its first row.
TEST_F(ExpanderPages, ThePartitionListIsNarrowAndHasTheFirstFocus) {
    test::DialogScript script;
    script.then([](QDialog* d) {
        auto* list = child<QTreeWidget>(child<QWidget>(d, "dialog153"), "1006");
        ASSERT_TRUE(list);
        // The helper brings the page forward through its tab. Focus and selection are read
        // afterwards, so they come from the page being shown.
        test::showPageOf(list);
        ASSERT_TRUE(list->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), list);
        EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
        EXPECT_TRUE(list->topLevelItem(0)->isSelected());

        const QFontMetrics metrics = list->fontMetrics();
        // The list may be at most three times the width of "0000" in its own font. This keeps it
        // narrow while the partition properties take the rest.
        EXPECT_LE(list->maximumWidth(), metrics.horizontalAdvance("0000") * 3);
        EXPECT_LE(list->width(), list->maximumWidth());
        EXPECT_GE(list->width(), list->minimumSizeHint().width());
        // Still wide enough for the longest number, whole.
        const QRect last = list->visualItemRect(list->topLevelItem(15));
        EXPECT_GE(last.width(), metrics.horizontalAdvance("16"));
        EXPECT_LE(last.right(), list->viewport()->width());
        test::clickButton(child<QPushButton>(d, "IDCANCEL"));
    });
    tab->ExpanderProperties(0x100);
}

TEST_F(ExpanderPages, CancelLeavesTheModelByteIdentical) {
    // The model is over 360 KB, as the offsets read above show. The copy therefore goes on the
    // heap rather than the stack.
    const auto before = std::make_unique<SystemModel>(model());
    test::DialogScript script;
    script.then([](QDialog* d) {
        editPartition4(showPage(d, "dialog153"));
        test::clickButton(child<QPushButton>(d, "IDCANCEL"));
    });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 0);
    // The whole struct is compared, padding included, so Cancel must leave every byte as it was,
    // not just the edited fields.
    EXPECT_EQ(0, std::memcmp(before.get(), &model(), sizeof(SystemModel)));
}

TEST_F(ExpanderPages, RefusedFireWarningAndAnUnchangedGlobalPartitionMarkOnlyTheExpander) {
    test::DialogScript script;
    script.then([this](QDialog* d) {
        QWidget* page = showPage(d, "dialog153");
        auto* warning = child<QCheckBox>(page, "1044");
        // The fire warning asks through a message. The scripted answer refuses it, so the check
        // stays off and exactly one message is shown.
        test::clickButton(warning);
        EXPECT_FALSE(warning->isChecked());
        EXPECT_EQ(messages.shown().size(), 1u);
        test::clickButton(child<QCheckBox>(page, "1030"));
        auto* rearm = child<QLineEdit>(page, "1001");
        test::clickButton(child<QCheckBox>(page, "1028"));
        typeOver(rearm, "300");
        // The refused OK keeps the sheet open with the range message. The second OK with 30 then
        // closes it.
        test::clickButton(child<QPushButton>(d, "IDOK"));  // refused: 300 does not fit
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(messages.shown().back().text, "Please enter an integer between 0 and 255.");
        typeOver(rearm, "30");
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    // Word1 of partition 1 ends with exactly bits 9 and 10 set, 0x600, and its rearm time holds
    // the 30 finally accepted.
    EXPECT_EQ(model().Expanders[1].Partitions[0].Word1, 1u << 9 | 1u << 10);
    EXPECT_EQ(model().AutoRearmTime[1][0], 30);
    EXPECT_TRUE(ExpanderStateBits::Changed::test(model().Expanders[1].ExpanderState));
    // The global partition was not touched, so unlike the first test the CN's Changed bit stays
    // clear.
    EXPECT_FALSE(ExpanderStateBits::Changed::test(model().Expanders[0].ExpanderState));
}

TEST_F(ExpanderPages, TmefPartitionsPage) {
    // Type 1 makes this expander a TMEF. Its partitions page is dialog163, chosen by combo 1014
    // rather than a list.
    ExpanderHeaderBits::ExpanderType::assign(model().Expanders[1].ExpanderHeader, 1);
    test::DialogScript script;
    script.then([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Properties of expander TMEF 1");
        QWidget* page = showPage(d, "dialog163");
        test::choose(child<QComboBox>(page, "1014"), 6);
        test::clickButton(child<QCheckBox>(page, "1044"));
        auto* global = child<QComboBox>(page, "1015");
        EXPECT_EQ(global->currentText(), "1");
        // Item 0 of the global combo is "no", and choosing it stores global partition 0.
        test::choose(global, 0);
        EXPECT_EQ(global->itemText(0), "no");
        // Switching to partition 0 reloads the page's fields for it. Its warning check reads
        // unchecked, showing the 1044 click belonged to partition 6 only.
        test::choose(child<QComboBox>(page, "1014"), 0);
        EXPECT_FALSE(child<QCheckBox>(page, "1044")->isChecked());
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    EXPECT_EQ(model().Expanders[1].Partitions[6].Word1 & 0x100u, 0x100u);
    EXPECT_EQ(PartitionBits::GlobalPartition::get(model().Expanders[1].Partitions[6].Word0), 0u);
    // No message appears here, unlike the fire warning on dialog153 that asks first.
    EXPECT_TRUE(messages.shown().empty());
}

// Double-clicks row `row` of a table as a person does.
void doubleClickRow(QTableWidget* table, int row) {
    test::doubleClickCell(table, row);
}

QStringList rowTexts(const QTableWidget* table, int row) {
    QStringList out;
    // Every cell from column 0 to the last must hold an item; a missing one would be dereferenced
    // as null.
    for (int column = 0; column < table->columnCount(); ++column) out << table->item(row, column)->text();
    return out;
}

TEST_F(ExpanderPages, RelayDialogsFromTheRelayTables) {
    test::DialogScript script;
    QTableWidget* relays = nullptr;
    script
        .then([&](QDialog* d) {
            QWidget* page = showPage(d, "dialog154");
            relays = child<QTableWidget>(page, "1005");
            EXPECT_FALSE(child<QWidget>(page, "1020")->isVisibleTo(page));  // duplication: the CN's page only
            // The double-click opens the relay dialog modally, and the next script step handles
            // it. The row is read only after that dialog closes, so its texts show the dialog's
            // edits, such as the 12 second delay.
            doubleClickRow(relays, 1);
            EXPECT_EQ(rowTexts(relays, 1),
                      QStringList({"R2", "+", "+", "", "", "", "", "swtch", "12c.", "1 min", "8"}));
            auto* cn = child<QTableWidget>(page, "1006");
            EXPECT_TRUE(cn->isEnabled());
            // The CN table is enabled here, and row 4 opens the third step's dialog for relay
            // "SA".
            doubleClickRow(cn, 4);
            EXPECT_EQ(rowTexts(cn, 4), QStringList({"SA", "", "", "", "", "+", ""}));
            test::clickButton(child<QPushButton>(d, "IDOK"));
        })
        .then([this](QDialog* relay) {
            EXPECT_EQ(relay->objectName(), "dialog156");
            EXPECT_EQ(relay->windowTitle(), "Relay properties");
            EXPECT_EQ(child<QLineEdit>(relay, "1001")->text(), "R2");
            test::clickButton(child<QCheckBox>(relay, "1013"));
            test::clickButton(child<QCheckBox>(relay, "1016"));
            test::choose(child<QComboBox>(relay, "1014"), 3);
            EXPECT_EQ(child<QComboBox>(relay, "1014")->currentText(), "meander + n.o.");
            auto* delay = child<QLineEdit>(relay, "1015");
            // 300 is typed first to check that the dialog refuses a value above 255 before 12 is
            // accepted.
            typeOver(delay, "300");
            test::choose(child<QComboBox>(relay, "1028"), 4);
            test::choose(child<QComboBox>(relay, "1030"), 7);
            test::clickButton(child<QPushButton>(relay, "IDOK"));
            EXPECT_TRUE(relay->isVisible());  // 300 does not fit a byte
            EXPECT_EQ(messages.texts().back(), "Please enter an integer between 0 and 255.");
            typeOver(delay, "12");
            test::clickButton(child<QPushButton>(relay, "IDOK"));
        })
        .then([](QDialog* relay) {
            // A CN relay shows as "CN:SA". Its format combo and delay box are hidden, so only its
            // checks can be edited.
            EXPECT_EQ(child<QLineEdit>(relay, "1001")->text(), "CN:SA");
            EXPECT_FALSE(child<QWidget>(relay, "1014")->isVisibleTo(relay));
            EXPECT_FALSE(child<QWidget>(relay, "1015")->isVisibleTo(relay));
            test::clickButton(child<QCheckBox>(relay, "1018"));
            test::clickButton(child<QPushButton>(relay, "IDOK"));
        });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    const auto& e = model().Expanders[1];
    // The low six bits of Word0 equal 3, the same value that RelayBits::Format reads from it.
    EXPECT_EQ(e.Relays[1].Word0 & 0x3Fu, 3u);
    EXPECT_EQ(RelayBits::Format::get(e.Relays[1].Word0), 3u);
    EXPECT_EQ(e.Relays[1].Delay, 12);
    // These model arrays are indexed by relay 1. They hold what the relay dialog's time and group
    // combos chose.
    EXPECT_EQ(model().RelayTimeLimitOn[1], 0x02);
    EXPECT_EQ(model().RelayTimeLimits[1], 0x0Cu);
    EXPECT_EQ(model().RelayGroups[1], 0x70u);
    // Relay 4's CN filter gets bit 0x10 from check 1018 in the third dialog.
    EXPECT_EQ(RelayBits::CnFilter::get(e.Relays[4].Word0), 0x10u);
    EXPECT_TRUE(ExpanderStateBits::Changed::test(e.ExpanderState));
}

TEST_F(ExpanderPages, DuplicationChecksOnTheCnPage) {
    // Ok is queued for the one message that the duplication check 1020 shows.
    messages.answer(MsgAnswer::Ok);
    test::DialogScript script;
    script.then([this](QDialog* d) {
        QWidget* page = showPage(d, "dialog154");
        auto* cn = child<QTableWidget>(page, "1006");
        // Expander 0 has no CN relay rows here, so the table is empty and disabled. Group 1103,
        // hidden on expander pages, is visible.
        EXPECT_EQ(cn->rowCount(), 0);
        EXPECT_FALSE(cn->isEnabled());
        EXPECT_TRUE(child<QWidget>(page, "1103")->isVisibleTo(page));
        test::clickButton(child<QCheckBox>(page, "1022"));
        test::clickButton(child<QCheckBox>(page, "1020"));
        EXPECT_EQ(messages.shown().size(), 1u);
        // Both clicks change only the page; CnOptions is written on OK, when it becomes 0x05.
        EXPECT_EQ(model().CnOptions, 0);
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    EXPECT_EQ(tab->ExpanderProperties(0), 1);
    EXPECT_EQ(model().CnOptions, 0x05);
    EXPECT_TRUE(ExpanderStateBits::Changed::test(model().Expanders[0].ExpanderState));
}

TEST_F(ExpanderPages, TmekMHasOnlyTheCnFilterAndAnEmptyDelayReadsAsZero) {
    // Subtype 0x20 makes expander 1 a TMEK-M. Its own relay table is disabled and only the CN
    // table can be used.
    model().ExpanderSubtype[1] = 0x20;
    model().Expanders[1].Relays[0].Delay = 40;
    test::DialogScript script;
    script.then([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Properties of expander TMEK-M 1");
        QWidget* page = showPage(d, "dialog154");
        EXPECT_FALSE(child<QTableWidget>(page, "1005")->isEnabled());
        EXPECT_TRUE(child<QTableWidget>(page, "1006")->isEnabled());
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);

    test::ScriptedMessages dialogMessages;
    // The relay dialog is built directly for expander 1, relay 0, in full form. It gets its own
    // message sink, so any refusal would show there.
    CRelay relay(model(), 1, 0, kRelayFullForm, dialogMessages);
    script.then([](QDialog* d) {
        auto* delay = child<QLineEdit>(d, "1015");
        EXPECT_EQ(delay->text(), "40");
        delay->setFocus();
        QTest::keyClick(delay, Qt::Key_A, Qt::ControlModifier);
        // The delay box is emptied rather than set to 0. The check below shows an empty box stores
        // 0 without a message.
        QTest::keyClick(delay, Qt::Key_Delete);
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    EXPECT_EQ(relay.exec(), QDialog::Accepted);
    EXPECT_EQ(model().Expanders[1].Relays[0].Delay, 0);
    EXPECT_TRUE(dialogMessages.shown().empty());
}

// Opens the users table's menu on row `row` (-1: on no row) and runs `action` on it.
void userMenu(QTableWidget* users, int row, std::function<void(QMenu*)> action) {
    // The menu action is registered before the menu opens, because the opened menu blocks until it
    // closes.
    test::onNextMenu(std::move(action));
    if (row >= 0) {
        test::rightClickRow(users, row);
        return;
    }
    // With no row, the table's signal is emitted directly at point (5, 5) instead of simulating a
    // click.
    emit users->customContextMenuRequested(QPoint(5, 5));
}

void chooseEntry(QMenu* menu, const char* name) {
    auto* action = menu->findChild<QAction*>(name);
    // ASSERT in a void helper returns only from this helper, and it names the missing action.
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
    // trigger runs the action but does not close the menu, so it is closed here to end its loop.
    menu->close();
}

// Users are stored in slot number minus 1: numbers 3 and 7 go to slots 2 and 6 of expander 1. They
// get a repeated code, a partition mask and a name.
class ExpanderUsers : public ExpanderPages {
protected:
    void SetUp() override {
        ExpanderPages::SetUp();
        StoreUser(model(), 1, 2, {"3", "1234", "1234", 0x0003, "Anna"});
        StoreUser(model(), 1, 6, {"7", "5555", "5555", 0x0100, "Boris"});
    }
    const std::uint8_t* user(int u) {
        return reinterpret_cast<const std::uint8_t*>(&model().Expanders[1].Users[u]);
    }
};

TEST_F(ExpanderUsers, RenumberingToAFreeNumberMovesTheUser) {
    // Slot 6 is cleared so number 7 is free. Boris moves to slot 9 as number 10, keeping a second
    // row.
    ClearUser(model(), 1, 6);  // 7 is free
    StoreUser(model(), 1, 9, {"10", "5555", "5555", 0x0100, "Boris"});
    test::DialogScript script;
    script
        .then([](QDialog* d) {
            QWidget* page = showPage(d, "dialog155");
            auto* users = child<QTableWidget>(page, "1005");
            ASSERT_EQ(users->rowCount(), 2);
            EXPECT_EQ(rowTexts(users, 0).front(), "P. 3");
            EXPECT_FALSE(child<QWidget>(page, "1013")->isVisibleTo(page));  // the CN's page only
            // The double-click opens the user dialog handled by the next step. Once it closes, row
            // 0 has become "P. 7" with Anna's name, and the rows stay ordered by number.
            doubleClickRow(users, 0);
            ASSERT_EQ(users->rowCount(), 2);
            EXPECT_EQ(rowTexts(users, 0), QStringList({"P. 7", "+", "+", "", "", "", "", "", "", "", "", "",
                                                       "", "", "", "", "", "Anna"}));
            EXPECT_EQ(rowTexts(users, 1).front(), "P. 10");
            test::clickButton(child<QPushButton>(d, "IDOK"));
        })
        .then([](QDialog* d) {
            EXPECT_EQ(child<QLineEdit>(d, "1015")->text(), "1234");
            EXPECT_EQ(child<QLineEdit>(d, "1047")->text(), "1234");
            EXPECT_TRUE(child<QCheckBox>(d, "1038")->isChecked());
            typeOver(child<QLineEdit>(d, "1001"), "7");
            test::clickButton(child<QPushButton>(d, "IDOK"));
        });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    const std::uint8_t cleared[8] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Slot 2, the old place of number 3, must read as a cleared record with an all-zero name.
    EXPECT_EQ(0, std::memcmp(user(2), cleared, 8));
    EXPECT_EQ(std::string(model().UserNames[1][2], 16), std::string(16, '\0'));
    const std::uint8_t moved[8] = {0x34, 0x12, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(user(6), moved, 8));
    EXPECT_STREQ(model().UserNames[1][6], "Anna");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ExpanderUsers, RenumberingOntoARegisteredUserAsks) {
    // The two answers are consumed in order: No to the first renumbering onto user 7, then Yes to
    // the second.
    messages.answer(MsgAnswer::No);
    messages.answer(MsgAnswer::Yes);
    test::DialogScript script;
    script
        .then([](QDialog* d) {
            QWidget* page = showPage(d, "dialog155");
            doubleClickRow(child<QTableWidget>(page, "1005"), 0);
            test::clickButton(child<QPushButton>(d, "IDOK"));
        })
        .then([](QDialog* d) {
            test::clickButton(child<QCheckBox>(d, "1037"));  // typed, then dropped by No
            typeOver(child<QLineEdit>(d, "1001"), "7");
            test::clickButton(child<QPushButton>(d, "IDOK"));
        })
        .then([](QDialog* d) {
            // After No the dialog stays open with the number back at 3, while the 1037 check
            // clicked before remains set.
            EXPECT_EQ(child<QLineEdit>(d, "1001")->text(), "3");
            EXPECT_TRUE(child<QCheckBox>(d, "1037")->isChecked());
            typeOver(child<QLineEdit>(d, "1001"), "7");
            test::clickButton(child<QPushButton>(d, "IDOK"));
        });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, "User with the number 7 was registered earlier.\nChange its code?");
    EXPECT_EQ(messages.shown()[0].caption, "Confirmation request");
    EXPECT_EQ(messages.shown()[0].defaultAnswer, MsgAnswer::No);  // Return keeps user 7's code
    EXPECT_FALSE(IsUserRegistered(model(), 1, 2));
    // With Yes, user 3 moves onto 7, replacing 7's code, mask and name with Anna's. Slot 2 is
    // cleared.
    EXPECT_EQ(model().Expanders[1].Users[6].Code, 0x1234);
    EXPECT_EQ(model().Expanders[1].Users[6].PartitionMask, 0x0003);
    EXPECT_STREQ(model().UserNames[1][6], "Anna");
}

TEST_F(ExpanderUsers, AddingChecksTheDialogInOrderAndStopsAtThirty) {
    // User 1 is the last free one.
    for (int u = 1; u < kUserCount; ++u) StoreUser(model(), 1, u, {"1", "1111", "1111", 1, ""});
    test::DialogScript script;
    script
        .then([](QDialog* d) {
            QWidget* page = showPage(d, "dialog155");
            auto* users = child<QTableWidget>(page, "1005");
            userMenu(users, -1, [](QMenu* menu) {
                EXPECT_EQ(test::menuEntries(menu), (std::vector<std::string>{"addUser", "removeAllUsers"}));
                // This add opens the user dialog for the first free number, handled by the next
                // step. The row count is read after it closes and reaches kUserCount.
                chooseEntry(menu, "addUser");
            });
            EXPECT_EQ(users->rowCount(), kUserCount);
            userMenu(users, 0, [](QMenu* menu) {
                EXPECT_EQ(test::menuEntries(menu),
                          (std::vector<std::string>{"addUser", "removeAllUsers", "removeUser", "-",
                                                    "userProperties"}));
                // With every slot now taken, this second add shows the maximum message. It is the
                // last message, checked after the sheet closes.
                chooseEntry(menu, "addUser");
            });
            test::clickButton(child<QPushButton>(d, "IDOK"));
        })
        .then([this](QDialog* d) {
            EXPECT_EQ(child<QLineEdit>(d, "1001")->text(), "1");
            EXPECT_EQ(child<QLineEdit>(d, "1015")->text(), "");
            auto accept = [d] { test::clickButton(child<QPushButton>(d, "IDOK")); };
            // Each OK fails exactly one check, in turn. First comes number 0, out of 1-30; then
            // codes 12 and 13 that differ; then 12 with only two symbols; then 1234 with no
            // partition.
            typeOver(child<QLineEdit>(d, "1001"), "0");
            accept();
            typeOver(child<QLineEdit>(d, "1001"), "1");
            QTest::keyClicks(child<QLineEdit>(d, "1015"), "12");
            QTest::keyClicks(child<QLineEdit>(d, "1047"), "13");
            accept();
            typeOver(child<QLineEdit>(d, "1047"), "12");
            accept();
            QTest::keyClicks(child<QLineEdit>(d, "1015"), "34");
            QTest::keyClicks(child<QLineEdit>(d, "1047"), "34");
            accept();
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(messages.texts(), (std::vector<std::string>{
                                            "User must have number within the range 1-30",
                                            "Password doesn't match", "Password must have 4 symbols total",
                                            "The user isn't registered in any partition"}));
            for (const auto& shown : messages.shown()) EXPECT_EQ(shown.caption, "Error");
            // Check 1057 puts the user in the partition with mask bit 0x8000, the last thing
            // missing before OK is accepted.
            test::clickButton(child<QCheckBox>(d, "1057"));
            accept();
        });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    EXPECT_EQ(messages.texts().back(), "Maximum quantity of users - 30");
    EXPECT_EQ(messages.shown().back().caption, "Maximum capacity");
    EXPECT_EQ(model().Expanders[1].Users[0].Code, 0x1234);
    EXPECT_EQ(model().Expanders[1].Users[0].PartitionMask, 0x8000);
}

TEST_F(ExpanderUsers, RemovingUsersAndTheGlobalCheckOfTheCn) {
    // Users 5 and 10 are stored on the CN, expander 0, in slots 4 and 9.
    StoreUser(model(), 0, 4, {"5", "1111", "1111", 1, "Vera"});
    StoreUser(model(), 0, 9, {"10", "1111", "1111", 1, ""});
    messages.answer(MsgAnswer::No);   // remove user 5
    messages.answer(MsgAnswer::Yes);  // remove user 5
    messages.answer(MsgAnswer::No);   // global check
    messages.answer(MsgAnswer::Yes);  // global check
    test::DialogScript script;
    script.then([this](QDialog* d) {
        QWidget* page = showPage(d, "dialog155");
        auto* users = child<QTableWidget>(page, "1005");
        // Both removals take row 0, user 5. The first is refused by No and the second accepted by
        // Yes, leaving user 10 as the one row.
        for (int i = 0; i < 2; ++i) userMenu(users, 0, [](QMenu* menu) { chooseEntry(menu, "removeUser"); });
        EXPECT_EQ(users->rowCount(), 1);
        EXPECT_EQ(messages.texts()[0], "Are you sure you want to remove a user 5?");
        auto* global = child<QCheckBox>(page, "1013");
        // The global check asks before it changes. No leaves it clear and the next click's Yes
        // sets it, giving bit 0 of SystemOptions.
        test::clickButton(global);
        EXPECT_FALSE(global->isChecked());
        test::clickButton(global);
        EXPECT_TRUE(global->isChecked());
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    EXPECT_EQ(tab->ExpanderProperties(0), 1);
    EXPECT_FALSE(IsUserRegistered(model(), 0, 4));
    EXPECT_TRUE(IsUserRegistered(model(), 0, 9));
    EXPECT_EQ(model().SystemOptions & 1u, 1u);

    // One Yes is queued for the remove-all question, whose default answer is No.
    messages.answer(MsgAnswer::Yes);
    script.then([](QDialog* d) {
        QWidget* page = showPage(d, "dialog155");
        userMenu(child<QTableWidget>(page, "1005"), -1,
                 [](QMenu* menu) { chooseEntry(menu, "removeAllUsers"); });
        EXPECT_EQ(child<QTableWidget>(page, "1005")->rowCount(), 0);
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    EXPECT_EQ(tab->ExpanderProperties(0), 1);
    EXPECT_EQ(messages.texts().back(), "Are you sure you want to remove all the users?");
    EXPECT_EQ(messages.shown().back().defaultAnswer, MsgAnswer::No);
    // Slot 0 is the first free one again, while the global option set earlier stays on.
    EXPECT_EQ(FirstFreeUser(model(), 0), 0);
    EXPECT_EQ(model().SystemOptions & 1u, 1u);
}

// ---------------------------------------------------------------- text and number boxes

void pasteInto(QLineEdit* box, const char* text) {
    // The text goes through the clipboard and Ctrl+V, so the paste path is filtered as well as
    // typed keys.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

TEST_F(ExpanderUsers, AUserNameKeepsOneLineOfWhatTheCodePageHolds) {
    test::DialogScript script;
    script
        .then([](QDialog* d) {
            doubleClickRow(child<QTableWidget>(showPage(d, "dialog155"), "1005"), 0);
            test::clickButton(child<QPushButton>(d, "IDOK"));
        })
        .then([](QDialog* d) {
            auto* name = child<QLineEdit>(d, "1002");
            name->selectAll();
            test::typeText(name, QString::fromUtf8("A😀中文Б"));
            pasteInto(name, "\n№");
            // The emoji, the CJK characters and the newline are dropped. The letters the code page
            // holds are kept in one line.
            EXPECT_EQ(name->text(), QString::fromUtf8("AБ№"));
            test::clickButton(child<QPushButton>(d, "IDOK"));
        });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    // The name is compared as four raw bytes, one for each kept character and then the terminating
    // zero.
    EXPECT_EQ(std::string(model().UserNames[1][2], 4), std::string("\x41\xC1\xB9\0", 4));
}

TEST_F(ExpanderPages, CommentsKeepOneLineOfWhatTheCodePageHolds) {
    test::DialogScript script;
    script.then([](QDialog* d) {
        auto* comment = child<QLineEdit>(showPage(d, "dialog150"), "1002");
        test::typeText(comment, QString::fromUtf8("12😀中"));
        // The pasted newline is dropped, so "12" and "34" join into one line.
        pasteInto(comment, "\n34");
        EXPECT_EQ(comment->text(), "1234");
        auto* note = child<QLineEdit>(showPage(d, "dialog153"), "1002");
        test::typeText(note, QString::fromUtf8("Зал😀"));
        pasteInto(note, "\r\n1文");
        EXPECT_EQ(note->text(), QString::fromUtf8("Зал1"));
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    EXPECT_EQ(std::string(model().Comments[1][0], 5), std::string("1234\0", 5));
    EXPECT_EQ(std::string(model().PartitionComments[1][0], 5), std::string("\xC7\xE0\xEB\x31\0", 5));
    // OK also refreshes the tree, and node 1's item shows the new comment in parentheses.
    EXPECT_NE(tab->treeItemOfNode(1)->text(0).indexOf("(1234)"), -1);
}

// A number refused on OK, typed out of range or emptied, brings the cursor back to its box; a stored value
// that the box cannot show leaves it empty and is kept.
TEST_F(ExpanderPages, ARefusedNumberGetsTheCursorBack) {
    // Partition 2 (index 1) has rearm on, with the stored time 7 that the box must show.
    model().AutoRearmMask[1] = 0x0003;
    model().AutoRearmTime[1][1] = 7;
    const std::string before(reinterpret_cast<const char*>(&model()), sizeof(SystemModel));
    // Both a value above 255 and an empty box are refused. Each run starts with cleared messages
    // and a fresh script.
    for (const char* typed : {"300", ""}) {
        SCOPED_TRACE(typed);
        messages.clear();
        test::DialogScript script;
        script.then([typed](QDialog* d) {
            // The sheet is made the active window so focus can be checked on the offscreen
            // platform.
            QApplication::setActiveWindow(d);
            QWidget* page = showPage(d, "dialog153");
            choosePartition(page, 1);
            auto* rearm = child<QLineEdit>(page, "1001");
            EXPECT_EQ(rearm->text(), "7");
            QTest::mouseClick(rearm, Qt::LeftButton);
            QTest::keyClick(rearm, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(rearm, Qt::Key_Delete);
            QTest::keyClicks(rearm, typed);
            // The person then clicks the other 0-255 box's check and OK.
            test::clickButton(child<QCheckBox>(page, "1031"));
            test::clickButton(child<QPushButton>(d, "IDOK"));
            EXPECT_TRUE(d->isVisible());
            // Focus goes back to the refused rearm box, not to box 1003, whose check was clicked
            // last.
            EXPECT_EQ(QApplication::focusWidget(), rearm);
            test::clickButton(child<QPushButton>(d, "IDCANCEL"));
        });
        EXPECT_EQ(tab->ExpanderProperties(0x100), 0);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please enter an integer between 0 and 255."});
        // Cancel after the refusal returns 0, and the model must match the bytes saved before the
        // loop.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&model()), sizeof(SystemModel)), before);
    }
}

}  // namespace
}  // namespace vessari
