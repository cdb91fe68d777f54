#include "store/Session.h"

#include "platform/CredentialStore.h"
#include "platform/Preferences.h"

#include <variant>

namespace {

// A user name longer than this is no user name the site hands out.
constexpr qsizetype kMaxUserName = 256;

LoginResult networkFailure()
{
    return LoginResult{false, QStringLiteral("Could not reach the server. Check your internet connection."), {}};
}

// The site answered, but with nothing a session can be made of.
LoginResult refusedAnswer()
{
    return LoginResult{false, QStringLiteral("Sign-in failed."), {}};
}

// What a sign-in answer carries, read whole before anything is applied.
struct Accepted
{
    std::optional<QString> token;
    std::optional<QString> cookieName;
    QString username;
};

// An answer of the wrong shape reads as no answer (the network text); one whose session could not be used (a
// token or cookie name that cannot travel in a header, an absurd user name) as a refused sign-in.
std::variant<Accepted, LoginResult> readAnswer(const Json& answer)
{
    Accepted a;
    if (const Json* token = json::member(answer, "token"); token && !token->is_null()) {
        if (!token->is_string())
            return networkFailure();
        const QString text = json::toQString(*token);
        if (!text.isEmpty()) {
            if (!Api::isValidToken(text))
                return refusedAnswer();
            a.token = text;
        }
    }
    if (const Json* cookie = json::member(answer, "cookie"); cookie && cookie->is_string()) {
        const QString name = json::toQString(*cookie);
        if (!Api::isValidCookieName(name))
            return refusedAnswer();
        a.cookieName = name;
    }
    const Json* name = json::member(json::object(answer, "user"), "username");
    if (!name || !name->is_string())
        return networkFailure();
    a.username = json::toQString(*name);
    if (a.username.size() > kMaxUserName)
        return refusedAnswer();
    return a;
}

} // namespace

Session::Session(Preferences& prefs, CredentialStore& credentials, QString baseUrl, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_credentials(credentials)
    , m_api(new Api(std::move(baseUrl), this))
{}

Session::~Session()
{
    // Its reads and writes in flight are answered while it is still here to take the answers.
    Preferences::finishIfOpen(&m_prefs);
}

QCoro::Task<> Session::init()
{
    const quint64 started = m_epoch;

    // A token left in the preferences by an older installation moves to the credential store; the
    // preference goes in every case, and when the store cannot take it the token serves this run only.
    std::optional<QString> legacy;
    if (m_prefs.contains(legacyTokenKey())) {
        legacy = co_await m_prefs.getString(legacyTokenKey());
        if (legacy && !legacy->isEmpty())
            co_await m_credentials.write(sessionTokenCredential(), *legacy);
        co_await m_prefs.remove(legacyTokenKey());
        m_prefs.scrub();
    }
    std::optional<QString> token;
    const Result<std::optional<QString>> stored = co_await m_credentials.read(sessionTokenCredential());
    if (stored.ok() && stored.value())
        token = *stored.value();
    else if (legacy && !legacy->isEmpty())
        token = legacy;
    const std::optional<QString> user = co_await m_prefs.getString(userKey());

    // A sign-in or sign-out while the stored values were read wins over them.
    if (m_epoch != started) {
        Q_EMIT changed();
        co_return;
    }
    // Without a stored user nobody is signed in, and no token may travel.
    m_username = user;
    if (!user || !token || !m_api->setToken(token))
        m_api->setToken(std::nullopt);
    if (!user) {
        Q_EMIT changed();
        co_return;
    }

    const quint64 checked = m_epoch;
    bool refused = false;
    std::optional<QString> fresh;
    try {
        const Json me = co_await m_api->get(QStringLiteral("/api/v1/auth/me"), {}, Api::Expect::JsonObject);
        if (const Json* name = json::member(json::object(me, "user"), "username");
            name && name->is_string() && json::toQString(*name).size() <= kMaxUserName)
            fresh = json::toQString(*name);
    } catch (const ApiException& e) {
        refused = e.status() == 401;
    } catch (const BadAnswer&) {
        // Sent elsewhere, or answered with a page instead of the account: this session is no sign-in.
        refused = true;
    } catch (...) {
        // No network or a broken answer: the stored user stays signed in without a fresh check.
    }
    // A late answer belongs to the session it checked, not to one signed in (or out) meanwhile.
    if (m_epoch == checked) {
        if (refused)
            co_await clear();
        else if (fresh)
            m_username = fresh;
    }
    Q_EMIT changed();
}

QCoro::Task<LoginResult> Session::login(QString username, QString password)
{
    Json body = Json::object();
    body["username"] = json::fromString(username.trimmed());
    body["password"] = json::fromString(password);
    Json answer;
    try {
        answer =
            co_await m_api->postJson(QStringLiteral("/api/v1/auth/login"), std::move(body), Api::Expect::JsonObject);
    } catch (const ApiException& e) {
        co_return LoginResult{false, e.message(), {}};
    } catch (...) {
        co_return networkFailure();
    }
    if (json::isTrue(answer, "mfa_required")) {
        const Json* mfa = json::member(answer, "mfa_token");
        if (!mfa || !mfa->is_string() || json::toQString(*mfa).isEmpty())
            co_return refusedAnswer();
        co_return LoginResult{false, std::nullopt, json::toQString(*mfa)};
    }
    co_return co_await accept(std::move(answer));
}

QCoro::Task<LoginResult> Session::verifyMfa(QString mfaToken, QString code)
{
    Json body = Json::object();
    body["mfa_token"] = json::fromString(mfaToken);
    body["code"] = json::fromString(code.trimmed());
    Json answer;
    try {
        answer = co_await m_api->postJson(QStringLiteral("/api/v1/auth/mfa"), std::move(body), Api::Expect::JsonObject);
    } catch (const ApiException& e) {
        co_return LoginResult{false, e.message(), {}};
    } catch (...) {
        co_return networkFailure();
    }
    co_return co_await accept(std::move(answer));
}

QCoro::Task<LoginResult> Session::accept(Json answer)
{
    // A malformed answer changes nothing: no half-set token, no cookie name that could break a header.
    auto read = readAnswer(answer);
    if (auto* failed = std::get_if<LoginResult>(&read))
        co_return *failed;
    const Accepted* a = &std::get<Accepted>(read);
    ++m_epoch;
    m_api->setToken(a->token);
    if (a->cookieName)
        m_api->setCookieName(*a->cookieName);
    m_username = a->username;
    // Storage failures are ignored: a token the keyring cannot take lives in memory for this run only.
    if (a->token)
        co_await m_credentials.write(sessionTokenCredential(), *a->token);
    co_await m_prefs.setString(userKey(), a->username);
    Q_EMIT changed();
    co_return LoginResult{true, std::nullopt, std::nullopt};
}

QCoro::Task<> Session::logout()
{
    if (!m_username)
        co_return;
    // Forgotten here first, so nothing waits for the site; the site is told with the token of the moment.
    const std::optional<QString> token = m_api->token();
    co_await clear();
    // Whatever the site answers, or if it never does, this device is signed out already.
    m_api->postJsonAndForget(QStringLiteral("/api/v1/auth/logout"), Json::object(), token, m_signOutTimeout);
}

QCoro::Task<> Session::expired()
{
    if (!m_username)
        co_return;
    co_await clear();
}

QCoro::Task<> Session::expiredSince(quint64 epoch)
{
    if (epoch != m_epoch)
        co_return;
    co_await expired();
}

QCoro::Task<> Session::clear()
{
    ++m_epoch;
    m_api->setToken(std::nullopt);
    m_username.reset();
    co_await m_credentials.remove(sessionTokenCredential());
    // Shown signed out while the file forgets the user.
    const QCoro::Task<bool> forgotten = m_prefs.write(PrefBatch().remove(legacyTokenKey()).remove(userKey()));
    Q_EMIT changed();
    co_await forgotten;
}
