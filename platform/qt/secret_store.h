// The secret store: small secrets kept by the desktop's secret service, never in a file in the clear.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vessari {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret under `key`; none when it is absent or no secret service answers.
    virtual std::optional<QByteArray> read(const QString& key) = 0;
    // False when nothing could be stored (no secret service): nothing is then kept anywhere.
    virtual bool write(const QString& key, const QByteArray& secret) = 0;
    virtual bool remove(const QString& key) = 0;
};

// The secret service of the session (through QtKeychain), under one service name per program.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service) : m_service(std::move(service)) {}

    std::optional<QByteArray> read(const QString& key) override;
    bool write(const QString& key, const QByteArray& secret) override;
    bool remove(const QString& key) override;

private:
    QString m_service;
};

}  // namespace vessari
