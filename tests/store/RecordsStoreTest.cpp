/*
 * Checks how RecordsStore reads the health summary, sends forms and follows sign-ins and
 * sign-outs, using a real Session that talks to a fake site. A test sets the answer for a route,
 * awaits a store operation, then compares the store's state, the requests the site recorded and
 * the loading() values seen at each notification. Setting a route again replaces its answer. Held
 * answers let a newer operation finish before an older one gets its reply. Logins and logouts are
 * requests too, so they count in the numbers given to waitForRequests().
 */
#include "store/RecordsStore.h"

#include "store/Session.h"
#include "support/Await.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Pairs = QList<QPair<QString, QString>>;

// The store gives this one text whether the connection was dropped, the body was cut short or the
// request timed out.
const QString kVexoUnreachable = u"Could not reach VEXO — check your internet connection."_s;
const QString kSummaryPath = u"/api/v1/health/summary"_s;
const QString kVitalAdd = u"/lms/health/vital/add"_s;

// The list of subjects stays the same whichever subject is answered for, so an answer for "cousin"
// names someone the list does not hold. The weight lets a test tell two answers for one subject
// apart.
QByteArray summaryOf(const QByteArray& subject, int weight = 70)
{
    return R"({"subject":")" + subject +
           R"(","subjects":[{"key":"self","name":"Asha"},{"key":"mother","name":"Kamala"}],)" +
           R"("profile":{"dob":"1990-04-02T00:00:00","height_cm":160},"vitals":[{"kind":"weight","latest":)" +
           QByteArray::number(weight) + "}]}";
}

class RecordsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        site.route("POST", u"/api/v1/auth/login"_s,
                   FakeResponse::json(R"({"token":"tok","user":{"username":"asha"}})"));
        site.route("POST", u"/api/v1/auth/logout"_s, FakeResponse::json("{}"));
        // Echoes the subject asked for, so a refresh normally leaves the selection as it was.
        // Tests in which the site disagrees replace this route.
        site.route("GET", kSummaryPath, [](const RecordedRequest& r) {
            return FakeResponse::json(summaryOf(r.queryValue(u"subject"_s).toUtf8()));
        });
        // Every notification records the state listeners would see.
        QObject::connect(&store, &RecordsStore::changed, &store, [this] { loadingSeen << store.loading(); });
    }

    // Returns void because ASSERT_TRUE leaves the function without a value.
    void signIn() { ASSERT_TRUE(await(session.login(u"asha"_s, u"pw"_s)).ok); }
    int summaryReads() const { return site.count("GET", kSummaryPath); }
    // Needs at least one recorded request, since back() on an empty list is undefined.
    const RecordedRequest& last() const { return site.requests().back(); }

    // The order matters: session is built from the three members above it and store from session.
    // Members are destroyed in reverse, so each goes before what it was built from.
    FakeSite site;
    TempPrefs prefs;
    FakeCredentialStore creds;
    Session session{*prefs, creds, site.baseUrl()};
    RecordsStore store{session};
    QList<bool> loadingSeen;
};

} // namespace

TEST_F(RecordsStoreTest, RefreshWhileSignedOutSendsNothingAndNotifiesOnce)
{
    await(store.refresh());
    EXPECT_TRUE(site.requests().isEmpty());
    // A single false means the store never showed itself as loading, as there was no request to
    // wait for, yet listeners were still told once.
    EXPECT_EQ(loadingSeen, QList<bool>{false});
    EXPECT_FALSE(store.summary());
    EXPECT_TRUE(store.subjects().empty());
    EXPECT_EQ(store.subjectName(), QString());
    EXPECT_FALSE(store.profile());
}

TEST_F(RecordsStoreTest, RefreshNotifiesAtStartAndEndAndAdoptsTheAnsweredSubject)
{
    signIn();
    await(store.refresh());
    EXPECT_EQ(loadingSeen, (QList<bool>{true, false}));
    EXPECT_EQ(last().rawPath, "/api/v1/health/summary?subject=self");
    EXPECT_EQ(last().header("Cookie"), "vexo_session=tok");
    EXPECT_EQ(store.subjectName(), u"Asha"_s);
    EXPECT_EQ(store.subjects().size(), 2u);
    ASSERT_TRUE(store.profile());
    EXPECT_EQ(json::num(*store.profile(), "height_cm", 0), 160);

    // The store asks for "self" and the site answers for "mother": the subject in the answer wins
    // and becomes the selected one.
    site.route("GET", kSummaryPath, FakeResponse::json(summaryOf("mother")));
    await(store.refresh());
    EXPECT_EQ(store.subject(), u"mother"_s);
    EXPECT_EQ(store.subjectName(), u"Kamala"_s);

    // Puts the echoing answer back. With the constant one, picking "self" would again end on
    // "mother".
    site.route("GET", kSummaryPath, [](const RecordedRequest& r) {
        return FakeResponse::json(summaryOf(r.queryValue(u"subject"_s).toUtf8()));
    });
    await(store.pick(u"self"_s));
    EXPECT_EQ(last().queryValue(u"subject"_s), u"self"_s);

    // A subject missing from the list has no name.
    await(store.pick(u"cousin"_s));
    EXPECT_EQ(store.subjectName(), QString());
}

TEST_F(RecordsStoreTest, FailedRefreshKeepsTheSummaryAndSetsTheError)
{
    signIn();
    await(store.refresh());
    ASSERT_TRUE(store.summary());
    // A copy of the content, so the later comparisons do not depend on the object the store holds.
    const Json before = *store.summary();

    const struct
    {
        const char* name;
        FakeResponse answer;
        QString error;
    } cases[] = {
        {"server text", FakeResponse::json(R"({"detail":"Down for maintenance"})", 503), u"Down for maintenance"_s},
        {"dropped", FakeResponse::drop(), kVexoUnreachable},
        {"cut short", FakeResponse::truncated(summaryOf("self"), 20), kVexoUnreachable},
    };
    // No success comes between the cases, so one and the same summary has to survive three
    // failures in a row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.route("GET", kSummaryPath, c.answer);
        await(store.refresh());
        EXPECT_EQ(store.error(), c.error);
        EXPECT_EQ(store.summary(), before);
        EXPECT_FALSE(store.loading());
        // Neither a 503 nor a lost connection signs the user out; compare the 401 in the next
        // test.
        EXPECT_TRUE(session.signedIn());
    }
    // Weight 68 in place of the default 70 proves that the summary was replaced, and the success
    // also clears the last error.
    site.route("GET", kSummaryPath, FakeResponse::json(summaryOf("self", 68)));
    await(store.refresh());
    EXPECT_FALSE(store.error());
    EXPECT_EQ(json::array(*store.summary(), "vitals")[0]["latest"], 68);
}

TEST_F(RecordsStoreTest, UnauthorisedRefreshEndsTheSession)
{
    signIn();
    await(store.refresh());
    // The store passes the 401 on to the session, which signs out and deletes the stored token,
    // while the answer's detail text becomes the store's error.
    site.route("GET", kSummaryPath, FakeResponse::json(R"({"detail":"Session expired."})", 401));
    await(store.refresh());
    EXPECT_FALSE(session.signedIn());
    EXPECT_FALSE(creds.entries.contains(sessionTokenCredential()));
    EXPECT_EQ(store.error(), u"Session expired."_s);
    EXPECT_TRUE(store.summary()) << "kept until the next refresh while signed out";
    await(store.refresh());
    EXPECT_FALSE(store.summary());
}

TEST_F(RecordsStoreTest, OnlyTheLatestOverlappingRefreshIsApplied)
{
    signIn();
    site.route("GET", kSummaryPath, [](const RecordedRequest& r) {
        if (r.queryValue(u"subject"_s) == u"self"_s)
            return FakeResponse::hang();
        return FakeResponse::json(summaryOf("mother"));
    });
    QCoro::Task<> first = store.refresh(); // for "self", held
    // The login and the held summary make two. Waiting for them ensures that the older refresh has
    // reached the site before the newer one starts.
    ASSERT_TRUE(site.waitForRequests(2));
    await(store.pick(u"mother"_s));
    EXPECT_EQ(store.subject(), u"mother"_s);
    // The newer refresh ends the loading state although the older request is still open.
    EXPECT_FALSE(store.loading());

    // Counted once the newer refresh is complete, so a further notification could only come from
    // the older one.
    const qsizetype notified = loadingSeen.size();
    ASSERT_EQ(site.releaseHeld(FakeResponse::json(summaryOf("self"))), 1);
    // A QCoro task can be moved but not copied, so a stored one is handed over with std::move.
    await(std::move(first));
    EXPECT_EQ(store.subject(), u"mother"_s) << "an older answer replaced a newer one";
    EXPECT_EQ(store.subjectName(), u"Kamala"_s);
    EXPECT_EQ(loadingSeen.size(), notified);
}

TEST_F(RecordsStoreTest, RefreshInFlightAtSignOutDoesNotBringTheSummaryBack)
{
    signIn();
    site.route("GET", kSummaryPath, FakeResponse::hang());
    QCoro::Task<> inFlight = store.refresh();
    ASSERT_TRUE(site.waitForRequests(2));
    await(session.logout());
    await(store.refresh()); // as the application does after a sign-out
    ASSERT_EQ(site.releaseHeld(FakeResponse::json(summaryOf("self"))), 1);
    await(std::move(inFlight));
    EXPECT_FALSE(store.summary());
    EXPECT_FALSE(store.loading());

    // Also when nobody refreshed after the sign-out.
    signIn();
    QCoro::Task<> again = store.refresh();
    // Five requests: login, summary and logout from the first round, then login and summary from
    // this one. The refresh while signed out sent none.
    ASSERT_TRUE(site.waitForRequests(5));
    // No refresh follows this time, so the store has to find out by itself that the session ended
    // before the answer came.
    await(session.logout());
    ASSERT_EQ(site.releaseHeld(FakeResponse::json(summaryOf("self"))), 1);
    await(std::move(again));
    EXPECT_FALSE(store.summary());
    EXPECT_FALSE(store.loading());
}

TEST_F(RecordsStoreTest, ActionsSendTheSubjectFirstAndAnswerOneText)
{
    signIn();
    const struct
    {
        const char* name;
        FakeResponse answer;
        // The answer's own message or error text if it can be read, otherwise a standard text for
        // the outcome.
        QString text;
        // Whether the summary is read again: yes after an answer with a status below 400, even one
        // that reports a failure, but not after an error status or a lost connection.
        bool refreshes;
    } cases[] = {
        {"success", FakeResponse::json(R"({"ok":true})"), u"Saved"_s, true},
        {"failure", FakeResponse::json(R"({"ok":false})"), u"Could not save"_s, true},
        {"server message", FakeResponse::json(R"({"ok":true,"message":"Reading logged"})"), u"Reading logged"_s, true},
        {"server error text", FakeResponse::json(R"({"ok":false,"error":"Value is required"})"), u"Value is required"_s,
         true},
        // Only a JSON object is an answer to a form: anything else means the change was not taken.
        {"HTML", FakeResponse::html("<p>done</p>"), u"Could not save"_s, true},
        {"a list", FakeResponse::json(R"([{"ok":true}])"), u"Could not save"_s, true},
        {"malformed UTF-8", FakeResponse::json("{\"ok\":true,\"message\":\"\xff\"}"), u"Could not save"_s, true},
        {"redirect on the site", FakeResponse::redirect("/api/v1/health/summary"), u"Could not save"_s, true},
        {"redirect to another host", FakeResponse::redirect("http://elsewhere.example/login"), u"Could not save"_s,
         true},
        {"refused", FakeResponse::json(R"({"error":"Bad value"})", 400), u"Bad value"_s, false},
        {"server error", FakeResponse::html("<h1>500</h1>", 500), u"Something went wrong (500)."_s, false},
        {"dropped", FakeResponse::drop(), kVexoUnreachable, false},
        {"cut short", FakeResponse::truncated(R"({"ok":true,"message":"Reading logged"})", 9), kVexoUnreachable, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.route("POST", kVitalAdd, c.answer);
        const int reads = summaryReads();
        const QString text =
            await(store.act(kVitalAdd, {{u"kind"_s, u"weight"_s}, {u"value"_s, u"70.5"_s}, {u"notes"_s, QString()}}));
        EXPECT_EQ(text, c.text);
        // The redirect on the site points at the summary path itself. Had it been followed as a
        // GET, the count would rise by two and not by one.
        EXPECT_EQ(summaryReads(), reads + (c.refreshes ? 1 : 0));
        EXPECT_TRUE(session.signedIn());
    }
    const RecordedRequest* post = nullptr;
    // The loop runs to the end, so post is left at the last matching request, the one from the
    // final case.
    for (const RecordedRequest& r : site.requests())
        post = r.path == kVitalAdd ? &r : post;
    ASSERT_NE(post, nullptr);
    // The subject goes first although the caller did not pass one, and the empty notes field is
    // sent rather than left out.
    EXPECT_EQ(
        post->form,
        (Pairs{{u"subject"_s, u"self"_s}, {u"kind"_s, u"weight"_s}, {u"value"_s, u"70.5"_s}, {u"notes"_s, QString()}}));
}

TEST_F(RecordsStoreTest, GivenSubjectReplacesTheSelectedOneInPlace)
{
    signIn();
    site.route("POST", kVitalAdd, FakeResponse::json(R"({"ok":true})"));
    site.route("GET", u"/api/v1/health/vitals"_s, FakeResponse::json(R"({"items":[]})"));

    // The caller's subject stands second in the list but is sent first, and only once, in the
    // place of the selected one. The final false turns off the refresh after the form.
    await(store.act(kVitalAdd, {{u"kind"_s, u"pulse"_s}, {u"subject"_s, u"mother"_s}}, false));
    EXPECT_EQ(last().body, "subject=mother&kind=pulse");
    EXPECT_EQ(summaryReads(), 0);

    await(store.page(u"vitals"_s, {{u"range"_s, u"30"_s}}));
    // That "self" is sent here also shows that the subject given to act() held for that one form
    // and did not change the selection.
    EXPECT_EQ(last().rawQuery, "subject=self&range=30");
    await(store.page(u"vitals"_s, {{u"range"_s, u"7"_s}, {u"subject"_s, u"mother"_s}}));
    EXPECT_EQ(last().rawQuery, "subject=mother&range=7");
}

TEST_F(RecordsStoreTest, UnauthorisedActionOrPageEndsTheSessionWithoutARefresh)
{
    signIn();
    site.route("POST", kVitalAdd, FakeResponse::json(R"({"detail":"Please sign in again."})", 401));
    // act() still returns the server's text when the session ends, and skips the refresh it would
    // otherwise make, since there is no session left to read with.
    EXPECT_EQ(await(store.act(kVitalAdd, {{u"kind"_s, u"weight"_s}})), u"Please sign in again."_s);
    EXPECT_FALSE(session.signedIn());
    EXPECT_EQ(summaryReads(), 0);

    signIn();
    site.route("GET", u"/api/v1/health/vitals"_s, FakeResponse::json(R"({"detail":"expired"})", 401));
    // Caught by hand because the status is checked as well as the type. Unlike act(), which turns
    // a failure into a text, page() throws.
    try {
        await(store.page(u"vitals"_s));
        ADD_FAILURE() << "no exception";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.status(), 401);
    }
    EXPECT_FALSE(session.signedIn());

    // Other failures of a page reach the caller and leave the session alone.
    signIn();
    site.route("GET", u"/api/v1/health/vitals"_s, FakeResponse::drop());
    EXPECT_THROW(await(store.page(u"vitals"_s)), ConnectionError);
    EXPECT_TRUE(session.signedIn());
}

TEST_F(RecordsStoreTest, RunAnswersTheTaskAndRefreshesOnRequest)
{
    signIn();
    site.route("POST", u"/lms/health/menu/save"_s, FakeResponse::json(R"({"ok":true})"));
    // svc() supplies the request as a task, and run() awaits it and turns the result into a text.
    // The second argument says whether to refresh afterwards; the default is to do so.
    EXPECT_EQ(await(store.run(store.svc().actPairs(u"/lms/health/menu/save"_s, {{u"d"_s, u"1"_s}}), false)),
              u"Saved"_s);
    EXPECT_EQ(summaryReads(), 0);
    EXPECT_EQ(await(store.run(store.svc().actPairs(u"/lms/health/menu/save"_s, {{u"d"_s, u"1"_s}}))), u"Saved"_s);
    EXPECT_EQ(summaryReads(), 1);

    site.route("POST", u"/lms/health/menu/save"_s, FakeResponse::json(R"({"error":"Signed out."})", 401));
    EXPECT_EQ(await(store.run(store.svc().actPairs(u"/lms/health/menu/save"_s, {}))), u"Signed out."_s);
    EXPECT_FALSE(session.signedIn());
    // The count stays at 1: a 401 suppresses the refresh even where it was asked for by default.
    EXPECT_EQ(summaryReads(), 1);
}

TEST_F(RecordsStoreTest, AnUploadOfAFileThatCannotBeReadSaysSo)
{
    signIn();
    const int before = int(site.requests().size());
    // The path names a file that does not exist. The failure has to show before anything is sent,
    // which the unchanged request count proves.
    UploadFile gone{u"x.pdf"_s, prefs.dir() + u"/absent.pdf"_s, std::nullopt};
    EXPECT_EQ(await(store.run(store.svc().addDocument({{u"title"_s, u"Scan"_s}}, gone))),
              u"Could not read the file."_s);
    EXPECT_EQ(int(site.requests().size()), before);
    EXPECT_TRUE(session.signedIn());
}

TEST_F(RecordsStoreTest, TheSubjectGoesBackToTheAccountHolderWithAnotherAccount)
{
    // Answers with the user name it was given, so that the session sees two different accounts.
    site.route("POST", u"/api/v1/auth/login"_s, [](const RecordedRequest& r) {
        // QByteArray copies the characters, so it stays valid after the temporary string behind
        // c_str() is gone.
        const QByteArray user = json::parse(r.body)->value("username", std::string("asha")).c_str();
        return FakeResponse::json(R"({"token":"tok-)" + user + R"(","user":{"username":")" + user + R"("}})");
    });
    signIn();
    await(store.pick(u"mother"_s));
    EXPECT_EQ(store.subject(), u"mother"_s);

    // Signing out, then in as someone else, shows that account's own records.
    await(session.logout());
    EXPECT_EQ(store.subject(), u"self"_s);
    // Picked while signed out, so this time it is the sign-in, not the sign-out, that has to reset
    // the subject.
    await(store.pick(u"mother"_s));
    ASSERT_TRUE(await(session.login(u"ravi"_s, u"pw"_s)).ok);
    EXPECT_EQ(store.subject(), u"self"_s);
    await(store.refresh());
    EXPECT_EQ(last().rawPath, "/api/v1/health/summary?subject=self");

    // The same account signing in again after an expiry starts from the account holder too.
    await(store.pick(u"mother"_s));
    await(session.expired());
    ASSERT_TRUE(await(session.login(u"ravi"_s, u"pw"_s)).ok);
    EXPECT_EQ(store.subject(), u"self"_s);
}

TEST_F(RecordsStoreTest, ASiteThatNeverAnswersLetsTheCallerLeave)
{
    signIn();
    Api::Limits limits;
    limits.requestTimeout = std::chrono::milliseconds(300);
    session.api().setLimits(limits);
    site.route("POST", kVitalAdd, FakeResponse::hang());

    auto screen = std::make_unique<QObject>();
    bool shown = false;
    // QCoro::connect calls back only while its context object lives. The screen is destroyed
    // before the answer is due, so shown must stay false.
    QCoro::connect(store.act(kVitalAdd, {{u"kind"_s, u"weight"_s}}), screen.get(),
                   [&shown](const QString&) { shown = true; });
    screen.reset();
    // This request starts after the abandoned one and has the same 300 ms limit. Once it has timed
    // out the first is over too, so shown and pending() can be judged.
    EXPECT_EQ(await(store.act(kVitalAdd, {{u"kind"_s, u"weight"_s}})), kVexoUnreachable);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(session.signedIn());
    EXPECT_EQ(session.api().pending(), 0);
}
