// The clearing utility from the Tools menu: its dialog, and a clearing of the expander on the port with the
// default code on a temporary model.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <memory>

#include "app/cmain_dlg.h"
#include "core/model/access_code.h"
#include "core/ui/ctool_clearer.h"
#include "platform/virtual_clock.h"
#include "sim/simulated_expander.h"
#include "tests/editor/dialog_script.h"
#include "tests/support/person_input.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"

namespace vessari {
namespace {

TEST(ToolClearer, TypedCodeCountsOnlyWithoutTheDefault) {
    CToolClearer clearer;
    clearer.show();
    // Widgets are found by their numeric object names, and the tests below rely on these.
    EXPECT_EQ(clearer.objectName().toStdString(), "dialog169");
    EXPECT_EQ(clearer.windowTitle().toStdString(), "Expanders clearing utility file");
    auto* code = clearer.findChild<QLineEdit*>("1001");
    auto* byDefault = clearer.findChild<QCheckBox*>("1013");
    ASSERT_NE(code, nullptr);
    ASSERT_NE(byDefault, nullptr);
    EXPECT_TRUE(byDefault->isChecked());
    EXPECT_FALSE(code->isEnabled());
    EXPECT_EQ(code->maxLength(), 4);
    EXPECT_EQ(code->echoMode(), QLineEdit::Password);
    // Unticking "default" enables the code box. Ticking it again disables the box and makes
    // useDefaultCode true.
    test::clickButton(byDefault);
    EXPECT_TRUE(code->isEnabled());
    QTest::keyClicks(code, "12a345");
    // The letter is dropped, and maxLength 4 cuts the rest: "12a345" becomes "1234".
    EXPECT_EQ(clearer.codeText().toStdString(), "1234");
    EXPECT_FALSE(clearer.useDefaultCode());
    test::clickButton(byDefault);
    EXPECT_FALSE(code->isEnabled());
    EXPECT_TRUE(clearer.useDefaultCode());
}

// Members are destroyed in reverse order, so the window goes before the state, and both go before
// the simulated expander and the clock they use.
class ClearingTool : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<AppState>(clock, messages);
        CMainDlg::StartOptions options;
        options.programDir = programDir.dir();
        options.exitProcess = [](int) {};
        options.seed = 1;
        window = std::make_unique<CMainDlg>(*state, options);
        // Points the program's port setting at the simulated expander's pseudo-terminal.
        std::strcpy(state->settings.PortPath, expander.portPath().c_str());
        state->comPort.MarkClosed();
    }

    VirtualClock clock;
    test::ScriptedMessages messages;
    test::TempDir programDir;
    sim::SimulatedExpander expander{clock};
    std::unique_ptr<AppState> state;
    std::unique_ptr<CMainDlg> window;
};

TEST_F(ClearingTool, ClearsTheExpanderOnThePortWithTheTypedCode) {
    // Gives the expander another system's code, number 3 and a non-default access code, so the
    // utility must ask twice and must use the typed code.
    expander.device().withState([](sim::ExpanderState& s) {
        s.setSystemCode(0x1234);
        s.setIdentity(0x18);
        s.setNumber(3);
        s.accessCode = makeAccessCode(0x0815);
    });
    // A byte copy of the model taken before clearing. The test compares it afterwards to show that
    // clearing works on a temporary model.
    auto before = std::make_unique<SystemModel>();
    std::memcpy(before.get(), &state->model(), sizeof(SystemModel));
    // The two answers are used in the order the questions are asked.
    messages.answer(MsgAnswer::Yes);  // another system's expander
    messages.answer(MsgAnswer::Yes);  // clear expander 3 in place of 0
    test::DialogScript script;
    // The first dialog unticks "default", types the expander's access code and presses button "1".
    // The second dialog is the progress window.
    script
        .then([](QDialog* d) {
            EXPECT_EQ(d->objectName().toStdString(), "dialog169");
            test::clickButton(d->findChild<QCheckBox*>("1013"));
            QTest::keyClicks(d->findChild<QLineEdit*>("1001"), "0815");
            test::clickButton(d->findChild<QPushButton*>("1"));
        })
        .then([](QDialog* d) {
            EXPECT_EQ(d->windowTitle().toStdString(), "Expander memory clearing is in progress");
        });
    auto* action = window->findChild<QAction*>("cmd32784");
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    // The assertions that follow rely on trigger returning only after the whole clearing has run.
    action->trigger();

    const auto texts = messages.texts();
    // Three messages appear: the other-system question, the expander-number question and the
    // success notice.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(
        texts[1],
        "You intend to clear expander 0,\nbut connected to expander 3!\n\nShould the expander be cleared 3?");
    EXPECT_EQ(texts[2], "Expander clearing is successfully completed!");
    expander.device().withState([](sim::ExpanderState& s) {
        // After clearing, the expander holds system code 0xFF00 and the default access code.
        EXPECT_EQ(s.systemCode(), 0xFF00);
        EXPECT_EQ(s.accessCode, kDefaultAccessCode);
    });
    // The program's own model was not touched.
    EXPECT_EQ(std::memcmp(before.get(), &state->model(), sizeof(SystemModel)), 0);
}

TEST_F(ClearingTool, AFailedClearingShowsTheDialogAgainUntilCancel) {
    // A cleared expander is refused, so the utility asks again.
    test::DialogScript script;
    // Pressing button "1" starts a clearing with the default code. The third dialog is the utility
    // shown again, and its button "2" ends the loop.
    script.then([](QDialog* d) { test::clickButton(d->findChild<QPushButton*>("1")); })
        .then([](QDialog*) {})
        .then([](QDialog* d) {
            EXPECT_EQ(d->objectName().toStdString(), "dialog169");
            test::clickButton(d->findChild<QPushButton*>("2"));
        });
    window->findChild<QAction*>("cmd32784")->trigger();
    // The refusal is the only message shown.
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Expander is cleared. \nIt should be previously programmed"});
}

}  // namespace
}  // namespace vessari
