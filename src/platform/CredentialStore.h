#pragma once

#include "utils/Result.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// The platform's protected per-user store of secrets (the session token). Implementations never fall back
// to a plain file: when the store cannot be used, writes fail and the caller keeps the secret in memory.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;

    // The secret under `key`, nullopt when there is none, or a failure when the store cannot be used.
    virtual QCoro::Task<Result<std::optional<QString>>> read(QString key) = 0;
    // False when the secret could not be stored.
    virtual QCoro::Task<bool> write(QString key, QString secret) = 0;
    // True when no entry is left under the key (also when there was none).
    virtual QCoro::Task<bool> remove(QString key) = 0;
};
