#pragma once

#include "platform/CredentialStore.h"

#include <chrono>

// The desktop's keyring through QtKeychain (Secret Service on Linux, the Credential Manager on Windows), with
// the library's plain-text fallback switched off.
class KeychainCredentialStore final : public CredentialStore
{
public:
    static QString defaultService() { return QStringLiteral("Vexo Health"); }

    explicit KeychainCredentialStore(QString service = defaultService(),
                                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

    QCoro::Task<Result<std::optional<QString>>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString secret) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};
