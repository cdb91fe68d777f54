#pragma once

#include "api/Api.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class CredentialStore;
class Preferences;

// The outcome of one sign-in step, for the sign-in screen.
struct LoginResult
{
    bool ok = false;
    std::optional<QString> error;    // the text to show after a failure
    std::optional<QString> mfaToken; // set when the second step is required
};

// The credential store's entry for the session token.
inline QString sessionTokenCredential()
{
    return QStringLiteral("session_token");
}

// The signed-in account of the site: owns the Api, signs in (with an optional second step), keeps the user
// name in the preferences and the token in the credential store (never in the preferences), checks a
// restored session at start-up, signs out, and ends the session after a 401. Signed in means exactly that
// username() is set.
class Session final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Session)

public:
    static QString userKey() { return QStringLiteral("health_session_user"); }
    static QString legacyTokenKey() { return QStringLiteral("health_session_token"); }

    Session(Preferences& prefs, CredentialStore& credentials, QString baseUrl, QObject* parent = nullptr);
    ~Session() override;

    Api& api() const { return *m_api; }
    const std::optional<QString>& username() const { return m_username; }
    bool signedIn() const { return m_username.has_value(); }
    // Changes at every sign-in and sign-out, so a late answer can tell that it belongs to an earlier session.
    quint64 epoch() const { return m_epoch; }

    // Restores the stored session and checks it with the site; notifies at its end.
    QCoro::Task<> init();
    QCoro::Task<LoginResult> login(QString username, QString password);
    QCoro::Task<LoginResult> verifyMfa(QString mfaToken, QString code);
    // Signs out here at once, then tells the site in the background (giving up after the sign-out time-out, its
    // failures ignored). Nothing when already signed out.
    QCoro::Task<> logout();
    void setSignOutTimeout(std::chrono::milliseconds timeout) { m_signOutTimeout = timeout; }
    // Ends the session after a 401 answer; nothing when already signed out.
    QCoro::Task<> expired();
    // As expired(), but only while the session that sent the refused request is still the current one.
    QCoro::Task<> expiredSince(quint64 epoch);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<LoginResult> accept(Json answer);
    QCoro::Task<> clear();

    Preferences& m_prefs;
    CredentialStore& m_credentials;
    Api* m_api;
    std::optional<QString> m_username;
    quint64 m_epoch = 0;
    std::chrono::milliseconds m_signOutTimeout{5000};
};
