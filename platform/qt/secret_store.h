// The secret store: small secrets kept by the desktop's secret service, never in a file in the clear.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vessari {

// Every call returns at once: the secret service may first ask the user to unlock the keyring, and the
// window goes on meanwhile. Its answer runs later on the thread of `context`, unless `context` is gone by
// then: once, `InTime`, with what the secret service answered, or with none (false) when it has not
// answered within the store's limit. A secret service that answers after that limit has still done what
// it was asked when it succeeds (the user unlocked the keyring at last): that success runs the answer a
// second time, `Late`. So does a late failure of a store or a removal (the user cancelled or closed the
// keyring's window at last): a caller told that the keyring has not answered learns that it will not, and
// why. A late failure of a read tells its caller nothing new and runs nothing.
class SecretStore {
public:
    enum class Arrival { InTime, Late };
    // Why a secret was not stored or removed, as far as the secret service said.
    enum class Failure {
        None,       // done
        NoAnswer,   // no answer within the store's limit: the keyring may be waiting to be unlocked
        Locked,     // the keyring is locked or was never made: its window to unlock or to create it was
                    // cancelled or closed, or it could not show one
        NoService,  // no secret service runs in this session
        Other,      // anything else (a refusal); `detail` holds the service's own words
    };
    struct Outcome {
        Failure failure = Failure::None;
        QString detail;  // the secret service's own message, when it gave one
        bool ok() const { return failure == Failure::None; }
    };
    using ReadAnswer = std::function<void(std::optional<QByteArray>, Arrival)>;
    using Answer = std::function<void(const Outcome&, Arrival)>;

    virtual ~SecretStore() = default;
    // The secret under `key`; none when it is absent or no secret service answers.
    virtual void read(const QString& key, QObject* context, ReadAnswer answer) = 0;
    // Not ok when nothing could be stored (no secret service, or the user refused), with the reason: nothing
    // is then kept anywhere, unless a late answer says otherwise.
    virtual void write(const QString& key, const QByteArray& secret, QObject* context, Answer answer) = 0;
    virtual void remove(const QString& key, QObject* context, Answer answer) = 0;
};

// The secret service of the session (through QtKeychain), under one service name per program.
class KeychainSecretStore final : public SecretStore {
public:
    // A secret service that does not answer in this time counts as none until it does.
    static constexpr std::chrono::milliseconds kJobLimit{10'000};

    explicit KeychainSecretStore(QString service, std::chrono::milliseconds limit = kJobLimit)
        : m_service(std::move(service)), m_limit(limit) {}

    void read(const QString& key, QObject* context, ReadAnswer answer) override;
    void write(const QString& key, const QByteArray& secret, QObject* context, Answer answer) override;
    void remove(const QString& key, QObject* context, Answer answer) override;

private:
    QString m_service;
    std::chrono::milliseconds m_limit;
};

}  // namespace vessari
