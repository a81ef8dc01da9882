// The secret store over QtKeychain: each job lives on the heap until it ends, however long after its caller
// stopped waiting for it.
#include "platform/qt/secret_store.h"

#include <qt6keychain/keychain.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace vessari {
namespace {

bool succeeded(const QKeychain::Job* job) {
    return job && job->error() == QKeychain::NoError;
}

// Without a session bus no secret service can be reached: there is none in this session.
bool sessionBusConnected() {
    return QDBusConnection::sessionBus().isConnected();
}

// The secret service's library gives a locked keyring a code of its own; a missing secret service is known
// by the bus's error, whose words it passes on, or by the bus's absence.
SecretStore::Outcome outcomeOf(const QKeychain::Job* job) {
    using Failure = SecretStore::Failure;
    if (!job) return {Failure::NoAnswer, {}};
    if (job->error() == QKeychain::NoError) return {};
    const QString text = job->errorString();
    if (job->error() == QKeychain::NoBackendAvailable || !sessionBusConnected() ||
        text.contains(QLatin1String("org.freedesktop.secrets was not provided by any .service files")) ||
        text.contains(QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")))
        return {Failure::NoService, text};
    if (job->error() == QKeychain::AccessDenied) return {Failure::Locked, text};
    return {Failure::Other, text};
}

constexpr char kSecretService[] = "org.freedesktop.secrets";
// The keyring answers these questions at once, also while it shows a window: the bound only keeps a
// keyring that has hung from holding the caller's answer back.
constexpr int kStateCallMs = 400;
// The whole question, both calls, whatever becomes of them on the bus.
constexpr std::chrono::milliseconds kQuestionLimit{3 * kStateCallMs};

QDBusPendingCallWatcher* askSecretService(const QString& path, const QString& interface,
                                          const QString& method, const QVariantList& arguments,
                                          QObject* context) {
    QDBusMessage call = QDBusMessage::createMethodCall(kSecretService, path, interface, method);
    call.setArguments(arguments);
    // A child of the context: gone with it, answer and all.
    return new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kStateCallMs), context);
}

// Whether the keyring the secret service stores into by default is locked or missing, as the service
// itself says: `told(true)` when it is, `told(false)` when it is open or the service does not say. The
// answer comes once, within the question's limit: at once without a session bus, where a call would never
// finish. Runs nothing once the context is gone.
void askWhetherLocked(QObject* context, std::function<void(bool)> answer) {
    if (!sessionBusConnected()) return answer(false);
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
    const auto told = [pending](bool locked) {
        if (auto once = std::exchange(*pending, nullptr)) once(locked);
    };
    QTimer::singleShot(kQuestionLimit, context, [told] { told(false); });
    auto* alias = askSecretService("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "ReadAlias",
                                   {QString("default")}, context);
    QObject::connect(alias, &QDBusPendingCallWatcher::finished, context,
                     [context, told](QDBusPendingCallWatcher* answered) {
                         answered->deleteLater();
                         const QDBusPendingReply<QDBusObjectPath> reply = *answered;
                         if (reply.isError()) return told(false);
                         // "/": no keyring is there to store into; it was never made.
                         const QString path = reply.value().path();
                         if (path == "/") return told(true);
                         auto* locked = askSecretService(
                             path, "org.freedesktop.DBus.Properties", "Get",
                             {QString("org.freedesktop.Secret.Collection"), QString("Locked")}, context);
                         QObject::connect(locked, &QDBusPendingCallWatcher::finished, context,
                                          [told](QDBusPendingCallWatcher* said) {
                                              said->deleteLater();
                                              const QDBusPendingReply<QDBusVariant> state = *said;
                                              told(!state.isError() && state.value().variant().toBool());
                                          });
                     });
}

// Answers a store or a removal. A keyring whose window to create or unlock it was cancelled or closed makes
// the library fail with whatever the keyring said to its next try ("Object does not exist ..."), which names
// no reason of ours: the keyring's own state then tells whether it was that.
void answerWithReason(SecretStore::Outcome outcome, SecretStore::Arrival arrival, QObject* context,
                      const SecretStore::Answer& answer) {
    if (outcome.failure != SecretStore::Failure::Other) return answer(outcome, arrival);
    askWhetherLocked(context, [outcome, arrival, answer](bool locked) mutable {
        if (locked) outcome.failure = SecretStore::Failure::Locked;
        answer(outcome, arrival);
    });
}

// Starts `job`, which deletes itself once it has ended (the keyring's answer reaches the job itself, even
// after the limit). `ended` runs on the context's thread: once in time, with the job when it ends within
// `limit`, with none when the limit comes first; and once more, late, when the job ends after the limit.
void start(QKeychain::Job* job, std::chrono::milliseconds limit, QObject* context,
           std::function<void(const QKeychain::Job*, SecretStore::Arrival)> ended) {
    job->setAutoDelete(true);
    // Never a plain-text file in place of the secret service.
    job->setInsecureFallback(false);
    auto waiting = std::make_shared<bool>(true);
    QObject::connect(job, &QKeychain::Job::finished, context, [waiting, ended](QKeychain::Job* j) {
        ended(j, std::exchange(*waiting, false) ? SecretStore::Arrival::InTime : SecretStore::Arrival::Late);
    });
    QTimer::singleShot(limit, context, [waiting, ended] {
        if (std::exchange(*waiting, false)) ended(nullptr, SecretStore::Arrival::InTime);
    });
    job->start();
}

}  // namespace

void KeychainSecretStore::read(const QString& key, QObject* context, ReadAnswer answer) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    start(job, m_limit, context, [answer = std::move(answer)](const QKeychain::Job* ended, Arrival arrival) {
        if (succeeded(ended))
            return answer(static_cast<const QKeychain::ReadPasswordJob*>(ended)->binaryData(), arrival);
        // Late, the caller already has its answer: none.
        if (arrival == Arrival::InTime) answer(std::nullopt, arrival);
    });
}

void KeychainSecretStore::write(const QString& key, const QByteArray& secret, QObject* context,
                                Answer answer) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setBinaryData(secret);
    start(job, m_limit, context,
          [context, answer = std::move(answer)](const QKeychain::Job* ended, Arrival arrival) {
              answerWithReason(outcomeOf(ended), arrival, context, answer);
          });
}

void KeychainSecretStore::remove(const QString& key, QObject* context, Answer answer) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    start(job, m_limit, context,
          [context, answer = std::move(answer)](const QKeychain::Job* ended, Arrival arrival) {
              answerWithReason(outcomeOf(ended), arrival, context, answer);
          });
}

}  // namespace vessari
