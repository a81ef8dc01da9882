// The secret store against a secret service that answers late (tests/support/slow_secret_service.h): a job
// whose caller stopped waiting ends on its own; what it did reaches the caller, and so does why a store or
// a removal failed at last, but not a read's late failure.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>

#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/secret_store.h"
#include "tests/support/hang_guard.h"
#include "tests/support/secret_waits.h"
#include "tests/support/slow_secret_service.h"

namespace vessari {
namespace {

using namespace std::chrono_literals;

enum class Call { Read, Write, Remove };

const QByteArray kSecret("\x12\x34");

std::string failureName(SecretStore::Failure failure) {
    switch (failure) {
        case SecretStore::Failure::None:
            return "none";
        case SecretStore::Failure::NoAnswer:
            return "no answer";
        case SecretStore::Failure::Locked:
            return "locked";
        case SecretStore::Failure::NoService:
            return "no service";
        case SecretStore::Failure::Other:
            return "other";
    }
    return "?";
}

// Starts one call of the store; `heard` gets each answer as the caller hears it: "yes" (the secret read,
// stored or removed) or "no" (with why, for a store or a removal), after "late " for an answer after the
// limit.
void startCall(SecretStore& store, Call call, QObject* context, std::function<void(std::string)> heard) {
    const auto late = [](SecretStore::Arrival arrival) {
        return std::string(arrival == SecretStore::Arrival::Late ? "late " : "");
    };
    const auto said = [heard, late](const SecretStore::Outcome& outcome, SecretStore::Arrival arrival) {
        heard(late(arrival) + (outcome.ok() ? "yes" : "no, " + failureName(outcome.failure)));
    };
    switch (call) {
        case Call::Read:
            return store.read("Code", context,
                              [heard, late](const std::optional<QByteArray>& s, SecretStore::Arrival a) {
                                  heard(late(a) + (s == kSecret ? "yes" : "no"));
                              });
        case Call::Write:
            return store.write("Code", kSecret, context, said);
        case Call::Remove:
            return store.remove("Code", context, said);
    }
}

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!keyring.unavailable().empty()) GTEST_SKIP() << keyring.unavailable();
    }

    // The keyring holds the secret before a read or a removal, and nothing before a write.
    void prepare(Call call) {
        keyring.serve();
        if (call == Call::Write)
            ASSERT_TRUE(test::removeSecret(patient, "Code"));
        else
            ASSERT_TRUE(test::writeSecret(patient, "Code", kSecret));
    }

    // Every job the store has started has ended: the jobs of the secret service's library run one after
    // the other, so one more call, answered, comes after them.
    void awaitEveryJob() { (void)test::readSecret(patient, "Code"); }

    // What the keyring holds once every job has ended.
    std::optional<QByteArray> kept() {
        awaitEveryJob();
        keyring.serve();
        return test::readSecret(patient, "Code");
    }

    test::SlowSecretService keyring;
    const QString service = QString("Vessari test secrets %1").arg(::getpid());
    KeychainSecretStore patient{service, test::kHangGuard};
};

TEST_F(SecretStoreTest, AnAnswerWithinTheLimitIsTheCallersOnce) {
    struct Case {
        const char* name;
        Call call;
        bool served;
        std::optional<QByteArray> kept;
    };
    const Case cases[] = {
        {"read, refused", Call::Read, false, kSecret},     {"read, served", Call::Read, true, kSecret},
        {"write, refused", Call::Write, false, {}},        {"write, served", Call::Write, true, kSecret},
        {"remove, refused", Call::Remove, false, kSecret}, {"remove, served", Call::Remove, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.call);
        KeychainSecretStore store(service, test::kHangGuard);
        keyring.hold();
        QObject caller;
        std::vector<std::string> answers;
        startCall(store, c.call, &caller, [&answers](std::string a) { answers.push_back(a); });
        ASSERT_TRUE(test::waitUntil([&] { return keyring.held() > 0; }, "the call reaching the keyring"));
        EXPECT_TRUE(answers.empty());
        c.served ? keyring.serve() : keyring.refuse();
        ASSERT_TRUE(test::waitUntil([&] { return !answers.empty(); }, "the store's answer"));
        EXPECT_EQ(kept(), c.kept);
        EXPECT_EQ(answers, std::vector<std::string>{c.served               ? "yes"
                                                    : c.call == Call::Read ? "no"
                                                                           : "no, other"});
    }
}

TEST_F(SecretStoreTest, AnAnswerAfterTheLimitReachesTheCallerUnlessAReadFailsAndTheJobEndsOnItsOwn) {
    using Keyring = test::SlowSecretService;
    struct Case {
        const char* name;
        Call call;
        void (Keyring::*answer)();  // how the prompt ends at last
        bool callerGone;            // the caller (a window) is gone before the keyring answers
        std::vector<std::string> answers;
        std::optional<QByteArray> kept;
    };
    const Case cases[] = {
        {"read, refused", Call::Read, &Keyring::refuse, false, {"no"}, kSecret},
        {"write, refused", Call::Write, &Keyring::refuse, false, {"no, no answer", "late no, other"}, {}},
        {"remove, refused",
         Call::Remove,
         &Keyring::refuse,
         false,
         {"no, no answer", "late no, other"},
         kSecret},
        {"write, unlock dismissed",
         Call::Write,
         &Keyring::dismiss,
         false,
         {"no, no answer", "late no, locked"},
         {}},
        {"write, making the keyring dismissed",
         Call::Write,
         &Keyring::neverMade,
         false,
         {"no, no answer", "late no, locked"},
         {}},
        {"read, refused, caller gone", Call::Read, &Keyring::refuse, true, {"no"}, kSecret},
        {"write, refused, caller gone", Call::Write, &Keyring::refuse, true, {"no, no answer"}, {}},
        {"write, making the keyring dismissed, caller gone",
         Call::Write,
         &Keyring::neverMade,
         true,
         {"no, no answer"},
         {}},
        {"read, served", Call::Read, &Keyring::serve, false, {"no", "late yes"}, kSecret},
        {"write, served", Call::Write, &Keyring::serve, false, {"no, no answer", "late yes"}, kSecret},
        {"remove, served", Call::Remove, &Keyring::serve, false, {"no, no answer", "late yes"}, {}},
        {"read, served, caller gone", Call::Read, &Keyring::serve, true, {"no"}, kSecret},
        {"write, served, caller gone", Call::Write, &Keyring::serve, true, {"no, no answer"}, kSecret},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.call);
        KeychainSecretStore store(service, 20ms);
        keyring.hold();
        auto caller = std::make_unique<QObject>();
        std::vector<std::string> answers;
        startCall(store, c.call, caller.get(), [&answers](std::string a) { answers.push_back(a); });
        // The limit passes while the keyring has not answered (a prompt nobody has answered yet).
        ASSERT_TRUE(test::waitUntil([&] { return !answers.empty(); }, "the store's giving up"));
        EXPECT_EQ(answers, std::vector<std::string>{c.answers.front()});
        // The job goes on and reaches the keyring.
        ASSERT_TRUE(test::waitUntil([&] { return keyring.held() > 0; }, "the call reaching the keyring"));
        if (c.callerGone) caller.reset();
        (keyring.*c.answer)();
        // A late answer comes of itself, with no limit of the store's to pass first.
        if (c.answers.size() > 1) {
            ASSERT_TRUE(
                test::waitUntil([&] { return answers.size() == c.answers.size(); }, "the late answer"));
        }
        EXPECT_EQ(kept(), c.kept);
        EXPECT_EQ(answers, c.answers);
    }
}

// What a store that failed says of why, as the keyring answered: the reason a window can pass on, and the
// service's own words.
TEST_F(SecretStoreTest, AFailedStoreSaysWhy) {
    struct Case {
        const char* name;
        void (test::SlowSecretService::*answer)();
        const char* failure;
        std::string detail;
    };
    const Case cases[] = {
        {"refused", &test::SlowSecretService::refuse, "other", "the test's keyring refused"},
        {"locked, its unlock prompt dismissed", &test::SlowSecretService::dismiss, "locked",
         "Cannot create an item in a locked collection"},
        // The library passes on what the keyring said to its second try: the keyring's state tells why.
        {"never made, its prompt to make it dismissed", &test::SlowSecretService::neverMade, "locked",
         "Object does not exist at path “/org/freedesktop/secrets/collection/login”"},
        {"no secret service", &test::SlowSecretService::vanish, "no service",
         "The name org.freedesktop.secrets was not provided by any .service files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(Call::Write);
        KeychainSecretStore store(service, test::kHangGuard);
        (keyring.*c.answer)();
        QObject caller;
        std::optional<SecretStore::Outcome> heard;
        store.write("Code", kSecret, &caller,
                    [&heard](const SecretStore::Outcome& o, SecretStore::Arrival) { heard = o; });
        ASSERT_TRUE(test::waitUntil([&] { return heard.has_value(); }, "the store's answer"));
        EXPECT_EQ(failureName(heard->failure), c.failure);
        EXPECT_EQ(heard->detail.toStdString(), c.detail);
        EXPECT_EQ(kept(), std::nullopt);
    }
}

// Without a session bus no secret service can answer, and a call on a bus that is not connected never ends:
// every call answers at once, in time, that none runs, and once. Its own CTest entry runs it with no session
// bus to find; where one is connected it is not this case.
TEST(SecretStoreWithoutASessionBus, EveryCallAnswersAtOnceThatNoSecretServiceRuns) {
    if (QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "a session bus is connected: the secret_store_without_bus_tests entry runs this";
    // A limit no run reaches: the answers are the store's own, not its limit's.
    KeychainSecretStore store("Vessari test secrets without a bus", std::chrono::hours(1));
    const struct {
        Call call;
        const char* answer;
    } cases[] = {{Call::Read, "no"}, {Call::Write, "no, no service"}, {Call::Remove, "no, no service"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        QObject caller;
        std::vector<std::string> answers;
        startCall(store, c.call, &caller, [&answers](std::string a) { answers.push_back(a); });
        ASSERT_TRUE(test::waitUntil([&] { return !answers.empty(); }, "the store's answer"));
        // The job has ended: nothing is left to answer again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(answers, std::vector<std::string>{c.answer});
    }
}

}  // namespace
}  // namespace vessari
