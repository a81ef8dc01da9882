// Wavrek's window with a keyring that answers late (a desktop asking the user to unlock it): the window
// goes on meanwhile; an answer after the window stopped waiting counts, a stored code as a failure's reason,
// but a late failure to read changes nothing.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "tests/support/person_input.h"
#include "tests/support/slow_secret_service.h"
#include "tests/utilities/analyzer/form_fixture.h"

namespace vessari {
namespace {

using namespace std::chrono_literals;

class TForm1KeyringTest : public test::FormTest {
protected:
    void SetUp() override {
        if (!keyring.unavailable().empty()) GTEST_SKIP() << keyring.unavailable();
        test::FormTest::SetUp();
        sim.device().withState([](sim::ExpanderState& s) {
            s.accessCode = makeAccessCode(0x1234);
            s.rssi.setFixed(1, 20);
        });
        store("Chanel1", 0x81);  // channel 1, polling
        store("ComName", QString::fromStdString(simName()));
    }

    // Every job of the secret store has ended, and its answers have reached the window: its library runs
    // them one after the other, so one more call, answered, comes after them.
    void awaitEveryJob() { (void)test::readSecret(secrets, "Code"); }

    // The window with a keyring that has not answered yet, and a store that gives up waiting long before
    // the test lets the keyring answer.
    std::unique_ptr<TForm1> makeFormBeforeTheKeyringAnswers() {
        secretStore = &hasty;
        keyring.hold();
        return makeForm();
    }

    // Constructed before the fixture's own store first talks to a session bus.
    test::SlowSecretService keyring;
    const QString service = QString("Vessari test Quendal %1").arg(::getpid());
    KeychainSecretStore hasty{service, 20ms};
};

TEST_F(TForm1KeyringTest, TheWindowGoesOnWhileTheKeyringAsksAndSaysWhenTheCodeWasNotSaved) {
    store("Lng", 0);
    // The keyring answers long before the window would stop waiting.
    KeychainSecretStore patient(service, test::kHangGuard);
    secretStore = &patient;
    auto form = makeForm();
    auto* code = find<QLineEdit>(*form, "MaskEdit1");
    auto* note = find<QLabel>(*form, "CodeNote");
    ASSERT_TRUE(test::waitUntil([&] { return code->isEnabled(); }, "the keyring's answer to the read"));
    keyring.hold();
    QTest::keyClicks(code, "1234");
    // The login is accepted and its code handed to the keyring, which asks the user to unlock it.
    ASSERT_TRUE(test::waitUntil([&] { return keyring.held() > 0; }, "the keyring being asked"));
    EXPECT_FALSE(code->isEnabled());
    // Meanwhile the worker measures, the window draws, and it takes a person's clicks.
    const auto drawn = form->chart().rawPoints(0).size();
    ASSERT_TRUE(waitUntil([&] { return form->chart().rawPoints(0).size() > drawn; }));
    test::clickButton(find<QCheckBox>(*form, "CheckBox2"));
    EXPECT_EQ(settings->value("Chanel1").toInt(), 0x83);
    EXPECT_EQ(note->text().toStdString(), "");
    // The user cancels the prompt.
    keyring.refuse();
    ASSERT_TRUE(test::waitUntil([&] { return !note->text().isEmpty(); }, "the keyring's answer"));
    EXPECT_EQ(note->text().toStdString(), "Пароль не сохранён");
    EXPECT_EQ(note->toolTip().toStdString(),
              "Связка ключей не сохранила пароль: the test's keyring refused. Введите пароль снова, чтобы "
              "повторить попытку.");
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(code->isEnabled());
    EXPECT_EQ(code->text().toStdString(), "1234");
}

// The keyring fails after the window stopped waiting for it (its window to make or unlock the keyring is
// cancelled or closed at last): the note says why at once, and the window goes on as it was.
TEST_F(TForm1KeyringTest, AKeyringThatFailsLateSaysWhyTheCodeWasNotSaved) {
    const char* const locked =
        "The keyring is locked: it was not unlocked when it asked. Unlock the keyring, then type the "
        "password "
        "again to save it.";
    struct Case {
        const char* name;
        void (test::SlowSecretService::*answer)();
        const char* why;
    };
    const Case cases[] = {
        {"its window to make the keyring closed", &test::SlowSecretService::neverMade, locked},
        {"its window to unlock the keyring closed", &test::SlowSecretService::dismiss, locked},
        {"refused", &test::SlowSecretService::refuse,
         "The keyring did not keep the password: the test's keyring refused. Type the password again to try "
         "once more."},
    };
    store("Lng", 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = makeFormBeforeTheKeyringAnswers();
        auto* code = find<QLineEdit>(*form, "MaskEdit1");
        auto* note = find<QLabel>(*form, "CodeNote");
        // The code of the settings is asked of the keyring: the box waits for it, until the window gives up.
        EXPECT_FALSE(code->isEnabled());
        ASSERT_TRUE(test::waitUntil([&] { return code->isEnabled(); }, "the window's giving up the read"));
        EXPECT_TRUE(code->text().isEmpty());
        // A read that fails late tells the box nothing.
        keyring.refuse();
        awaitEveryJob();
        EXPECT_TRUE(code->text().isEmpty());
        // The keyring is asked to store the code of an accepted login, and the window gives up again.
        keyring.hold();
        QTest::keyClicks(code, "1234");
        ASSERT_TRUE(
            test::waitUntil([&] { return !note->text().isEmpty(); }, "the window's giving up the store"));
        EXPECT_EQ(note->text().toStdString(), "Password not saved");
        EXPECT_EQ(note->toolTip().toStdString(),
                  "The keyring has not answered: it may be waiting to be unlocked in a window of its own. "
                  "Unlock it "
                  "there; the password is saved as soon as it answers.");
        EXPECT_TRUE(code->isEnabled());
        ASSERT_TRUE(test::waitUntil([&] { return keyring.held() > 0; }, "the store reaching the keyring"));
        (keyring.*c.answer)();
        // The reason comes with the keyring's answer, not with a limit of the window's.
        ASSERT_TRUE(test::waitUntil([&] { return note->toolTip().split('\n').front() == c.why; },
                                    "the keyring's late answer"))
            << note->toolTip().toStdString();
        EXPECT_EQ(note->text().toStdString(), "Password not saved");
        const auto drawn = form->chart().rawPoints(0).size();
        ASSERT_TRUE(waitUntil([&] { return form->chart().rawPoints(0).size() > drawn; }));
        EXPECT_EQ(code->text().toStdString(), "1234");
        EXPECT_TRUE(code->isEnabled());
        form.reset();
        awaitEveryJob();
    }
}

TEST_F(TForm1KeyringTest, ACodeTheKeyringStoresLateTakesTheNoteAndThePlainCodeAway) {
    store("Lng", 500);
    store("Code", 0x3412);  // the older form, in the clear
    auto form = makeFormBeforeTheKeyringAnswers();
    auto* code = find<QLineEdit>(*form, "MaskEdit1");
    auto* note = find<QLabel>(*form, "CodeNote");
    // The window gives up the read and takes the plain code; its login is accepted, the keyring is asked to
    // store it, and the window gives up that too.
    ASSERT_TRUE(test::waitUntil([&] { return !note->text().isEmpty(); }, "the window's giving up the store"));
    EXPECT_EQ(note->text().toStdString(), "Password not saved");
    EXPECT_EQ(code->text().toStdString(), "1234");
    EXPECT_TRUE(sent(test::kLogin1234));
    EXPECT_TRUE(settings->contains("Code"));
    // The prompt is answered OK at last: the keyring stores the code.
    keyring.serve();
    awaitEveryJob();
    EXPECT_EQ(note->text().toStdString(), "");
    EXPECT_EQ(note->toolTip().toStdString(), "");
    EXPECT_FALSE(settings->contains("Code"));
    EXPECT_EQ(test::readSecret(secrets, "Code"), QByteArray("\x12\x34"));
    EXPECT_EQ(code->text().toStdString(), "1234");
    EXPECT_TRUE(code->isEnabled());
}

TEST_F(TForm1KeyringTest, ACodeTheKeyringReadsLateFillsTheBoxWhenNobodyHasTypedIntoIt) {
    struct Case {
        const char* name;
        const char* typed;  // before the keyring answers
        std::string shown;
    };
    const Case cases[] = {
        {"untouched", "", "1234"},
        {"typed into", "12", "12"},
        {"typed into and emptied", "1\b", ""},
    };
    store("Lng", 500);
    keyring.serve();
    ASSERT_TRUE(test::writeSecret(secrets, "Code", QByteArray("\x12\x34")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.device().clearRequests();
        auto form = makeFormBeforeTheKeyringAnswers();
        auto* code = find<QLineEdit>(*form, "MaskEdit1");
        ASSERT_TRUE(test::waitUntil([&] { return code->isEnabled(); }, "the window's giving up the read"));
        EXPECT_TRUE(code->text().isEmpty());
        QTest::keyClicks(code, c.typed);
        // The prompt is answered OK at last.
        keyring.serve();
        awaitEveryJob();
        EXPECT_EQ(code->text().toStdString(), c.shown);
        // The worker logs in with a code it fills in.
        if (c.shown == "1234") {
            EXPECT_TRUE(waitUntil([&] { return sent(test::kLogin1234); }));
        }
        form.reset();
        awaitEveryJob();
    }
}

// The note's tip says why the keyring kept no code and what to do, in the window's language.
TEST_F(TForm1KeyringTest, TheNoteSaysWhyTheCodeWasNotSavedAndWhatToDo) {
    struct Case {
        const char* name;
        void (test::SlowSecretService::*answer)();
        int base;
        const char* why;
    };
    const Case cases[] = {
        {"locked, its unlock prompt dismissed", &test::SlowSecretService::dismiss, 500,
         "The keyring is locked: it was not unlocked when it asked. Unlock the keyring, then type the "
         "password "
         "again to save it."},
        {"never made, its prompt to make it dismissed", &test::SlowSecretService::neverMade, 500,
         "The keyring is locked: it was not unlocked when it asked. Unlock the keyring, then type the "
         "password again to save it."},
        {"no secret service", &test::SlowSecretService::vanish, 500,
         "No keyring (secret service) runs in this session: the password is kept only until the program "
         "ends. "
         "To keep it, start Wavrek in a desktop session that has a keyring."},
        {"locked, its unlock prompt dismissed, in Russian", &test::SlowSecretService::dismiss, 0,
         "Связка ключей заблокирована: её не разблокировали, когда она об этом просила. Разблокируйте "
         "связку ключей и введите пароль снова, чтобы сохранить его."},
        {"no secret service, in Russian", &test::SlowSecretService::vanish, 0,
         "В этом сеансе не работает связка ключей (служба секретов): пароль хранится только до выхода из "
         "программы. Чтобы он сохранялся, запускайте Wavrek в сеансе рабочего стола со связкой ключей."},
    };
    KeychainSecretStore patient(service, test::kHangGuard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store("Lng", c.base);
        keyring.serve();
        secretStore = &patient;
        auto form = makeForm();
        auto* code = find<QLineEdit>(*form, "MaskEdit1");
        auto* note = find<QLabel>(*form, "CodeNote");
        ASSERT_TRUE(test::waitUntil([&] { return code->isEnabled(); }, "the keyring's answer to the read"));
        (keyring.*c.answer)();
        QTest::keyClicks(code, "1234");
        ASSERT_TRUE(test::waitUntil([&] { return !note->text().isEmpty(); }, "the keyring's answer"));
        // The reason, then the secret service's own words.
        const QStringList tip = note->toolTip().split('\n');
        ASSERT_EQ(tip.size(), 2) << note->toolTip().toStdString();
        EXPECT_EQ(tip[0].toStdString(), c.why);
        EXPECT_TRUE(tip[1].startsWith('(') && tip[1].endsWith(')')) << tip[1].toStdString();
        EXPECT_EQ(code->text().toStdString(), "1234");
        form.reset();
        awaitEveryJob();
    }
}

}  // namespace
}  // namespace vessari
