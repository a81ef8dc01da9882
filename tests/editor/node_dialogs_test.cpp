// The kind chooser, the comment editor, the three-way question and the General page, through their widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <array>
#include <memory>

#include "core/files/program_settings.h"
#include "core/model/model_defaults.h"
#include "editor/general_page_values.h"
#include "editor/ui/cadd_device.h"
#include "editor/ui/ccustom_comments.h"
#include "editor/ui/cmulty_query.h"
#include "editor/ui/config_images.h"
#include "editor/ui/ctmek_common_props.h"
#include "tests/editor/dialog_script.h"
#include "tests/editor/find_child.h"
#include "tests/editor/test_models.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"

namespace vessari {
namespace {

using test::child;

// ---------------------------------------------------------------- three-way question

TEST(CMultyQuery, AnswersAndTheCheck) {
    // button is the object name to click, tick says whether to tick 1013 first, and answer and
    // check are the expected m_nAnswer and m_nCheck.
    struct Case {
        const char* button;  // nullptr: Esc; "close": the close box
        bool tick;
        int answer;
        int check;
    };
    // Worked mapping: 1010 gives 6, 1011 with the tick gives 7 and a check of 1, and 1012 gives 2.
    // Esc and the close box also give 2.
    const Case cases[] = {
        {"1010", false, 6, 0},  {"1011", true, 7, 1},   {"1012", false, 2, 0},
        {nullptr, false, 2, 1}, {"close", false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "Esc");
        CMultyQuery query;
        query.m_strQuestion = "Delete the log of expander 3?";
        // Starts at 9, which no case expects, so each case proves that the dialog wrote its own
        // answer.
        query.m_nAnswer = 9;
        // The script's step drives the modal dialog while exec() below blocks; it reads and
        // changes the widgets through their object names.
        test::DialogScript script;
        script.then([&c](QDialog* d) {
            EXPECT_EQ(child<QLabel>(d, "1107")->text(), "Delete the log of expander 3?");
            // The check box always opens unticked, whatever m_nCheck held.
            EXPECT_FALSE(child<QCheckBox>(d, "1013")->isChecked());
            if (c.tick) test::tick(child<QCheckBox>(d, "1013"), true);
            if (!c.button) {
                QTest::keyClick(d, Qt::Key_Escape);
            } else if (std::string(c.button) == "close") {
                d->close();
            } else {
                test::clickButton(child<QPushButton>(d, c.button));
            }
        });
        query.exec();
        EXPECT_EQ(query.m_nAnswer, c.answer);
        EXPECT_EQ(query.m_nCheck, c.check);
    }
}

// ---------------------------------------------------------------- comment editor

TEST(CCustomComments, ThirtyTwoCharactersAreRefused) {
    test::ScriptedMessages messages;
    CCustomComments editor(messages);
    editor.setObjectName("dialog180");
    editor.m_strText = "old";
    test::DialogScript script;
    script.then([&](QDialog* d) {
        auto* edit = child<QPlainTextEdit>(d, "1001");
        EXPECT_EQ(edit->toPlainText(), "old");
        edit->setPlainText(QString(32, QChar(0x0416)));  // Cyrillic: one byte each in the model
        test::clickButton(child<QPushButton>(d, "IDOK"));
        // With 32 characters, OK leaves the dialog open and shows the limit message. Nothing is
        // accepted until the text is down to 31.
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please enter no more than 31 characters."});
        edit->setPlainText(QString(31, QChar(0x0416)));
        test::clickButton(child<QPushButton>(d, "IDOK"));
    });
    // The second OK accepts, and m_strText then holds the 31-character text, not "old".
    ASSERT_EQ(editor.exec(), QDialog::Accepted);
    EXPECT_EQ(editor.m_strText, QString(31, QChar(0x0416)));
}

// ---------------------------------------------------------------- kind chooser

TEST(CAddDevice, FirstEntryByDefaultAndTheQuantityWhenAsked) {
    test::ScriptedMessages messages;
    const auto images = BuildConfigImages();
    {
        // With false, both quantity controls stay hidden.
        CAddDevice chooser(ExpanderKinds(), images, false, messages);
        test::DialogScript script;
        script.then([](QDialog* d) {
            auto* list = child<QListWidget>(d, "1005");
            ASSERT_EQ(list->count(), 3);
            EXPECT_EQ(list->item(1)->text(), "TMEF (Fire wireless expander)");
            EXPECT_FALSE(list->item(1)->icon().isNull());
            EXPECT_FALSE(child<QSpinBox>(d, "1092")->isVisibleTo(d));
            EXPECT_FALSE(child<QLineEdit>(d, "1001")->isVisibleTo(d));
            // Even with no row selected, OK accepts with the first entry (m_nResult 0) and a
            // quantity of 1.
            list->setCurrentRow(-1);
            test::clickButton(child<QPushButton>(d, "IDOK"));
        });
        ASSERT_EQ(chooser.exec(), QDialog::Accepted);
        EXPECT_EQ(chooser.m_nResult, 0);
        EXPECT_EQ(chooser.m_nQuantity, 1);
    }
    {
        // With true, the quantity spin box and edit are shown, and the edit starts at "1".
        CAddDevice chooser(ExpanderKinds(), images, true, messages);
        test::DialogScript script;
        script.then([&messages](QDialog* d) {
            EXPECT_TRUE(child<QSpinBox>(d, "1092")->isVisibleTo(d));
            auto* quantity = child<QLineEdit>(d, "1001");
            EXPECT_EQ(quantity->text(), "1");
            // 17 is outside 1 to 16, so OK shows the range message and the dialog stays open.
            quantity->setText("17");
            test::clickCell(child<QListWidget>(d, "1005"), 2);
            test::clickButton(child<QPushButton>(d, "IDOK"));
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(messages.texts(),
                      std::vector<std::string>{"Please enter an integer between 1 and 16."});
            quantity->setText("5");
            auto* list = child<QListWidget>(d, "1005");
            // A double click on a row accepts the dialog as OK does.
            emit list->itemDoubleClicked(list->item(2));
        });
        ASSERT_EQ(chooser.exec(), QDialog::Accepted);
        // Row 2 gives 3, so m_nResult is not simply the row index.
        EXPECT_EQ(chooser.m_nResult, 3);  // TMEK-M
        EXPECT_EQ(chooser.m_nQuantity, 5);
    }
    {
        CAddDevice chooser(CentralNodeKinds(), images, false, messages);
        test::DialogScript script;
        // Cancel rejects and leaves m_nResult at -1.
        script.then([](QDialog* d) { test::clickButton(child<QPushButton>(d, "IDCANCEL")); });
        EXPECT_EQ(chooser.exec(), QDialog::Rejected);
        EXPECT_EQ(chooser.m_nResult, -1);
    }
}

// ---------------------------------------------------------------- General page

using test::staticAddr;

class GeneralPage : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the generated default model the same on every run, which lets later
        // checks compare exact values such as the current code.
        CRandomSequence random(3);
        MonitorState monitor;
        NewSystemModel(*model, random, kDefaultSettingsFlags, monitor);
        // Each test starts in static routing; the dynamic tests switch it on themselves.
        test::setDynamic(*model, false);
    }
    // Marks expander i present with the given address and type. The subtype is stored apart from
    // the header, in ExpanderSubtype.
    void place(int i, std::uint32_t address, int type = 0, std::uint32_t subtype = 0) {
        auto& h = model->Expanders[i].ExpanderHeader;
        ExpanderHeaderBits::Address::assign(h, address);
        ExpanderHeaderBits::Present::assign(h, 1);
        ExpanderHeaderBits::ExpanderType::assign(h, static_cast<std::uint32_t>(type));
        model->ExpanderSubtype[i] = subtype;
    }
    // The sheet kind comes from the node's layout and the values from LoadGeneralPage.
    // ensureInitialised fills the widgets without showing the page, and replacing page destroys
    // the previous one.
    CTMEKCommonProps& open(int node, bool showCodes = false) {
        const NodeSheetKind kind = NodeSheetLayoutOf(*model, node).kind;
        page =
            std::make_unique<CTMEKCommonProps>(*model, node, kind, LoadGeneralPage(*model, node), showCodes);
        page->ensureInitialised();
        return *page;
    }
    // isVisibleTo(page) judges a widget against the page, so it works while the page itself is
    // never shown.
    bool shown(const char* name) { return child<QWidget>(page.get(), name)->isVisibleTo(page.get()); }
    QStringList periodTexts() {
        QStringList out;
        auto* combo = child<QComboBox>(page.get(), "1014");
        for (int k = 0; k < combo->count(); ++k) out << combo->itemText(k);
        return out;
    }

    std::unique_ptr<SystemModel> model = test::emptyModel();
    std::unique_ptr<CTMEKCommonProps> page;
};

TEST_F(GeneralPage, VisibilityByNodeKind) {
    struct Case {
        const char* name;
        int cnType;
        std::uint32_t cnSubtype;
        int node;
        int type;
        std::uint32_t subtype;
        // 1017 (own R1), 1023 (CN R1), relay frame, 1044 (tampers), 1029 (manual), 1013 (primary PS)
        std::array<bool, 6> shown;
    };
    // Node 0 is the CN at address 0, and node 1 is the expander placed at staticAddr(1). The CN's
    // subtype alone hides the relay controls and the power-supply control in the TMEK-I row.
    const Case cases[] = {
        {"CN TMEK", 0, 0, 0, 0, 0, {true, false, true, true, true, true}},
        {"TMEK-M under TMEK", 0, 0, 1, 0, 0x20, {false, true, true, true, true, true}},
        {"TMEF under TMEK", 0, 0, 1, 1, 0, {false, true, true, false, false, true}},
        {"TMEK-M under TMEK-I", 0, 0x10, 1, 0, 0x20, {false, false, false, true, true, false}},
        {"CN TMEF-240", 2, 0, 0, 2, 0, {false, false, false, false, false, true}},
    };
    const char* const names[] = {"1017", "1023", "relayFrame", "1044", "1029", "1013"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(0, 0, c.cnType, c.cnSubtype);
        place(1, staticAddr(1), c.type, c.subtype);
        open(c.node);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(shown(names[k]), c.shown[k]) << names[k];
        EXPECT_EQ(shown("ownLabel"), c.shown[0]);
        EXPECT_EQ(shown("cnLabel"), c.shown[1]);
        EXPECT_EQ(shown("armingGroup"), c.shown[3]);
        EXPECT_EQ(shown("bypassGroup"), c.shown[4]);
        EXPECT_EQ(shown("powerGroup"), c.shown[5]);
        // The period list is disabled only on the CN.
        EXPECT_EQ(child<QComboBox>(page.get(), "1014")->isEnabled(), c.node != 0);
    }
}

TEST_F(GeneralPage, CnRelayValuesAreClearedOnTheCn) {
    place(0, 0);
    // The CN relay bits are set on the CN's own header, yet the page shows 1023 unticked and OK
    // writes 0.
    ExpanderHeaderBits::CnRelays::assign(model->Expanders[0].ExpanderHeader, 0x1F);
    open(0);
    EXPECT_FALSE(child<QCheckBox>(page.get(), "1023")->isChecked());
    page->OnOK();
    EXPECT_EQ(page->values().cnRelays, 0u);
}

TEST_F(GeneralPage, StaticPeriodListIsBoundedByTheParent) {
    place(0, 0);
    place(1, staticAddr(1));
    place(2, staticAddr(1, 2));
    // With the parent's supervision period at 1, node 2 is offered only indices 0 and 1.
    ExpanderHeaderBits::SupervisionPeriod::assign(model->Expanders[1].ExpanderHeader, 1);
    ExpanderHeaderBits::ControlPeriod::assign(model->Expanders[2].ExpanderHeader, 3);
    open(2);
    EXPECT_EQ(periodTexts(), (QStringList{"12 sec", "32 sec"}));
    EXPECT_EQ(child<QComboBox>(page.get(), "1014")->currentIndex(), 1);
    // The stored 3 does not fit the list, so loading the page moves it to 1 in the model itself
    // and selects "32 sec".
    EXPECT_EQ(ExpanderHeaderBits::ControlPeriod::get(model->Expanders[2].ExpanderHeader), 1u);
    EXPECT_EQ(child<QComboBox>(page.get(), "1015")->count(), 4);

    // The CN in static routing: an empty, disabled list, and OK keeps the period.
    ExpanderHeaderBits::ControlPeriod::assign(model->Expanders[0].ExpanderHeader, 2);
    open(0);
    EXPECT_TRUE(periodTexts().isEmpty());
    EXPECT_FALSE(child<QComboBox>(page.get(), "1014")->isEnabled());
    page->OnOK();
    // OK on the CN keeps the stored 2, even though the list is empty.
    EXPECT_EQ(page->values().period, 2);
}

TEST_F(GeneralPage, DynamicPeriodCapLeavesTheCnAlone) {
    test::setDynamic(*model, true);
    place(0, 0x80);
    place(1, dynamicAddress(1));
    test::addRouter(*model, 0);
    auto& cn = model->Expanders[0].ExpanderHeader;
    ExpanderHeaderBits::SupervisionPeriod::assign(cn, 1);
    ExpanderHeaderBits::ControlPeriod::assign(model->Expanders[1].ExpanderHeader, 3);
    RouterFlagsBits::ControlPeriod::assign(model->Routers[0].RouterFlags, 2);
    const std::uint32_t cnBefore = cn;
    // Router 0 opens as node 16. In dynamic routing both nodes get the same four-entry list, and
    // the supervision controls are hidden.
    for (int node : {1, 16}) {
        SCOPED_TRACE(node);
        open(node);
        EXPECT_EQ(periodTexts(), (QStringList{"12 sec", "32 sec", "1 min", "2 min"}));
        EXPECT_EQ(child<QComboBox>(page.get(), "1014")->currentIndex(), 1);
        EXPECT_FALSE(shown("1015"));
        EXPECT_FALSE(shown("supervisionLabel"));
    }
    // Lowering the node and router periods does not touch the CN's header.
    EXPECT_EQ(cn, cnBefore);
    // The router's stored 2 is lowered to 1 in the model when its page opens.
    EXPECT_EQ(RouterFlagsBits::ControlPeriod::get(model->Routers[0].RouterFlags), 1u);

    open(0);
    auto* supervision = child<QComboBox>(page.get(), "1015");
    ASSERT_EQ(supervision->count(), 3);
    EXPECT_EQ(supervision->itemText(0), "3 min");
    // On the CN the supervision list starts at "3 min", so the stored index 1 selects entry 0.
    EXPECT_EQ(supervision->currentIndex(), 0);  // index 1 shown one less
}

TEST_F(GeneralPage, RouterKeepsOnlyAddressPeriodPowerCodesAndComment) {
    test::setDynamic(*model, true);
    place(0, 0x80);
    test::addRouter(*model, 3);
    // Router 3 opens as node 19, and its address box shows the node number.
    open(19);
    EXPECT_EQ(child<QLineEdit>(page.get(), "1001")->text(), "19");
    for (const char* name : {"1001", "1014", "1013", "1016", "1049", "1020", "1047", "1048", "1002"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char* name : {"1015", "relayFrame", "armingGroup", "bypassGroup"})
        EXPECT_FALSE(shown(name)) << name;
}

TEST_F(GeneralPage, CodeBoxesFollowThePasswordDisplayFlagAndTheChangeCheck) {
    place(0, 0);
    for (bool showCodes : {false, true}) {
        open(0, showCodes);
        for (const char* name : {"1049", "1047", "1048"}) {
            auto* box = child<QLineEdit>(page.get(), name);
            // The code boxes are masked unless showCodes is set, and each holds at most 4
            // characters.
            EXPECT_EQ(box->echoMode(), showCodes ? QLineEdit::Normal : QLineEdit::Password) << name;
            EXPECT_EQ(box->maxLength(), 4);
        }
    }
    auto* current = child<QLineEdit>(page.get(), "1049");
    EXPECT_EQ(current->text(), "4725");
    // "a9" leaves the text unchanged, so even with room for none the letter is refused.
    QTest::keyClicks(current, "a9");  // letters are not taken
    EXPECT_EQ(current->text(), "4725");
    page->show();
    auto* change = child<QCheckBox>(page.get(), "1020");
    auto* newCode = child<QLineEdit>(page.get(), "1047");
    EXPECT_FALSE(newCode->isEnabled());
    // Ticking 1020 enables both new-code boxes, and unticking it disables 1047 again.
    test::clickButton(change);
    EXPECT_TRUE(newCode->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(page.get(), "1048")->isEnabled());
    test::clickButton(change);
    EXPECT_FALSE(newCode->isEnabled());
}

}  // namespace
}  // namespace vessari
