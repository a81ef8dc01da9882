// Building a system in the Configuration tab: the node commands, their dialogs and the expander and router
// sheets, driven through the real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/files/settings_file.h"
#include "core/files/system_files.h"
#include "editor/ui/cconfig.h"
#include "platform/virtual_clock.h"
#include "tests/core/ui/null_main_window.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/find_child.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

using test::child;
using test::clickOk;
using test::NullMainWindow;

// Chooses the chooser's entry `row` with the quantity and adds.
test::DialogScript::Step chooseKind(int row, int quantity = 1) {
    // Every kind dialog is expected to be "dialog138". Row `row` of its list "1005" picks the
    // kind.
    return [row, quantity](QDialog* d) {
        EXPECT_EQ(d->objectName(), "dialog138");
        test::clickCell(child<QListWidget>(d, "1005"), row);
        // The quantity box is shown for a dynamic system only.
        auto* box = child<QLineEdit>(d, "1001");
        // In a static system the box is hidden, so any quantity other than 1 fails the test.
        if (box->isVisible())
            test::retype(box, QString::number(quantity));
        else
            EXPECT_EQ(quantity, 1);
        clickOk(d);
    };
}

// Checks the sheet's caption, then edits its General page and confirms.
test::DialogScript::Step sheetOk(const char* caption, std::function<void(QWidget*)> edit = {}) {
    // The caption is checked before any edit. If the General page "dialog150" is missing,
    // ASSERT_NE leaves the step without clicking OK.
    return [caption, edit](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), caption);
        QWidget* page = d->findChild<QWidget*>("dialog150");
        ASSERT_NE(page, nullptr);
        if (edit) edit(page);
        clickOk(d);
    };
}

class ConfigNodes : public ::testing::Test {
protected:
    // Sets dynamic or static routing on a fresh system before the tab is built from it.
    void open(bool dynamic) {
        state.newSystem();
        test::setDynamic(state.model(), dynamic);
        openModel();
    }
    void openModel() {
        tab = std::make_unique<CConfig>(state, mainWindow);
        tab->resize(900, 600);
        tab->show();
        tree = tab->findChild<QTreeWidget*>("1002");
        list = tab->findChild<QTableWidget*>("1005");
        // Replaces the tab's memory clearing: each call records the node and caption and returns
        // clearingOk, so no device is contacted and a test can make clearing fail.
        tab->setClearingRunner([this](int node, const std::string& caption) {
            clearings.push_back({node, caption});
            return clearingOk;
        });
    }
    std::vector<std::string> treeLines() const {
        std::vector<std::string> out;
        // Indents two spaces per depth from the root, so a branch under the CN reads "    TMEK 1
        // -".
        collect(tree->topLevelItem(0), 0, out);
        return out;
    }
    static void collect(QTreeWidgetItem* item, int depth, std::vector<std::string>& out) {
        out.push_back(std::string(depth * 2, ' ') + item->text(0).toStdString());
        for (int i = 0; i < item->childCount(); ++i) collect(item->child(i), depth + 1, out);
    }
    QTreeWidgetItem* item(const char* text) const {
        // Records a failure and returns nullptr when the text is absent.
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_FALSE(found.isEmpty()) << text;
        return found.isEmpty() ? nullptr : found.front();
    }
    // Opens the tree's menu on an item and chooses a command.
    void treeCommand(const char* text, int id) {
        QTreeWidgetItem* target = item(text);
        ASSERT_NE(target, nullptr);
        test::onNextMenu([id](QMenu* menu) { test::choose(menu, id); });
        tab->OnTreeContextMenu(tree->visualItemRect(target).center());
    }
    SystemModel& model() { return state.model(); }
    std::uint32_t addressOf(int i) {
        return ExpanderHeaderBits::Address::get(model().Expanders[i].ExpanderHeader);
    }
    // The model as a saved file would leave it: saved, nothing marked.
    void markSaved() {
        setSaved(model(), true);
        for (auto& e : model().Expanders) ExpanderStateBits::Changed::assign(e.ExpanderState, 0);
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    AppState state{clock, messages};
    NullMainWindow mainWindow;
    std::unique_ptr<CConfig> tab;
    QTreeWidget* tree = nullptr;
    QTableWidget* list = nullptr;
    std::vector<std::pair<int, std::string>> clearings;
    bool clearingOk = true;
};

TEST_F(ConfigNodes, BuildAStaticSystemFromTheMenusSaveAndReopenIt) {
    open(false);
    {
        test::DialogScript script;
        // The chooser comes first, then the new node's sheet. Command 11 on the root adds the CN.
        script.then(chooseKind(0)).then(sheetOk("Properties of expander TMEK 0"));
        treeCommand("System", 11);
    }
    {
        test::DialogScript script;
        script.then(chooseKind(0)).then(sheetOk("Properties of expander TMEK 1", [](QWidget* page) {
            EXPECT_EQ(child<QLineEdit>(page, "1001")->text(), "1.0.0.0.0");
            test::retype(child<QLineEdit>(page, "1002"), "Склад");
        }));
        // Command 13 on the CN adds a branch. The item's text includes the " -" suffix, so the
        // exact match needs it.
        treeCommand("CN TMEK 0 -", 13);
    }
    {
        test::DialogScript script;
        // Chooser row 1 gives a TMEF as the third node, at address 0x200.
        script.then(chooseKind(1)).then(sheetOk("Properties of expander TMEF 2"));
        treeCommand("CN TMEK 0 -", 13);
    }
    EXPECT_EQ(treeLines(),
              (std::vector<std::string>{"System", "  CN TMEK 0 -", "    TMEK 1 (Склад) -", "    TMEF 2 -"}));
    // Branches take addresses in steps of 0x100 from their node numbers: node 1 gets 0x100 and
    // node 2 gets 0x200.
    EXPECT_EQ(addressOf(1), 0x100u);
    EXPECT_EQ(addressOf(2), 0x200u);
    // Eight bytes of the branch's first link code equal the CN's second one.
    EXPECT_EQ(0, std::memcmp(model().Expanders[1].LinkCodes[0], model().Expanders[0].LinkCodes[1], 8));
    // The model holds the comment as single-byte code-page text, not as the UTF-8 typed into the
    // field.
    EXPECT_STREQ(model().Comments[1][0], "\xD1\xEA\xEB\xE0\xE4");
    EXPECT_FALSE(isSaved(model()));
    EXPECT_TRUE(messages.shown().empty());

    // The file keeps what the tab built.
    test::TempDir dir;
    SettingsFile settings(state.settings, messages);
    settings.setDirectory(dir.dir());
    const std::string path = (dir.path() / "built.sts").string();
    // savePath returns 0 and openPath returns 1 when they succeed.
    ASSERT_EQ(SystemFiles(state, settings).savePath(path), 0);
    const auto built = treeLines();
    // The model is emptied before reopening, so the rebuilt tree can only come from the file;
    // FillTree rebuilds it from the reopened model.
    state.newSystem();
    ASSERT_EQ(SystemFiles(state, settings).openPath(path, OpenVariant::Dialog), 1);
    tab->FillTree();
    EXPECT_EQ(treeLines(), built);
}

TEST_F(ConfigNodes, DynamicQuantityAddsSeveralExpandersAndTheRouterMenuAddsRouters) {
    open(true);
    {
        test::DialogScript script;
        script.then(chooseKind(0)).then(sheetOk("Properties of expander TMEK 0"));
        treeCommand("System (with dynamic routing)", 11);
    }
    {
        test::DialogScript script;
        // One chooser with quantity 3 adds TMEK 1 to 3, and only the first one's sheet opens. In a
        // dynamic system the address field shows "1" rather than the dotted form.
        script.then(chooseKind(0, 3)).then(sheetOk("Properties of expander TMEK 1", [](QWidget* page) {
            EXPECT_EQ(child<QLineEdit>(page, "1001")->text(), "1");
        }));
        treeCommand("CN TMEK 0 -", 13);
    }
    {
        test::DialogScript script;
        // Two routers are added from TMEK 2's menu, and only router 0's sheet opens.
        script.then(chooseKind(0, 2)).then(sheetOk("Properties of router Ostra-M 0"));
        treeCommand("TMEK 2 -", 54);
    }
    // The routers are listed under the CN after the branches, not under TMEK 2.
    EXPECT_EQ(treeLines(), (std::vector<std::string>{"System (with dynamic routing)", "  CN TMEK 0 -",
                                                     "    TMEK 1 -", "    TMEK 2 -", "    TMEK 3 -",
                                                     "    Ostra-M 0 -", "    Ostra-M 1 -"}));
    // The first new router becomes the current item.
    EXPECT_EQ(tree->currentItem()->text(0), "Ostra-M 0 -");
}

TEST_F(ConfigNodes, OkWithoutChangeMarksNothingAndKeepsTheTree) {
    open(false);
    test::addExpander(model(), 0, 0);
    test::addExpander(model(), 1, 0x100);
    markSaved();
    tab->FillTree();
    // The same item pointer afterwards shows that the tree was not rebuilt.
    QTreeWidgetItem* before = tab->treeItemOfNode(1);
    test::DialogScript script;
    script.then(sheetOk("Properties of expander TMEK 1"));
    // Returns 1 when the sheet ends with OK.
    EXPECT_EQ(tab->ExpanderProperties(0x100), 1);
    EXPECT_TRUE(isSaved(model()));
    EXPECT_FALSE(ExpanderStateBits::Changed::test(model().Expanders[1].ExpanderState));
    EXPECT_EQ(tab->treeItemOfNode(1), before);
}

TEST_F(ConfigNodes, NewCodeTypedTwiceIsPending) {
    open(false);
    test::addExpander(model(), 0, 0);
    markSaved();
    tab->FillTree();
    test::DialogScript script;
    script.then(sheetOk("Properties of expander TMEK 0", [](QWidget* page) {
        // Box 1020 turns on the code change. Fields 1047 and 1048 take the new code and its
        // confirmation, and "1234" is stored as the bytes 0x12 0x34.
        test::clickButton(child<QCheckBox>(page, "1020"));
        QTest::keyClicks(child<QLineEdit>(page, "1047"), "1234");
        QTest::keyClicks(child<QLineEdit>(page, "1048"), "1234");
    }));
    EXPECT_EQ(tab->ExpanderProperties(0), 1);
    const auto& e = model().Expanders[0];
    EXPECT_TRUE(ExpanderStateBits::CodeChangePending::test(e.ExpanderState));
    EXPECT_EQ(e.NewAccessCode[0], 0x12);
    EXPECT_EQ(e.NewAccessCode[1], 0x34);
    EXPECT_TRUE(ExpanderStateBits::Changed::test(e.ExpanderState));
    EXPECT_FALSE(isSaved(model()));
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "CN TMEK 0 -");  // rebuilt with the mark
}

TEST_F(ConfigNodes, MismatchReopensTheSheetWithTheInputKept) {
    open(false);
    test::addExpander(model(), 0, 0);
    markSaved();
    tab->FillTree();
    test::DialogScript script;
    // The first OK fails on the mismatch and the sheet reopens. The second step checks the kept
    // input and corrects the confirmation.
    script
        .then(sheetOk("Properties of expander TMEK 0",
                      [](QWidget* page) {
                          test::clickButton(child<QCheckBox>(page, "1020"));
                          test::retype(child<QLineEdit>(page, "1002"), "kept");
                          QTest::keyClicks(child<QLineEdit>(page, "1047"), "1234");
                          QTest::keyClicks(child<QLineEdit>(page, "1048"), "1235");
                      }))
        .then(sheetOk("Properties of expander TMEK 0", [this](QWidget* page) {
            EXPECT_EQ(messages.shown().size(), 1u);
            EXPECT_TRUE(child<QCheckBox>(page, "1020")->isChecked());
            EXPECT_EQ(child<QLineEdit>(page, "1047")->text(), "1234");
            auto* confirm = child<QLineEdit>(page, "1048");
            EXPECT_EQ(confirm->text(), "1235");
            EXPECT_EQ(child<QLineEdit>(page, "1002")->text(), "kept");
            // Nothing is pending while the sheet is reopened.
            EXPECT_FALSE(ExpanderStateBits::CodeChangePending::test(model().Expanders[0].ExpanderState));
            test::retype(confirm, "1234");
        }));
    EXPECT_EQ(tab->ExpanderProperties(0), 1);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Access password and confirmed access password mismatch!");
    EXPECT_EQ(messages.shown()[0].caption, "Access password changing error");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    EXPECT_EQ(model().Expanders[0].NewAccessCode[1], 0x34);
    EXPECT_STREQ(model().Comments[0][0], "kept");
}

TEST_F(ConfigNodes, CancelLeavesTheModelUntouched) {
    open(false);
    test::addExpander(model(), 0, 0);
    markSaved();
    tab->FillTree();
    // A byte copy of the whole model, compared with memcmp after Cancel.
    const auto before = std::make_unique<SystemModel>(model());
    test::DialogScript script;
    script.then([this](QDialog* d) {
        // Every page is a dialog of its own and the ids repeat from page to page (1013 is a power-supply
        // check on General, a relay check on Partitions, the global control on Users): each control is
        // looked up in its page.
        QWidget* partitions = child<QWidget>(d, "dialog153");
        auto* ownR1 = child<QCheckBox>(partitions, "1013");
        test::showPageOf(ownR1);
        test::tick(ownR1, true);  // written into the working copy at once
        test::retype(child<QLineEdit>(partitions, "1002"), "lost");

        QWidget* users = child<QWidget>(d, "dialog155");
        auto* globalControl = child<QCheckBox>(users, "1013");
        test::showPageOf(globalControl);
        // The Yes is queued before the tick, because ticking the global control asks a question.
        // The check that only one message was shown relies on that.
        messages.answer(MsgAnswer::Yes);
        test::tick(globalControl, true);

        auto* comment = child<QLineEdit>(child<QWidget>(d, "dialog150"), "1002");
        test::showPageOf(comment);
        test::retype(comment, "dropped");
        test::clickButton(child<QPushButton>(d, "IDCANCEL"));
    });
    // Returns 0 when the sheet is cancelled.
    EXPECT_EQ(tab->ExpanderProperties(0), 0);
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(0, std::memcmp(before.get(), &model(), sizeof(SystemModel)));
}

TEST_F(ConfigNodes, RouterSheetKeepsNoComment) {
    open(true);
    test::addExpander(model(), 0, 0x80);
    test::addRouter(model(), 2);
    markSaved();
    tab->FillTree();
    test::DialogScript script;
    script.then(sheetOk("Properties of router Ostra-M 2", [](QWidget* page) {
        // Routers are numbered from 16: router 2 is 18 here, and router 0 is node 16 below.
        EXPECT_EQ(child<QLineEdit>(page, "1001")->text(), "18");
        test::retype(child<QLineEdit>(page, "1002"), "roof");
        // Index 2 of combo 1014 becomes the router's ControlPeriod of 2.
        test::choose(child<QComboBox>(page, "1014"), 2);
    }));
    EXPECT_EQ(tab->RouterProperties(dynamicAddress(18)), 1);
    const std::uint32_t flags = model().Routers[2].RouterFlags;
    EXPECT_EQ(RouterFlagsBits::ControlPeriod::get(flags), 2u);
    EXPECT_TRUE(RouterFlagsBits::Changed::test(flags));
    // The router's comment is stored in none of the expander comment slots.
    for (const auto& expander : model().Comments)
        for (const auto& comment : expander) EXPECT_EQ(std::string(comment).find("roof"), std::string::npos);
}

TEST_F(ConfigNodes, DeleteKeyRemovesAProgrammedExpanderAfterClearingIt) {
    open(true);
    test::addExpander(model(), 0, 0x80);
    test::addExpander(model(), 1, dynamicAddress(1));
    markSaved();
    tab->FillTree();
    test::clickItem(tree, item("TMEK 1"));
    tree->setFocus();
    // Two answers are queued for the two questions the deletion asks, and the texts count checks
    // that both were asked.
    messages.answer(MsgAnswer::Yes);
    messages.answer(MsgAnswer::Yes);
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(messages.texts().size(), 2u);
    ASSERT_EQ(clearings.size(), 1u);
    EXPECT_EQ(clearings[0].first, 1);
    EXPECT_EQ(clearings[0].second, "Expander 1 memory clearing is in progress");
    EXPECT_FALSE(isExpanderPresent(model(), 1));
    EXPECT_EQ(treeLines(), (std::vector<std::string>{"System (with dynamic routing)", "  CN TMEK 0 -"}));
    EXPECT_FALSE(isSaved(model()));
}

TEST_F(ConfigNodes, AFailedClearingKeepsTheRouter) {
    open(true);
    test::addExpander(model(), 0, 0x80);
    test::addRouter(model(), 0);
    tab->FillTree();
    // With clearing failing, the router must stay present after its two confirmations.
    clearingOk = false;
    messages.answer(MsgAnswer::Yes);
    messages.answer(MsgAnswer::Yes);
    test::clickItem(tree, item("Ostra-M 0"));
    tab->OnCommand(55);
    ASSERT_EQ(clearings.size(), 1u);
    EXPECT_EQ(clearings[0].first, 16);
    EXPECT_EQ(clearings[0].second, "Router 16 memory clearance is in progress");
    EXPECT_TRUE(RouterFlagsBits::Present::test(model().Routers[0].RouterFlags));
}

TEST_F(ConfigNodes, CommentsFromTheListMenuAndByDoubleClick) {
    open(false);
    test::addExpander(model(), 0, 0);
    test::addExpander(model(), 1, 0x100);
    test::addDevice(model(), 0, 5, 1);
    markSaved();
    tab->FillTree();
    test::clickItem(tree, item("CN TMEK 0"));
    // A child branch is listed before the devices.
    ASSERT_EQ(list->rowCount(), 2);  // child expander TMEK 1, device 5
    test::clickCell(list, 1);
    {
        test::DialogScript script;
        script.then([](QDialog* d) {
            EXPECT_EQ(d->objectName(), "dialog180");
            test::retype(child<QPlainTextEdit>(d, "1001"), "Зал");
            clickOk(d);
        });
        std::vector<std::string> entries;
        test::onNextMenu([&entries](QMenu* menu) {
            entries = test::menuEntries(menu);
            test::choose(menu, 37);
        });
        // Command 37 on the device row opens comment dialog "dialog180".
        tab->OnListContextMenu(list->visualItemRect(list->item(1, 0)).center());
        EXPECT_EQ(entries,
                  (std::vector<std::string>{"Programming{cmd20,cmd32,-,cmd45,-,cmd27}", "-",
                                            "Supervision{cmd38,cmd39,cmd40}", "-", "cmd37", "-", "cmd18"}));
    }
    // Comments[expander][slot]: slot 5 of expander 0.
    EXPECT_STREQ(model().Comments[0][5], "\xC7\xE0\xEB");
    EXPECT_FALSE(isSaved(model()));
    // Column 5 of the list shows the comment.
    EXPECT_EQ(list->item(1, 5)->text(), "Зал");

    {
        test::DialogScript script;
        script.then([](QDialog* d) {
            test::retype(child<QPlainTextEdit>(d, "1001"), "north");
            clickOk(d);
        });
        // A double-click on row 0, the child branch, edits that branch's own comment,
        // Comments[1][0].
        test::doubleClickCell(list, 0, 5);
    }
    EXPECT_STREQ(model().Comments[1][0], "north");
}

TEST_F(ConfigNodes, ExpanderRowsOpenTheirSheetFromTheMenuAndByEnter) {
    open(false);
    test::addExpander(model(), 0, 0);
    // Branch 3 at 0x200 is the CN's only child and so fills row 0.
    test::addExpander(model(), 3, 0x200);
    markSaved();
    tab->FillTree();
    test::clickItem(tree, item("CN TMEK 0"));
    test::clickCell(list, 0);
    {
        test::DialogScript script;
        script.then(sheetOk("Properties of expander TMEK 3"));
        std::vector<std::string> entries;
        test::onNextMenu([&entries](QMenu* menu) {
            entries = test::menuEntries(menu);
            // Command 18 opens the branch's sheet, and Return on the row opens it too.
            test::choose(menu, 18);
        });
        tab->OnListContextMenu(list->visualItemRect(list->item(0, 0)).center());
        EXPECT_EQ(entries,
                  (std::vector<std::string>{"cmd19", "cmd43", "-", "cmd30", "cmd25", "-", "cmd37", "cmd18"}));
    }
    test::clickCell(list, 0);
    list->setFocus();
    test::DialogScript script;
    script.then(sheetOk("Properties of expander TMEK 3"));
    QTest::keyClick(list, Qt::Key_Return);
}

TEST_F(ConfigNodes, RefusalsReachTheUserFromTheTab) {
    open(false);
    test::addExpander(model(), 0, 0);
    // Adds branches 1 to 3 at 0x100, 0x200 and 0x300. Command 13 is then refused with a message
    // naming the limit of 3.
    for (int b = 1; b <= 3; ++b) test::addExpander(model(), b, static_cast<std::uint32_t>(b) << 8);
    markSaved();
    tab->FillTree();
    test::clickItem(tree, item("CN TMEK 0"));
    tab->OnCommand(13);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Maximum quantity of branches in node - 3"});
}

}  // namespace
}  // namespace vessari
