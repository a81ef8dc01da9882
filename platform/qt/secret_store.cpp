// The secret store over QtKeychain: each job lives on the heap until it ends, however long after its caller
// stopped waiting for it.
#include "platform/qt/secret_store.h"

#include <qt6keychain/keychain.h>
#include <QTimer>

#include <memory>
#include <utility>

namespace vessari {
namespace {

bool succeeded(const QKeychain::Job* job) {
    return job && job->error() == QKeychain::NoError;
}

// The secret service's library gives a locked keyring a code of its own; a missing secret service is known
// by the bus's error, whose words it passes on.
SecretStore::Outcome outcomeOf(const QKeychain::Job* job) {
    using Failure = SecretStore::Failure;
    if (!job) return {Failure::NoAnswer, {}};
    if (job->error() == QKeychain::NoError) return {};
    const QString text = job->errorString();
    if (job->error() == QKeychain::NoBackendAvailable ||
        text.contains(QLatin1String("org.freedesktop.secrets was not provided by any .service files")) ||
        text.contains(QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")))
        return {Failure::NoService, text};
    if (job->error() == QKeychain::AccessDenied) return {Failure::Locked, text};
    return {Failure::Other, text};
}

// Starts `job`, which deletes itself once it has ended (the keyring's answer reaches the job itself, even
// after the limit). `ended` runs on the context's thread: once in time, with the job when it ends within
// `limit`, with none when the limit comes first; and once more, late, when the job ends after the limit
// and has succeeded.
void start(QKeychain::Job* job, std::chrono::milliseconds limit, QObject* context,
           std::function<void(const QKeychain::Job*, SecretStore::Arrival)> ended) {
    job->setAutoDelete(true);
    // Never a plain-text file in place of the secret service.
    job->setInsecureFallback(false);
    auto waiting = std::make_shared<bool>(true);
    QObject::connect(job, &QKeychain::Job::finished, context, [waiting, ended](QKeychain::Job* j) {
        if (std::exchange(*waiting, false))
            ended(j, SecretStore::Arrival::InTime);
        else if (succeeded(j))
            ended(j, SecretStore::Arrival::Late);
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
        if (!succeeded(ended)) return answer(std::nullopt, arrival);
        answer(static_cast<const QKeychain::ReadPasswordJob*>(ended)->binaryData(), arrival);
    });
}

void KeychainSecretStore::write(const QString& key, const QByteArray& secret, QObject* context,
                                Answer answer) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setBinaryData(secret);
    start(job, m_limit, context, [answer = std::move(answer)](const QKeychain::Job* ended, Arrival arrival) {
        answer(outcomeOf(ended), arrival);
    });
}

void KeychainSecretStore::remove(const QString& key, QObject* context, Answer answer) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    start(job, m_limit, context, [answer = std::move(answer)](const QKeychain::Job* ended, Arrival arrival) {
        answer(outcomeOf(ended), arrival);
    });
}

}  // namespace vessari
