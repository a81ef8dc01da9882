// Wavrek's window with a keyring that answers late (a desktop asking the user to unlock it): the window
// goes on meanwhile, and an answer after the window stopped waiting reaches nothing.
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

    // Every job of the secret store has ended: its library runs them one after the other, so one more
    // call, answered, comes after them.
    void awaitEveryJob() { EXPECT_FALSE(test::readSecret(secrets, "Code").has_value()); }

    // Constructed before the fixture's own store first talks to a session bus.
    test::SlowSecretService keyring;
    const QString service = QString("Vessari test Quendal %1").arg(::getpid());
};

TEST_F(TForm1KeyringTest, TheWindowGoesOnWhileTheKeyringAsksAndSaysWhenTheCodeWasNotSaved) {
    store("Lng", 0);
    // The keyring answers long before the window would stop waiting.
    KeychainSecretStore patient(service, test::kHangGuard);
    secretStore = &patient;
    auto form = makeForm();
    auto* code = find<QLineEdit>(*form, "MaskEdit1");
    auto* note = find<QLabel>(*form, "CodeNote");
    ASSERT_TRUE(waitUntil([&] { return code->isEnabled(); }));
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
    keyring.answer();
    ASSERT_TRUE(test::waitUntil([&] { return !note->text().isEmpty(); }, "the keyring's answer"));
    EXPECT_EQ(note->text().toStdString(), "Пароль не сохранён");
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(code->isEnabled());
    EXPECT_EQ(code->text().toStdString(), "1234");
}

TEST_F(TForm1KeyringTest, AnAnswerAfterTheWindowStoppedWaitingReachesNothing) {
    store("Lng", 500);
    KeychainSecretStore hasty(service, 20ms);
    secretStore = &hasty;
    keyring.hold();
    auto form = makeForm();
    auto* code = find<QLineEdit>(*form, "MaskEdit1");
    auto* note = find<QLabel>(*form, "CodeNote");
    // The code of the settings is asked of the keyring: the box waits for it, until the window gives up.
    EXPECT_FALSE(code->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return code->isEnabled(); }, "the window's giving up the read"));
    EXPECT_TRUE(code->text().isEmpty());
    keyring.answer();
    awaitEveryJob();
    // The keyring is asked to store the code of an accepted login, and the window gives up again.
    keyring.hold();
    QTest::keyClicks(code, "1234");
    ASSERT_TRUE(test::waitUntil([&] { return !note->text().isEmpty(); }, "the window's giving up the store"));
    EXPECT_EQ(note->text().toStdString(), "Password not saved");
    EXPECT_TRUE(code->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return keyring.held() > 0; }, "the store reaching the keyring"));
    // The prompt is answered at last: the answer reaches nothing, and the window goes on.
    keyring.answer();
    awaitEveryJob();
    const auto drawn = form->chart().rawPoints(0).size();
    ASSERT_TRUE(waitUntil([&] { return form->chart().rawPoints(0).size() > drawn; }));
    EXPECT_EQ(code->text().toStdString(), "1234");
    EXPECT_EQ(note->text().toStdString(), "Password not saved");
}

}  // namespace
}  // namespace vessari
