/*
 * Checks how Session signs in and out, verifies a stored sign-in at start-up and keeps its data in
 * two places, the user name in the preferences and the token in the credential store. Tests run
 * against a fake site, and makeSession() plays a new run of the application by building a fresh
 * Session over the same stores. Results are read from the session, from the requests the site
 * recorded and from a second connection to the preference file. The spy is renewed with each
 * session, so its count then starts at zero again.
 */
#include "store/Session.h"

#include "support/Await.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Reported when no usable account came back: the connection failed, or the body did not have the
// expected JSON shape.
const QString kNetworkText = u"Could not reach the server. Check your internet connection."_s;
const QString kRefused = u"Sign-in failed."_s;

// The values are inserted without escaping, so they must not contain quotes or backslashes.
QByteArray signedInAnswer(const QByteArray& user, const QByteArray& token)
{
    return R"({"token":")" + token + R"(","user":{"username":")" + user + R"("}})";
}

// Every byte SQLite may have written for the preferences: the database and its journal files.
QByteArray preferenceFileBytes(const TempPrefs& prefs)
{
    QByteArray all;
    // Which side files exist depends on SQLite's journal mode, so those that do not open are
    // passed over.
    for (const QString& suffix : {QString(), u"-wal"_s, u"-shm"_s, u"-journal"_s}) {
        QFile f(prefs.file() + suffix);
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override { makeSession(site.baseUrl()); }

    void makeSession(const QString& base)
    {
        // Destroyed first on purpose: the assignment below would build the new session while the
        // old one was still alive on the same stores.
        session.reset();
        session = std::make_unique<Session>(*prefs, creds, base);
        // Attached after construction, so it counts only what later calls notify.
        spy = std::make_unique<QSignalSpy>(session.get(), &Session::changed);
    }

    // Leaves both halves of a sign-in as an earlier run would have. The current session is not
    // told, so tests follow this with makeSession().
    void storeSession(const QString& user, const QString& token)
    {
        ASSERT_TRUE(prefs->commit(PrefBatch().setString(Session::userKey(), user)));
        creds.entries.insert(sessionTokenCredential(), token);
    }

    const RecordedRequest& last() const { return site.requests().back(); }

    // What a second connection to the file reads: what was really saved.
    std::optional<QString> saved(const QString& key) const { return Preferences(prefs.file()).string(key); }
    QStringList savedKeys() const { return Preferences(prefs.file()).keys(); }

    FakeSite site;
    TempPrefs prefs;
    FakeCredentialStore creds;
    // Declared after the stores, so the session is destroyed before the preferences and
    // credentials it was given.
    std::unique_ptr<Session> session;
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace

TEST_F(SessionTest, StartUpCheckOfAStoredSession)
{
    // The session ends on a 401 and on an answer that is not a JSON object. A 500, a lost
    // connection or an object without a proper user leaves the stored user signed in, so an outage
    // signs nobody out.
    const struct
    {
        const char* name;
        FakeResponse answer;
        std::optional<QString> user; // after start-up
        // Expected signals during init(): one if the user stays signed in, even under a new
        // spelling, and two if the check ends the session.
        int notifications;
    } cases[] = {
        {"401 signs out", FakeResponse::json(R"({"detail":"Not signed in."})", 401), std::nullopt, 2},
        {"server error keeps the user", FakeResponse::json("{}", 500), u"asha"_s, 1},
        {"dropped connection keeps the user", FakeResponse::drop(), u"asha"_s, 1},
        {"odd answer keeps the user", FakeResponse::json(R"({"user":"asha"})"), u"asha"_s, 1},
        // Anything but a JSON object is no account: a login page, a redirect, a list, broken text.
        {"HTML signs out", FakeResponse::html("<form action=/login>"), std::nullopt, 2},
        {"redirect elsewhere signs out", FakeResponse::redirect("http://elsewhere.example/login"), std::nullopt, 2},
        {"a list signs out", FakeResponse::json(R"([{"user":{"username":"asha"}}])"), std::nullopt, 2},
        {"malformed UTF-8 signs out", FakeResponse::json("{\"user\":{\"username\":\"\xff\"}}"), std::nullopt, 2},
        {"the server's spelling wins", FakeResponse::json(R"({"user":{"username":"Asha"}})"), u"Asha"_s, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored again for each case, because a case that signs out has emptied both stores.
        storeSession(u"asha"_s, u"tok-1"_s);
        makeSession(site.baseUrl());
        site.route("GET", u"/api/v1/auth/me"_s, c.answer);
        await(session->init());
        EXPECT_EQ(last().header("Cookie"), "vexo_session=tok-1");
        EXPECT_EQ(session->username(), c.user);
        EXPECT_EQ(spy->count(), c.notifications);
        if (c.user) {
            EXPECT_EQ(session->api().token(), u"tok-1"_s);
            continue;
        }
        // Signing out has to clear three places: the token in memory, the stored user name and the
        // stored token.
        EXPECT_FALSE(session->api().token());
        EXPECT_FALSE(savedKeys().contains(Session::userKey()));
        EXPECT_FALSE(creds.entries.contains(sessionTokenCredential()));
    }
}

TEST_F(SessionTest, StoredUserStaysSignedInWhenTheSiteCannotBeReached)
{
    quint16 closedPort = 0;
    {
        // Port 0 lets the system choose a free port. The probe closes at the end of this block,
        // which leaves a number nobody listens on, so the connection is refused at once.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    storeSession(u"asha"_s, u"tok-1"_s);
    makeSession(u"http://127.0.0.1:"_s + QString::number(closedPort));
    await(session->init());
    EXPECT_EQ(session->username(), u"asha"_s);
    EXPECT_EQ(session->api().token(), u"tok-1"_s);
    EXPECT_EQ(spy->count(), 1);
    // The saved name survives as well, so the next start can try the check again.
    EXPECT_EQ(saved(Session::userKey()), u"asha"_s);
}

TEST_F(SessionTest, NothingStoredMeansSignedOutWithoutARequest)
{
    // A token without a stored user name beside it counts as nothing stored: init() does not load
    // it and does not ask the site about it.
    creds.entries.insert(sessionTokenCredential(), u"orphan"_s);
    await(session->init());
    EXPECT_FALSE(session->signedIn());
    EXPECT_FALSE(session->api().token()) << "a token without a user would be sent while signed out";
    EXPECT_TRUE(site.requests().isEmpty());
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(SessionTest, SignInTrimsTheUserNameButNotThePassword)
{
    site.route("POST", u"/api/v1/auth/login"_s, FakeResponse::json(signedInAnswer("asha", "tok-9")));
    site.route("GET", u"/api/v1/health/summary"_s, FakeResponse::json("{}"));

    const LoginResult r = await(session->login(u"  asha \t"_s, u"  pass word "_s));
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.error);
    // The blanks and the tab around the name are gone, while those in the password are kept
    // because they may be part of it.
    EXPECT_EQ(last().body, R"({"username":"asha","password":"  pass word "})");
    EXPECT_FALSE(last().hasHeader("Cookie"));
    EXPECT_EQ(session->username(), u"asha"_s);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(creds.entries.value(sessionTokenCredential()), u"tok-9"_s);
    EXPECT_EQ(saved(Session::userKey()), u"asha"_s);

    // One more request shows that the new token is in use at once, not merely stored.
    await(session->api().get(u"/api/v1/health/summary"_s));
    EXPECT_EQ(last().header("Cookie"), "vexo_session=tok-9");
}

TEST_F(SessionTest, TwoStepSignInStoresNothingUntilTheCodeIsVerified)
{
    site.route("POST", u"/api/v1/auth/login"_s, FakeResponse::json(R"({"mfa_required":true,"mfa_token":"m-1"})"));
    site.route("POST", u"/api/v1/auth/mfa"_s, [](const RecordedRequest& r) {
        const Json body = Json::parse(r.body.toStdString());
        // The comparison is exact, so the code typed with blanks around it below is accepted only
        // because the session trims it before sending.
        if (body.value("code", "") != "123456")
            return FakeResponse::json(R"({"error":"Invalid code."})", 400);
        return FakeResponse::json(R"({"token":"tok-2","cookie":"sid","user":{"username":"ravi"}})");
    });

    const LoginResult first = await(session->login(u"ravi"_s, u"pw"_s));
    // A third outcome besides success and failure: neither ok nor an error, but a token for the
    // second step. A caller must look at mfaToken before it treats a false ok as a failure.
    EXPECT_FALSE(first.ok);
    EXPECT_FALSE(first.error);
    EXPECT_EQ(first.mfaToken, u"m-1"_s);
    EXPECT_FALSE(session->signedIn());
    EXPECT_EQ(spy->count(), 0);
    EXPECT_TRUE(creds.entries.isEmpty());
    EXPECT_TRUE(savedKeys().isEmpty());

    const LoginResult wrong = await(session->verifyMfa(u"m-1"_s, u"000000"_s));
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.error, u"Invalid code."_s);
    EXPECT_FALSE(session->signedIn());
    // The wrong code causes no write to the credential store, not even a passing one.
    EXPECT_EQ(creds.writes, 0);

    const LoginResult right = await(session->verifyMfa(u"m-1"_s, u" 123456 "_s));
    EXPECT_TRUE(right.ok);
    EXPECT_EQ(last().body, R"({"mfa_token":"m-1","code":"123456"})");
    EXPECT_EQ(session->username(), u"ravi"_s);
    // The answer to the second step may name the cookie too, just as a plain login answer may.
    EXPECT_EQ(session->api().cookieName(), u"sid"_s);
    EXPECT_EQ(creds.entries.value(sessionTokenCredential()), u"tok-2"_s);
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(SessionTest, SignInFailuresAndMalformedAnswersChangeNothing)
{
    // The token and the cookie name end up in a Cookie header. A token with a line break or a
    // semicolon, and a cookie name with a blank or a comma, are therefore refused, not cleaned up.
    const struct
    {
        const char* name;
        FakeResponse answer;
        // The server's own text if it sent one with an error status, otherwise a text with that
        // status. Answers of the wrong shape get kNetworkText, and well-formed ones whose values
        // cannot be used get kRefused.
        QString error;
    } cases[] = {
        {"refused by the server", FakeResponse::json(R"({"error":"Wrong username or password."})", 401),
         u"Wrong username or password."_s},
        {"server error without text", FakeResponse::html("<p>oops</p>", 503), u"Something went wrong (503)."_s},
        {"dropped", FakeResponse::drop(), kNetworkText},
        {"not JSON", FakeResponse::html("<html>signed in</html>"), kNetworkText},
        {"token of the wrong type", FakeResponse::json(R"({"token":12,"user":{"username":"asha"}})"), kNetworkText},
        {"a list", FakeResponse::json(R"([{"token":"t","user":{"username":"a"}}])"), kNetworkText},
        {"redirected elsewhere", FakeResponse::redirect("http://elsewhere.example/login"), kNetworkText},
        {"malformed UTF-8", FakeResponse::json("{\"token\":\"t\",\"user\":{\"username\":\"\xc3\x28\"}}"), kNetworkText},
        {"token of the wrong type", FakeResponse::json(R"({"token":12,"user":{"username":"asha"}})"), kNetworkText},
        {"no user", FakeResponse::json(R"({"token":"t"})"), kNetworkText},
        {"user name not a text", FakeResponse::json(R"({"token":"t","user":{"username":7}})"), kNetworkText},
        // The site did answer, with a session that cannot be used.
        {"token that breaks the header", FakeResponse::json(R"({"token":"a\r\nX-Evil: 1","user":{"username":"a"}})"),
         kRefused},
        {"token with a semicolon", FakeResponse::json(R"({"token":"a; admin=1","user":{"username":"a"}})"), kRefused},
        {"cookie name with a blank", FakeResponse::json(R"({"token":"t","cookie":"a b","user":{"username":"a"}})"),
         kRefused},
        {"cookie name with a comma", FakeResponse::json(R"({"token":"t","cookie":"a,b","user":{"username":"a"}})"),
         kRefused},
        {"user name of 257 characters",
         FakeResponse::json(R"({"token":"t","user":{"username":")" + QByteArray(257, 'a') + R"("}})"), kRefused},
        {"two steps without a token", FakeResponse::json(R"({"mfa_required":true})"), kRefused},
        {"two steps with an empty token", FakeResponse::json(R"({"mfa_required":true,"mfa_token":""})"), kRefused},
        {"two steps with a number", FakeResponse::json(R"({"mfa_required":true,"mfa_token":5})"), kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.route("POST", u"/api/v1/auth/login"_s, c.answer);
        const LoginResult r = await(session->login(u"asha"_s, u"pw"_s));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        // Unset even where two steps were announced, so the caller is not led to ask for a code it
        // could not submit.
        EXPECT_FALSE(r.mfaToken);
        EXPECT_FALSE(session->signedIn());
        EXPECT_FALSE(session->api().token());
        // The name from a refused answer must not stick, or later requests would send their token
        // under it.
        EXPECT_EQ(session->api().cookieName(), Api::defaultCookieName());
    }
    // Counted over all the cases together, as they share one session: none of them notified, wrote
    // a credential or saved a preference.
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(creds.writes, 0);
    EXPECT_TRUE(savedKeys().isEmpty());
}

TEST_F(SessionTest, CookieNameFromAnAnswerLastsForTheRun)
{
    site.route("POST", u"/api/v1/auth/login"_s, [](const RecordedRequest& r) {
        // Only the first user's answer names a cookie. If "sid" appears with the second token, it
        // was kept from the first sign-in.
        const bool named = Json::parse(r.body.toStdString()).value("username", "") == "first";
        return FakeResponse::json(named ? R"({"token":"t1","cookie":"sid","user":{"username":"first"}})"
                                        : R"({"token":"t2","user":{"username":"second"}})");
    });
    site.route("POST", u"/api/v1/auth/logout"_s, FakeResponse::json(R"({"ok":true})"));
    site.route("GET", u"/x"_s, FakeResponse::json("{}"));

    ASSERT_TRUE(await(session->login(u"first"_s, u"pw"_s)).ok);
    await(session->logout());
    EXPECT_FALSE(session->signedIn());
    // logout() returns without waiting for the site, so the test waits for login and logout to
    // arrive before it reads the last request.
    ASSERT_TRUE(site.waitForRequests(2));
    EXPECT_EQ(last().path, u"/api/v1/auth/logout"_s);
    EXPECT_EQ(last().header("Cookie"), "sid=t1");
    await(session->api().get(u"/x"_s));
    // Signed out, no cookie is sent at all, although its name is still remembered.
    EXPECT_FALSE(last().hasHeader("Cookie"));

    ASSERT_TRUE(await(session->login(u"second"_s, u"pw"_s)).ok);
    await(session->api().get(u"/x"_s));
    EXPECT_EQ(last().header("Cookie"), "sid=t2");

    makeSession(site.baseUrl()); // the next run
    // The name is kept in memory only, so a new session falls back to the default.
    EXPECT_EQ(session->api().cookieName(), u"vexo_session"_s);
}

TEST_F(SessionTest, SignOutIsAtOnceWhenTheSiteNeverAnswers)
{
    site.route("POST", u"/api/v1/auth/login"_s, FakeResponse::json(signedInAnswer("asha", "tok")));
    site.route("POST", u"/api/v1/auth/logout"_s, FakeResponse::hang());
    // A time-out far longer than any test runs: signing out must end while the site's request is still open.
    session->setSignOutTimeout(std::chrono::minutes(10));
    ASSERT_TRUE(await(session->login(u"asha"_s, u"pw"_s)).ok);
    spy->clear();

    await(session->logout());
    EXPECT_FALSE(session->signedIn());
    EXPECT_FALSE(session->api().token());
    EXPECT_EQ(spy->count(), 1);
    // The one pending request is the logout that the site leaves open.
    EXPECT_EQ(session->api().pending(), 1) << "signing out waited for the site";
    // Signing out again, say from a menu left open, does nothing more.
    await(session->logout());
    EXPECT_EQ(spy->count(), 1);
    ASSERT_TRUE(site.waitForRequests(2));
    EXPECT_EQ(site.count("POST", u"/api/v1/auth/logout"_s), 1);

    // With the short time-out of a real run, the request is given up on its own.
    makeSession(site.baseUrl());
    session->setSignOutTimeout(std::chrono::milliseconds(200));
    ASSERT_TRUE(await(session->login(u"asha"_s, u"pw"_s)).ok);
    await(session->logout());
    EXPECT_FALSE(session->signedIn());
    // The site outlives the session, so its count goes on: a login and a logout from each of the
    // two runs make four.
    ASSERT_TRUE(site.waitForRequests(4));
    EXPECT_EQ(site.count("POST", u"/api/v1/auth/logout"_s), 2);
    // Ten seconds is just the upper bound. The wait ends as soon as the 200 ms time-out has closed
    // the request.
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->api().pending() == 0; }, 10'000));
}

TEST_F(SessionTest, SignOutAndExpiry)
{
    site.route("POST", u"/api/v1/auth/login"_s, FakeResponse::json(signedInAnswer("asha", "tok")));
    // The connection drops during the logout request, so signing out locally cannot depend on its
    // answer.
    site.route("POST", u"/api/v1/auth/logout"_s, FakeResponse::drop());

    ASSERT_TRUE(await(session->login(u"asha"_s, u"pw"_s)).ok);
    await(session->logout());
    EXPECT_FALSE(session->signedIn()) << "signed out here even when the site could not be told";
    EXPECT_FALSE(creds.entries.contains(sessionTokenCredential()));
    EXPECT_FALSE(savedKeys().contains(Session::userKey()));
    ASSERT_TRUE(site.waitForRequests(2));
    EXPECT_EQ(last().header("Cookie"), "vexo_session=tok") << "the site is told which session ended";

    ASSERT_TRUE(await(session->login(u"asha"_s, u"pw"_s)).ok);
    spy->clear();
    await(session->expired());
    // The second call finds no session left and must not notify again.
    await(session->expired());
    EXPECT_EQ(spy->count(), 1);
    EXPECT_FALSE(session->api().token());

    // A 401 for a request of an earlier session does not end the current one.
    const quint64 before = session->epoch();
    ASSERT_TRUE(await(session->login(u"asha"_s, u"pw"_s)).ok);
    await(session->expiredSince(before));
    EXPECT_TRUE(session->signedIn());
    await(session->expiredSince(session->epoch()));
    EXPECT_FALSE(session->signedIn());
}

TEST_F(SessionTest, LateStartUpCheckLeavesANewSignInAlone)
{
    site.route("GET", u"/api/v1/auth/me"_s, FakeResponse::hang());
    site.route("POST", u"/api/v1/auth/login"_s, FakeResponse::json(signedInAnswer("ravi", "tok-new")));
    site.route("POST", u"/api/v1/auth/logout"_s, FakeResponse::json("{}"));
    storeSession(u"asha"_s, u"tok-old"_s);
    makeSession(site.baseUrl());

    QCoro::Task<> starting = session->init();
    // Waits until the check has arrived with the old token, so that the sign-in below really
    // overlaps it.
    ASSERT_TRUE(site.waitForRequests(1));
    ASSERT_TRUE(await(session->login(u"ravi"_s, u"pw"_s)).ok);
    // This 401 is about tok-old. Applied to the current state, it would sign ravi out and delete
    // tok-new.
    ASSERT_EQ(site.releaseHeld(FakeResponse::json(R"({"detail":"expired"})", 401)), 1);
    await(std::move(starting));

    EXPECT_EQ(session->username(), u"ravi"_s);
    EXPECT_EQ(session->api().token(), u"tok-new"_s);
    EXPECT_EQ(creds.entries.value(sessionTokenCredential()), u"tok-new"_s);
    EXPECT_EQ(saved(Session::userKey()), u"ravi"_s);

    // Nor does a late welcome bring back a user who signed out meanwhile.
    storeSession(u"asha"_s, u"tok-old"_s);
    makeSession(site.baseUrl());
    // Restarts the count. Otherwise the requests of the first half would already satisfy
    // waitForRequests(1), before this check had arrived.
    site.clearRequests();
    QCoro::Task<> again = session->init();
    ASSERT_TRUE(site.waitForRequests(1));
    await(session->logout());
    // A welcome this time, and it arrives after the logout: the name in it must not be taken over.
    ASSERT_EQ(site.releaseHeld(FakeResponse::json(R"({"user":{"username":"asha"}})")), 1);
    await(std::move(again));
    EXPECT_FALSE(session->signedIn());
}

TEST_F(SessionTest, LegacyPreferenceTokenMovesToTheCredentialStore)
{
    site.route("GET", u"/api/v1/auth/me"_s, FakeResponse::json(R"({"user":{"username":"asha"}})"));
    // Sets up the older layout, with the token in the preferences beside the user name and nothing
    // in the credential store.
    ASSERT_TRUE(prefs->commit(
        PrefBatch().setString(Session::legacyTokenKey(), u"tok-legacy"_s).setString(Session::userKey(), u"asha"_s)));
    makeSession(site.baseUrl());
    await(session->init());
    EXPECT_EQ(creds.entries.value(sessionTokenCredential()), u"tok-legacy"_s);
    EXPECT_FALSE(savedKeys().contains(Session::legacyTokenKey()));
    EXPECT_EQ(last().header("Cookie"), "vexo_session=tok-legacy");
    EXPECT_TRUE(session->signedIn());
    // Searches the raw bytes because SQLite can leave the content of a deleted row in free pages
    // or journal files, where reading by key would not show it.
    EXPECT_FALSE(preferenceFileBytes(prefs).contains("tok-legacy")) << "the old value is still readable in the file";
}

TEST_F(SessionTest, WithoutAKeyringTheTokenLivesInMemoryOnly)
{
    site.route("GET", u"/api/v1/auth/me"_s, FakeResponse::json(R"({"user":{"username":"asha"}})"));
    // Makes the credential store fail, as on a system without a keyring.
    creds.broken = true;
    ASSERT_TRUE(prefs->commit(
        PrefBatch().setString(Session::legacyTokenKey(), u"tok-legacy"_s).setString(Session::userKey(), u"asha"_s)));
    makeSession(site.baseUrl());
    await(session->init());
    // The old preference goes even though the keyring could not take the token; this run still uses it.
    EXPECT_FALSE(prefs->contains(Session::legacyTokenKey()));
    EXPECT_EQ(last().header("Cookie"), "vexo_session=tok-legacy");

    // A string distinctive enough that a match in the files could only be this token.
    const QByteArray secret = "tok-NEVER-IN-PREFS-5d1e";
    site.route("POST", u"/api/v1/auth/login"_s, FakeResponse::json(signedInAnswer("asha", secret)));
    ASSERT_TRUE(await(session->login(u"asha"_s, u"pw"_s)).ok);
    EXPECT_EQ(session->api().token(), QString::fromLatin1(secret));
    EXPECT_EQ(prefs->string(Session::userKey()), u"asha"_s);
    for (const QString& key : prefs->keys())
        EXPECT_FALSE(prefs->string(key).value_or(QString()).contains(QString::fromLatin1(secret))) << key.toStdString();
    const QByteArray onDisk = preferenceFileBytes(prefs);
    // Proves first that the search works: the key of the saved user is found in the bytes, so a
    // token that is not found was not written.
    ASSERT_TRUE(onDisk.contains("health_session_user"));
    EXPECT_FALSE(onDisk.contains(secret));

    // The next run starts without it, and the stored user is told to sign in again.
    site.route("GET", u"/api/v1/auth/me"_s, FakeResponse::json(R"({"detail":"Not signed in."})", 401));
    makeSession(site.baseUrl());
    await(session->init());
    // The user name was saved and the token was not, so the check goes out without a cookie, and
    // its 401 ends the stored sign-in.
    EXPECT_FALSE(last().hasHeader("Cookie"));
    EXPECT_FALSE(session->signedIn());
}

TEST_F(SessionTest, ASiteThatNeverAnswersEndsInTheNetworkText)
{
    site.route("POST", u"/api/v1/auth/login"_s, FakeResponse::hang());
    Api::Limits limits;
    // Shortened so that the test does not sit through the default time-out.
    limits.requestTimeout = std::chrono::milliseconds(300);
    session->api().setLimits(limits);

    // The caller may leave meanwhile; its callback is then skipped.
    auto leaving = std::make_unique<QObject>();
    bool called = false;
    QCoro::connect(session->login(u"asha"_s, u"pw"_s), leaving.get(), [&called](const LoginResult&) { called = true; });
    leaving.reset();

    // Started after the abandoned login and with the same limit, so both are over when this one
    // ends. Only then do the checks of called and pending() mean anything.
    const LoginResult r = await(session->login(u"asha"_s, u"pw"_s));
    EXPECT_EQ(r.error, kNetworkText);
    EXPECT_FALSE(session->signedIn());
    EXPECT_FALSE(called);
    EXPECT_EQ(session->api().pending(), 0);
}
