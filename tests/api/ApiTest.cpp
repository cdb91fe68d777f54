/*
 * Drives an Api client against FakeSite, a local HTTP server, and compares both ends of the
 * exchange: the request as it arrived and the answer or exception the caller gets. A test
 * registers routes first, then lets await() run a call's QCoro task to its end, and only then
 * looks at the recorded requests. Failures are told apart by type: ApiException for an error
 * status, BadAnswer for a missing JSON object, ConnectionError for the transport, UnreadableFile
 * for an upload stopped before sending. Token, cookie name and limits stay set on the Api between
 * calls, so the order of steps within a test matters. The path-joining and token-checking tests
 * need no server and build an Api of their own.
 */
#include "api/Api.h"

#include "support/Await.h"
#include "support/FakeSite.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Pairs = QList<QPair<QString, QString>>;

class ApiTest : public ::testing::Test
{
protected:
    // Needs at least one recorded request, since back() on an empty list is undefined. The result
    // refers into the site's own record, so read it before the next call adds to that.
    const RecordedRequest& last() const { return site.requests().back(); }

    // Declared before api, whose initializer asks the site for its address; members are built in
    // this order and destroyed in reverse, so the server also outlives the client.
    FakeSite site;
    Api api{site.baseUrl()};
};

// Runs the task and hands back the kind of ConnectionError it ends with. Every other ending marks
// the test as failed: another exception is reported and rethrown, and a normal finish is reported
// before a value is returned.
template <typename T> ConnectionError::Kind connectionFailureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const ConnectionError& e) {
        return e.kind();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a ConnectionError: " << e.what();
        throw;
    }
    ADD_FAILURE() << "no failure";
    // Only fills the return value. The failure recorded just above still fails a test that happens
    // to expect Broken.
    return ConnectionError::Kind::Broken;
}

} // namespace

TEST_F(ApiTest, QueryKeepsOrderDropsEmptyValuesAndEncodes)
{
    site.route("GET", u"/api/v1/health/summary"_s, FakeResponse::json("{}"));

    // The path already holds b=own&a=1. The given a replaces 1 with "a b" in second place, the
    // other keys follow in the order given, and the empty one is dropped. A space is sent as + and
    // so a real plus must become %2B; the Hindi text is three code points of three UTF-8 bytes
    // each, hence nine escapes.
    await(api.get(u"/api/v1/health/summary?b=own&a=1"_s, {{u"subject"_s, u"self"_s},
                                                          {u"a"_s, u"a b"_s},
                                                          {u"empty"_s, QString()},
                                                          {u"plus"_s, u"+"_s},
                                                          {u"amp"_s, u"x&y"_s},
                                                          {u"hi"_s, u"हिं"_s}}));
    // A key of both keeps its place and takes the given value.
    EXPECT_EQ(last().rawQuery, "b=own&a=a+b&subject=self&plus=%2B&amp=x%26y&hi=%E0%A4%B9%E0%A4%BF%E0%A4%82");
    // The same query as the server decodes it, which shows that the escapes lead back to the
    // original text.
    EXPECT_EQ(last().query, (Pairs{{u"b"_s, u"own"_s},
                                   {u"a"_s, u"a b"_s},
                                   {u"subject"_s, u"self"_s},
                                   {u"plus"_s, u"+"_s},
                                   {u"amp"_s, u"x&y"_s},
                                   {u"hi"_s, u"हिं"_s}}));

    // A path without its leading slash must reach the same address, and dropping the empty last
    // pair must leave no dangling ampersand.
    await(api.get(u"api/v1/health/summary"_s, {{u"subject"_s, u"self"_s}, {u"day"_s, QString()}}));
    EXPECT_EQ(last().rawPath, "/api/v1/health/summary?subject=self");

    // Nothing left: the address as it was given.
    await(api.get(u"/api/v1/health/summary"_s, {{u"day"_s, QString()}}));
    // With each pair dropped there must be no bare question mark either, which is why the raw path
    // is compared.
    EXPECT_EQ(last().rawPath, "/api/v1/health/summary");
    EXPECT_EQ(last().method, "GET");
}

TEST_F(ApiTest, PairsKeepRepeatsAndEmptyValuesInOrder)
{
    site.route("POST", u"/lms/health/menu/save"_s, FakeResponse::json("{}"));
    site.route("GET", u"/api/v1/health/menu"_s, FakeResponse::json("{}"));

    // Unlike the query of get(), a list of pairs is sent whole: cond appears twice and the empty
    // note stays as "note=". Keys are escaped like values, so é becomes its two UTF-8 bytes,
    // %C3%A9.
    await(api.postPairs(u"/lms/health/menu/save"_s,
                        {{u"cond"_s, u"a b"_s}, {u"cond"_s, u"x&y"_s}, {u"note"_s, QString()}, {u"é"_s, u"1+1"_s}}));
    EXPECT_EQ(last().method, "POST");
    EXPECT_EQ(last().header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(last().body, "cond=a+b&cond=x%26y&note=&%C3%A9=1%2B1");
    EXPECT_EQ(last().form,
              (Pairs{{u"cond"_s, u"a b"_s}, {u"cond"_s, u"x&y"_s}, {u"note"_s, QString()}, {u"é"_s, u"1+1"_s}}));

    // getPairs() takes no path and goes to the menu address routed above. The characters - . _ and
    // ~ must pass unescaped.
    await(api.getPairs({{u"day"_s, u"2024-03-05"_s}, {u"cond"_s, QString()}, {u"cond"_s, u"a~b.c_d-e"_s}}));
    EXPECT_EQ(last().path, u"/api/v1/health/menu"_s);
    EXPECT_EQ(last().rawQuery, "day=2024-03-05&cond=&cond=a~b.c_d-e");
}

TEST_F(ApiTest, FormAndJsonBodies)
{
    site.route("POST", u"/lms/health/vital/add"_s, FakeResponse::json("{}"));
    site.route("POST", u"/api/v1/auth/login"_s, FakeResponse::json("{}"));

    // A form keeps its empty field, where get() would leave it out of the query, so the server can
    // tell an emptied note from one not mentioned.
    await(api.postForm(u"lms/health/vital/add"_s,
                       {{u"subject"_s, u"self"_s}, {u"kind"_s, u"weight"_s}, {u"notes"_s, QString()}}));
    EXPECT_EQ(last().path, u"/lms/health/vital/add"_s);
    EXPECT_EQ(last().header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(last().body, "subject=self&kind=weight&notes=");

    Json body = Json::object();
    body["username"] = "asha";
    body["password"] = " p&ss ";
    await(api.postJson(u"/api/v1/auth/login"_s, body));
    EXPECT_EQ(last().header("Content-Type"), "application/json");
    // Compared as raw text on purpose: the keys stand in the order they were set, not sorted, and
    // the spaces around the password are neither trimmed nor escaped.
    EXPECT_EQ(last().body, R"({"username":"asha","password":" p&ss "})");
}

TEST(ApiAbs, JoinsPathsToTheBaseWithOneSlash)
{
    const Api api(u"https://vexo.example"_s);
    // An empty path stays empty and does not turn into the base address, and a full http or https
    // address passes through unchanged, even to another host.
    const struct
    {
        QString path;
        QString expected;
    } cases[] = {
        {u"/api/v1/x"_s, u"https://vexo.example/api/v1/x"_s},
        {u"api/v1/x"_s, u"https://vexo.example/api/v1/x"_s},
        {QString(), QString()},
        {u"http://other.example/a"_s, u"http://other.example/a"_s},
        {u"https://other.example/a?b=1"_s, u"https://other.example/a?b=1"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(api.abs(c.path), c.expected) << c.path.toStdString();
}

TEST_F(ApiTest, CommonHeadersAndTheCookieOnlyForTheSiteItself)
{
    FakeSite elsewhere;
    // Each answer from /x tries to plant cookies, one of them under the session's own name. The
    // requests that follow must carry only what was set on the Api.
    site.route("GET", u"/x"_s,
               FakeResponse::json("{}")
                   .withHeader("Set-Cookie", "tracker=1; Path=/")
                   .withHeader("Set-Cookie", "vexo_session=planted; Path=/"));
    elsewhere.route("GET", u"/y"_s, FakeResponse::json("{}"));

    await(api.get(u"/x"_s));
    EXPECT_EQ(last().header("Accept"), "application/json");
    EXPECT_EQ(last().header("X-Vexo-App"), "1");
    EXPECT_FALSE(last().hasHeader("Cookie")) << "signed out, yet the server's cookie came back";

    ASSERT_TRUE(api.setToken(u"tok-123"_s));
    await(api.get(u"/x"_s));
    EXPECT_EQ(last().header("Cookie"), "vexo_session=tok-123");

    // Changing the name keeps the token: the same tok-123 goes out under the new key.
    ASSERT_TRUE(api.setCookieName(u"sid"_s));
    await(api.get(u"/x"_s));
    EXPECT_EQ(last().header("Cookie"), "sid=tok-123");
    // Counted by hand and without regard to case, so that a second Cookie header beside the
    // expected one would show up.
    int cookieHeaders = 0;
    for (const auto& h : last().headers)
        cookieHeaders += h.first.compare("Cookie", Qt::CaseInsensitive) == 0;
    EXPECT_EQ(cookieHeaders, 1);

    await(api.get(elsewhere.baseUrl() + u"/y"_s));
    ASSERT_EQ(elsewhere.requests().size(), 1);
    EXPECT_FALSE(elsewhere.requests()[0].hasHeader("Cookie"));
    EXPECT_EQ(elsewhere.requests()[0].header("X-Vexo-App"), "1");

    // The same host on another scheme or port is another origin.
    const QString otherPort = u"http://127.0.0.1:"_s + QString::number(elsewhere.port()) + u"/y"_s;
    await(api.get(otherPort));
    EXPECT_FALSE(elsewhere.requests().back().hasHeader("Cookie"));

    // Signing out must leave nothing behind. By now /x has tried to plant its cookies several
    // times, so a client that stored them would send them here.
    api.setToken(std::nullopt);
    await(api.get(u"/x"_s));
    EXPECT_FALSE(last().hasHeader("Cookie"));
}

TEST_F(ApiTest, RedirectsAreFollowedOnlyOnTheSite)
{
    FakeSite elsewhere;
    elsewhere.route("GET", u"/landing"_s, FakeResponse::json(R"({"away":true})"));
    site.route("GET", u"/old"_s, FakeResponse::redirect("/new"));
    site.route("GET", u"/new"_s, FakeResponse::json(R"({"here":true})"));
    site.route("GET", u"/out"_s, FakeResponse::redirect((elsewhere.baseUrl() + u"/landing"_s).toUtf8()));
    site.route("GET", u"/loop"_s, FakeResponse::redirect("/loop"));
    api.setToken(u"tok"_s);

    // One call makes two requests: /old answers with the redirect, /new with the object. The
    // session cookie has to be on the second one too.
    EXPECT_EQ(await(api.get(u"/old"_s)), Json::parse(R"({"here":true})"));
    EXPECT_EQ(last().path, u"/new"_s);
    EXPECT_EQ(last().header("Cookie"), "vexo_session=tok");

    // Not followed: the 3xx stands as the answer, and the cookie never reaches the other site.
    EXPECT_EQ(await(api.get(u"/out"_s)), Json::object());
    // The empty object above could also come from a followed redirect with an unusable body, so
    // the other server's record is what proves that nothing was sent there.
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    // A post is answered by its redirect: never sent on, never turned into a GET.
    for (const int status : {301, 302, 303, 307, 308}) {
        // The routes are registered again on each pass, and the test relies on the newest answer
        // for a method and path taking the place of the earlier one.
        site.route("POST", u"/lms/health/vital/add"_s, FakeResponse::redirect("/new", status));
        site.route("POST", u"/api/v1/auth/logout"_s, FakeResponse::redirect("/new", status));
        // Not zero at this point, because /old already led to /new once. The check is that the
        // count does not grow.
        const int gets = site.count("GET", u"/new"_s);
        // The same kind of redirect ends differently by call: postForm() insists on a JSON object
        // and throws, while postJson() without that demand reads the answer as an empty object.
        EXPECT_THROW(await(api.postForm(u"/lms/health/vital/add"_s, {{u"kind"_s, u"weight"_s}})), BadAnswer);
        EXPECT_EQ(await(api.postJson(u"/api/v1/auth/logout"_s, Json::object())), Json::object());
        EXPECT_EQ(site.count("GET", u"/new"_s), gets) << status;
        EXPECT_EQ(site.count("POST", u"/new"_s), 0) << status;
    }

    EXPECT_EQ(connectionFailureOf(api.get(u"/loop"_s)), ConnectionError::Kind::Redirects);
    // The first request plus at most maxRedirects further ones.
    EXPECT_LE(site.count("GET", u"/loop"_s), api.limits().maxRedirects + 1);
}

TEST_F(ApiTest, DecodesAnswersIntoObjectsOrServerErrors)
{
    // A successful status never throws here: a list, HTML, invalid UTF-8, an empty body or 100000
    // open brackets all come back as an empty object, the last without exhausting the stack. For
    // an error status the message comes from "error", then "detail"; a value that is not text is
    // written out as JSON, so 42 gives "42", and without either field a general sentence names the
    // status.
    const struct
    {
        const char* name;
        FakeResponse answer;
        int status; // 0: an object is answered
        QString message;
        Json object;
    } cases[] = {
        {"object", FakeResponse::json(R"({"a":1})"), 0, {}, Json::parse(R"({"a":1})")},
        {"list in a 200", FakeResponse::json("[1,2]"), 0, {}, Json::object()},
        {"not JSON", FakeResponse::html("<html>hi</html>"), 0, {}, Json::object()},
        {"malformed UTF-8 in a 200", FakeResponse::json("{\"a\":\"\xc3\x28\"}"), 0, {}, Json::object()},
        {"overlong UTF-8", FakeResponse::json("{\"a\":\"\xc0\xaf\"}"), 0, {}, Json::object()},
        {"empty 204", FakeResponse::bytes({}, {}, 204), 0, {}, Json::object()},
        {"deep nesting", FakeResponse::json(QByteArray(100000, '[')), 0, {}, Json::object()},
        {"404 with detail", FakeResponse::json(R"({"detail":"No such page"})", 404), 404, u"No such page"_s, {}},
        {"404 with HTML", FakeResponse::html("<h1>Not Found</h1>", 404), 404, u"Something went wrong (404)."_s, {}},
        {"502 without a body", FakeResponse::bytes({}, {}, 502), 502, u"Something went wrong (502)."_s, {}},
        {"error before detail",
         FakeResponse::json(R"({"detail":"d","error":"Bad kind"})", 400),
         400,
         u"Bad kind"_s,
         {}},
        {"non-text detail",
         FakeResponse::json(R"({"detail":[{"loc":["kind"]}]})", 422),
         422,
         uR"([{"loc":["kind"]}])"_s,
         {}},
        {"numeric error", FakeResponse::json(R"({"error":42})", 409), 409, u"42"_s, {}},
        {"401", FakeResponse::json(R"({"detail":"Not signed in."})", 401), 401, u"Not signed in."_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.route("GET", u"/d"_s, c.answer);
        // Zero marks the rows that answer an object; the rest must throw, and reaching the end of
        // the try block counts as a failure.
        if (c.status == 0) {
            EXPECT_EQ(await(api.get(u"/d"_s)), c.object);
            continue;
        }
        try {
            await(api.get(u"/d"_s));
            ADD_FAILURE() << "no exception";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.status(), c.status);
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(ApiTest, CallsThatNeedAJsonObjectRefuseAnythingElse)
{
    FakeSite elsewhere;
    // The landing page would answer with a perfectly good object. A redirect that was followed
    // would therefore be accepted, and the row that expects a refusal would fail.
    elsewhere.route("*", u"/landing"_s, FakeResponse::json(R"({"ok":true})"));
    const QByteArray away = (elsewhere.baseUrl() + u"/landing"_s).toUtf8();
    const struct
    {
        const char* name;
        FakeResponse answer;
        // Whether a call that insists on a JSON object accepts the answer. An empty object counts;
        // an empty body does not.
        bool object;
    } cases[] = {
        {"object", FakeResponse::json(R"({"ok":true})"), true},
        {"empty object", FakeResponse::json("{}"), true},
        {"redirect to another host", FakeResponse::redirect(away), false},
        {"HTML", FakeResponse::html("<html><body>Saved!</body></html>"), false},
        {"a list", FakeResponse::json(R"([{"ok":true}])"), false},
        {"malformed UTF-8", FakeResponse::json("{\"ok\":true,\"m\":\"\xc3\x28\"}"), false},
        {"empty 204", FakeResponse::bytes({}, {}, 204), false},
        {"a text", FakeResponse::json(R"("ok")"), false},
    };
    // Turns only BadAnswer into false. Any other exception leaves the lambda and fails the test,
    // so a refusal cannot be confused with a lost connection or an error status.
    const auto answered = [](QCoro::Task<Json> task) {
        try {
            await(std::move(task));
            return true;
        } catch (const BadAnswer&) {
            return false;
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.route("*", u"/f"_s, c.answer);
        // The two form posts insist on an object without being asked, while postJson(), get() and
        // upload() do so only when passed Expect::JsonObject.
        EXPECT_EQ(answered(api.postForm(u"/f"_s, {{u"a"_s, u"1"_s}})), c.object);
        EXPECT_EQ(answered(api.postPairs(u"/f"_s, {{u"a"_s, u"1"_s}})), c.object);
        EXPECT_EQ(answered(api.postJson(u"/f"_s, Json::object(), Api::Expect::JsonObject)), c.object);
        EXPECT_EQ(answered(api.get(u"/f"_s, {}, Api::Expect::JsonObject)), c.object);
        EXPECT_EQ(answered(api.upload(u"/f"_s, {}, {}, Api::Expect::JsonObject)), c.object);
        // Other calls read such an answer as an empty object, as before.
        EXPECT_TRUE(answered(api.get(u"/f"_s)));
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(ApiTest, DownloadsBytesAndSeesRedirects)
{
    // The length is given because the data holds a zero byte, at which a plain C string would end:
    // eight characters of header and four bytes after them make 12.
    const QByteArray pdf("%PDF-1.7\0\xff\r\n", 12);
    site.route("GET", u"/plain"_s, FakeResponse::bytes(pdf, {}));
    site.route("GET", u"/typed"_s, FakeResponse::bytes(pdf, "application/pdf; name=x"));
    site.route("GET", u"/moved"_s, FakeResponse::redirect("/login?next=/moved"));
    site.route("GET", u"/gone"_s, FakeResponse::json(R"({"detail":"No such record"})", 404));

    FetchedBytes plain = await(api.getBytes(u"/plain"_s));
    EXPECT_EQ(plain.bytes, pdf);
    // The route names no content type, so this is the value getBytes() falls back to; a type that
    // is sent comes through whole, parameters included.
    EXPECT_EQ(plain.contentType, u"application/octet-stream"_s);
    EXPECT_EQ(last().header("Accept"), "*/*");
    EXPECT_EQ(await(api.getBytes(u"/typed"_s)).contentType, u"application/pdf; name=x"_s);

    // For a download a redirect means the session is gone. It is reported as a 401 with a message
    // of its own instead of handing the login page to the caller as the file.
    try {
        await(api.getBytes(u"/moved"_s));
        ADD_FAILURE() << "a redirect was followed";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.status(), 401);
        EXPECT_EQ(e.message(), u"Sign in again."_s);
    }
    EXPECT_EQ(site.count("GET", u"/login"_s), 0);

    try {
        await(api.getBytes(u"/gone"_s));
        ADD_FAILURE() << "no exception";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.status(), 404);
        EXPECT_EQ(e.message(), u"No such record"_s);
    }
}

TEST_F(ApiTest, ConnectionFailuresAreTheirOwnError)
{
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The probe stops listening when this block ends,
        // which leaves a port number that nobody answers on.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    Api::Limits limits;
    // Far below the 100002 bytes of /huge. That body is valid JSON, so without the limit get()
    // would quietly read the list as an empty object.
    limits.maxAnswerBytes = 4096;
    api.setLimits(limits);
    site.route("GET", u"/drop"_s, FakeResponse::drop());
    site.route("GET", u"/cut"_s, FakeResponse::truncated(R"({"summary":{"a":1,"b":2,"c":3}})", 12));
    site.route("GET", u"/huge"_s, FakeResponse::json("[" + QByteArray(100000, ' ') + "]"));
    site.route("GET", u"/hang"_s, FakeResponse::hang());
    site.route("GET", u"/slow"_s, FakeResponse::json("{}").after(2000));

    EXPECT_EQ(connectionFailureOf(api.get(u"http://127.0.0.1:"_s + QString::number(closedPort) + u"/x"_s)),
              ConnectionError::Kind::Unreachable);
    // Which kind a dropped connection gives is left open; it just must not be taken for a timeout.
    EXPECT_NE(connectionFailureOf(api.get(u"/drop"_s)), ConnectionError::Kind::TimedOut);
    // A body that ends early has to be an error in both calls, or the caller would take a partial
    // file for a whole one, or an empty object for the answer.
    EXPECT_EQ(connectionFailureOf(api.get(u"/cut"_s)), ConnectionError::Kind::Broken);
    EXPECT_EQ(connectionFailureOf(api.getBytes(u"/cut"_s)), ConnectionError::Kind::Broken);
    EXPECT_EQ(connectionFailureOf(api.get(u"/huge"_s)), ConnectionError::Kind::TooLarge);

    // Shortened only now, so that the earlier calls run under the default time limit and cannot
    // fail for this reason.
    limits.requestTimeout = std::chrono::milliseconds(150);
    api.setLimits(limits);
    EXPECT_EQ(connectionFailureOf(api.get(u"/hang"_s)), ConnectionError::Kind::TimedOut);
    EXPECT_EQ(connectionFailureOf(api.get(u"/slow"_s)), ConnectionError::Kind::TimedOut);
    // Calls that failed or timed out must be taken off the count as well.
    EXPECT_EQ(api.pending(), 0);
}

TEST_F(ApiTest, UploadEscapesPartNamesAndCarriesUtf8FileNames)
{
    site.route("POST", u"/lms/health/record/add"_s, FakeResponse::json(R"({"ok":true})"));
    QTemporaryDir dir;
    const QString scanPath = dir.filePath(u"scan.png"_s);
    {
        QFile f(scanPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, 'x'));
    }
    const QByteArray report("report\r\n--boundary-ish\r\n", 24);
    // An UploadFile has a name and either a path or bytes in memory. The third has neither and is
    // left out, so two fields and two files make the four parts checked below.
    UploadFiles files;
    files.append({u"file"_s, UploadFile{u"rep\"ort\r\nX-Injected: 1.pdf"_s, std::nullopt, report}});
    files.append({u"scan"_s, UploadFile{u"स्कैन रिपोर्ट.png"_s, scanPath, std::nullopt}});
    files.append({u"none"_s, UploadFile{u"nothing"_s, std::nullopt, std::nullopt}});

    await(api.upload(u"/lms/health/record/add"_s, {{u"title"_s, u"Blood test"_s}, {u"note"_s, u"ä\r\nb"_s}}, files));

    const RecordedRequest& r = last();
    EXPECT_TRUE(r.header("Content-Type").startsWith("multipart/form-data"));
    ASSERT_EQ(r.parts.size(), 4);
    EXPECT_EQ(r.parts[0].name, "title");
    EXPECT_EQ(r.parts[0].data, "Blood test");
    EXPECT_EQ(r.parts[1].data, u"ä\r\nb"_s.toUtf8());
    EXPECT_EQ(r.parts[2].name, "file");
    // A raw quote would end the file name early and a raw line break would start a new header, so
    // they are sent as %22 and %0D%0A.
    EXPECT_EQ(r.parts[2].filename, "rep%22ort%0D%0AX-Injected: 1.pdf");
    EXPECT_EQ(r.parts[2].headers.size(), 2); // disposition and type, nothing injected
    EXPECT_EQ(r.parts[2].data, report);
    EXPECT_EQ(r.parts[3].name, "scan");
    EXPECT_EQ(QString::fromUtf8(r.parts[3].filename), u"स्कैन रिपोर्ट.png"_s);
    // Eight bytes of PNG signature and 3000 of filler, read from the path.
    EXPECT_EQ(r.parts[3].data.size(), 3008);
    EXPECT_EQ(r.parts[3].contentType, "application/octet-stream");

    // A file that cannot be read (gone, or a folder) stops the upload before anything is sent.
    for (const QString& path : {dir.filePath(u"absent.pdf"_s), dir.path()}) {
        UploadFiles unreadable;
        unreadable.append({u"file"_s, UploadFile{u"x.pdf"_s, path, std::nullopt}});
        // Comparing the count before and after shows that the file is read before a request goes
        // out, not while one is under way.
        const qsizetype before = site.requests().size();
        EXPECT_THROW(await(api.upload(u"/lms/health/record/add"_s, {}, unreadable)), UnreadableFile);
        EXPECT_EQ(site.requests().size(), before);
    }
}

// A file whose reported size is not its length crashed the multipart writer: a file under /proc says 0 and holds
// data, and one may grow while it is read. The bytes are read first and sent as they are, up to the limit.
TEST_F(ApiTest, UploadSendsWhatTheFileHoldsAndRefusesOneBeyondTheLimit)
{
    const QString proc = u"/proc/self/status"_s;
    // Needs a system with such a file; elsewhere the test is skipped, not failed.
    if (!QFileInfo(proc).isFile() || QFileInfo(proc).size() != 0)
        GTEST_SKIP() << "no file here that reports 0 bytes and holds data";
    site.route("POST", u"/lms/health/record/add"_s, FakeResponse::json(R"({"ok":true})"));
    UploadFiles files;
    files.append({u"file"_s, UploadFile{u"status.pdf"_s, proc, std::nullopt}});
    await(api.upload(u"/lms/health/record/add"_s, {}, files));
    ASSERT_EQ(last().parts.size(), 1);
    EXPECT_TRUE(last().parts[0].data.startsWith("Name:")) << last().parts[0].data.left(40).toStdString();

    // Past the limit, however it reports its size: refused before anything is sent.
    Api::Limits limits;
    // Set only after the first upload has gone through, since the status file holds more than 64
    // bytes and is refused from here on.
    limits.maxUploadBytes = 64;
    api.setLimits(limits);
    QTemporaryDir dir;
    const QString big = dir.filePath(u"big.pdf"_s);
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(65, 'x'));
    }
    // The limit applies to the bytes actually held, whether from disk or memory, so the file that
    // reports 0 must be refused like the one with 65.
    const struct
    {
        const char* what;
        UploadFile file;
    } cases[] = {
        {"a file that reports 0 and reads more", UploadFile{u"status.pdf"_s, proc, std::nullopt}},
        {"a file of 65 bytes", UploadFile{u"big.pdf"_s, big, std::nullopt}},
        {"65 bytes in memory", UploadFile{u"big.pdf"_s, std::nullopt, QByteArray(65, 'x')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UploadFiles one;
        one.append({u"file"_s, c.file});
        const qsizetype before = site.requests().size();
        try {
            await(api.upload(u"/lms/health/record/add"_s, {}, one));
            ADD_FAILURE() << "sent";
        } catch (const UnreadableFile& e) {
            EXPECT_TRUE(e.tooLarge());
        }
        EXPECT_EQ(site.requests().size(), before);
    }
    // At the limit it goes.
    UploadFiles exact;
    // Exactly 64 bytes: the limit itself is still allowed, and one byte more is not.
    exact.append({u"file"_s, UploadFile{u"exact.pdf"_s, std::nullopt, QByteArray(64, 'y')}});
    await(api.upload(u"/lms/health/record/add"_s, {}, exact));
    EXPECT_EQ(last().parts[0].data, QByteArray(64, 'y'));
}

namespace {

// The process's resident memory now and at its peak since the last reset, or nothing where the system does not
// tell.
std::optional<qint64> residentKiB(const char* field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Takes the first line that begins with the field and reads the number after it: "VmRSS:
    // 2048 kB" loses its prefix, is trimmed to "2048 kB" and gives 2048. The field has to include
    // its colon, or the colon would be left in front of the number.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return std::nullopt;
}

bool resetPeak()
{
    // On Linux, writing 5 to this file sets the peak, VmHWM, back to the current resident size.
    // The file closes as the function returns, so the reset is done before the caller measures.
    QFile refs(u"/proc/self/clear_refs"_s);
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

TEST_F(ApiTest, ADownloadHoldsItsBytesOnce)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks, so peak memory says nothing here";
#endif
    constexpr qint64 MiB = 1024 * 1024;
    Api::Limits limits;
    limits.maxDownloadBytes = 64 * MiB;
    api.setLimits(limits);
    site.route("GET", u"/big"_s, FakeResponse::stream(60 * MiB, "0123456789abcdef", "application/pdf"));
    FakeResponse endless = FakeResponse::stream(1024 * MiB, "0123456789abcdef", "application/pdf");
    // Without an announced length the client cannot refuse the body from its headers; it has to
    // count the bytes as they arrive.
    endless.announceLength = false;
    site.route("GET", u"/endless"_s, endless);
    if (!resetPeak() || !residentKiB("VmHWM:"))
        GTEST_SKIP() << "no peak memory to read";

    // What is in flight between the network thread and this one stays far below the body itself, however large.
    constexpr qint64 margin = 32 * MiB;
    // Read after the reset and before the download, so the later difference is what the download
    // added. The bound is 60 + 32 = 92 MiB, which two full copies at 120 MiB would exceed.
    const qint64 before = *residentKiB("VmRSS:");
    FetchedBytes got = await(api.getBytes(u"/big"_s));
    ASSERT_EQ(got.bytes.size(), 60 * MiB);
    EXPECT_TRUE(got.bytes.startsWith("0123456789abcdef"));
    EXPECT_LT((*residentKiB("VmHWM:") - before) * 1024, 60 * MiB + margin);
    // Lets go of the first body before the second reset, so that it does not count in the new
    // baseline.
    got = {};

    ASSERT_TRUE(resetPeak());
    const qint64 again = *residentKiB("VmRSS:");
    EXPECT_EQ(connectionFailureOf(api.getBytes(u"/endless"_s)), ConnectionError::Kind::TooLarge);
    // Up to the 64 MiB limit may have been gathered before the refusal, with the same margin on
    // top.
    EXPECT_LT((*residentKiB("VmHWM:") - again) * 1024, 64 * MiB + margin);
    EXPECT_LT(site.streamedBytes(), 512 * MiB) << "the endless body was not cut off";
}

TEST(ApiTokens, RefuseValuesThatWouldBreakTheCookieHeader)
{
    // Line breaks, semicolons, commas and empty text are refused for both uses. A cookie name is
    // held to more: a space, an equals sign or a letter beyond ASCII is allowed in a token but not
    // in a name.
    const struct
    {
        QString text;
        bool token;
        bool name;
    } cases[] = {
        {u"abc.DEF-123_=="_s, true, false},
        {u"vexo_session"_s, true, true},
        {u"a\r\nX-Evil: 1"_s, false, false},
        {u"a;b"_s, false, false},
        {u"a,b"_s, false, false},
        {QString(), false, false},
        {u"a b"_s, true, false},
        {u"a=b"_s, true, false},
        {u"sessión"_s, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Api::isValidToken(c.text), c.token) << c.text.toStdString();
        EXPECT_EQ(Api::isValidCookieName(c.text), c.name) << c.text.toStdString();
    }
    Api api(u"https://vexo.example"_s);
    ASSERT_TRUE(api.setToken(u"good"_s));
    // A refused value changes nothing: the earlier token stays in force, and the name keeps its
    // default. The trailing line break is not trimmed away to make the token fit.
    EXPECT_FALSE(api.setToken(u"bad\n"_s));
    EXPECT_EQ(api.token(), u"good"_s);
    EXPECT_FALSE(api.setCookieName(u"bad name"_s));
    EXPECT_EQ(api.cookieName(), u"vexo_session"_s);
}
