// The secret store against a secret service that answers late (tests/support/slow_secret_service.h): a job
// whose caller stopped waiting ends on its own, and its answer reaches nobody.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>

#include "platform/qt/secret_store.h"
#include "tests/support/hang_guard.h"
#include "tests/support/secret_waits.h"
#include "tests/support/slow_secret_service.h"

namespace vessari {
namespace {

using namespace std::chrono_literals;

enum class Call { Read, Write, Remove };

// Starts one call of the store; `answered` gets what the store answers (a read's "none" counts as false).
void startCall(SecretStore& store, Call call, QObject* context, std::function<void(bool)> answered) {
    switch (call) {
        case Call::Read:
            return store.read("Code", context,
                              [answered](const std::optional<QByteArray>& s) { answered(s.has_value()); });
        case Call::Write:
            return store.write("Code", "\x12\x34", context, answered);
        case Call::Remove:
            return store.remove("Code", context, answered);
    }
}

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!keyring.unavailable().empty()) GTEST_SKIP() << keyring.unavailable();
    }

    // Every job the store has started has ended: the jobs of the secret service's library run one after
    // the other, so one more call, answered, comes after them.
    void awaitEveryJob() {
        KeychainSecretStore later(service, test::kHangGuard);
        EXPECT_FALSE(test::readSecret(later, "Code").has_value());
    }

    test::SlowSecretService keyring;
    const QString service = QString("Vessari test secrets %1").arg(::getpid());
};

TEST_F(SecretStoreTest, AnAnswerAfterTheLimitReachesNobodyAndTheJobEndsOnItsOwn) {
    struct Case {
        const char* name;
        Call call;
        bool callerGone;  // the caller (a window) is gone before the keyring answers
    };
    const Case cases[] = {
        {"read", Call::Read, false},
        {"write", Call::Write, false},
        {"remove", Call::Remove, false},
        {"read, caller gone", Call::Read, true},
        {"write, caller gone", Call::Write, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeychainSecretStore store(service, 20ms);
        keyring.hold();
        auto caller = std::make_unique<QObject>();
        std::vector<bool> answers;
        startCall(store, c.call, caller.get(), [&answers](bool ok) { answers.push_back(ok); });
        // The limit passes while the keyring has not answered (a prompt nobody has answered yet).
        ASSERT_TRUE(test::waitUntil([&] { return !answers.empty(); }, "the store's giving up"));
        EXPECT_EQ(answers, std::vector<bool>{false});
        // The job goes on and reaches the keyring.
        ASSERT_TRUE(test::waitUntil([&] { return keyring.held() > 0; }, "the call reaching the keyring"));
        if (c.callerGone) caller.reset();
        keyring.answer();
        awaitEveryJob();
        EXPECT_EQ(answers, std::vector<bool>{false}) << "the late answer reached the caller";
    }
}

TEST_F(SecretStoreTest, AnAnswerWithinTheLimitIsTheCallersOnce) {
    for (const Call call : {Call::Read, Call::Write, Call::Remove}) {
        SCOPED_TRACE(static_cast<int>(call));
        KeychainSecretStore store(service, test::kHangGuard);
        keyring.hold();
        QObject caller;
        std::vector<bool> answers;
        startCall(store, call, &caller, [&answers](bool ok) { answers.push_back(ok); });
        ASSERT_TRUE(test::waitUntil([&] { return keyring.held() > 0; }, "the call reaching the keyring"));
        EXPECT_TRUE(answers.empty());
        keyring.answer();
        ASSERT_TRUE(test::waitUntil([&] { return !answers.empty(); }, "the store's answer"));
        awaitEveryJob();
        EXPECT_EQ(answers, std::vector<bool>{false});
    }
}

}  // namespace
}  // namespace vessari
