// The secret store over QtKeychain: each job is run to its end before the call returns.
#include "platform/qt/secret_store.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QTimer>

namespace vessari {
namespace {

// A secret service that does not answer in this time counts as none.
constexpr int kJobLimitMs = 10000;

bool run(QKeychain::Job& job) {
    job.setAutoDelete(false);
    // Never a plain-text file in place of the secret service.
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kJobLimitMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished && job.error() == QKeychain::NoError;
}

}  // namespace

std::optional<QByteArray> KeychainSecretStore::read(const QString& key) {
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    if (!run(job)) return std::nullopt;
    return job.binaryData();
}

bool KeychainSecretStore::write(const QString& key, const QByteArray& secret) {
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setBinaryData(secret);
    return run(job);
}

bool KeychainSecretStore::remove(const QString& key) {
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    return run(job);
}

}  // namespace vessari
