/*
 * Checks how calls on the health service become HTTP requests and how the answers become results,
 * using a fake site that records what it receives. The fixture tests register routes first, then
 * await calls on the service and compare the returned value or the exception, and in places the
 * last recorded request. The reading of an action's answer is also tested on its own, without a
 * site.
 */
#include "api/HealthService.h"

#include "support/Await.h"
#include "support/FakeSite.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class HealthServiceTest : public ::testing::Test
{
protected:
    // At least one request must have reached the site before this is called, since back() needs a
    // non-empty list. It gives the newest request, so check one call before awaiting the next.
    const RecordedRequest& last() const { return site.requests().back(); }

    // The order of these members matters: the client takes the site's address when it is built,
    // and the service takes the client.
    FakeSite site;
    Api api{site.baseUrl()};
    HealthService svc{api};
};

} // namespace

TEST(HealthServiceResult, OnlyLiteralFalseIsAFailure)
{
    // A number 0, the text "false" and a missing ok all count as success. In a failure the error
    // text wins over message, and an error of null leaves the message empty. Messages that are not
    // text come out as their JSON form, so 12.5 gives "12.5" and ["a"] keeps its brackets and
    // quotes.
    const struct
    {
        const char* answer;
        bool ok;
        QString message;
    } cases[] = {
        {R"({"ok":false,"error":"Kind is required","message":"ignored"})", false, u"Kind is required"_s},
        {R"({"ok":true})", true, QString()},
        {R"({"ok":0,"message":"Logged"})", true, u"Logged"_s},
        {R"({"ok":"false"})", true, QString()},
        {R"({})", true, QString()},
        {R"({"ok":false})", false, QString()},
        {R"({"ok":false,"error":null})", false, QString()},
        {R"({"message":12.5})", true, u"12.5"_s},
        {R"({"message":["a"]})", true, uR"(["a"])"_s},
    };
    for (const auto& c : cases) {
        const ActResult r = HealthService::result(Json::parse(c.answer));
        EXPECT_EQ(r.ok, c.ok) << c.answer;
        EXPECT_EQ(r.message, c.message) << c.answer;
    }
}

TEST_F(HealthServiceTest, NamesTheEndpoints)
{
    site.route("GET", u"/api/v1/health/vitals"_s, FakeResponse::json(R"({"items":[]})"));
    site.route("GET", u"/api/v1/health/summary"_s, FakeResponse::json(R"({"subject":"mother"})"));
    site.route("GET", u"/lms/health/record/42/view"_s, FakeResponse::bytes("PDF", "application/pdf"));
    site.route("POST", u"/lms/health/vital/add"_s, FakeResponse::json(R"({"ok":false,"error":"Value?"})"));
    site.route("POST", u"/lms/health/menu/save"_s, FakeResponse::json(R"({"message":"Menu saved"})"));

    EXPECT_EQ(await(svc.page(u"vitals"_s, {{u"subject"_s, u"self"_s}, {u"range"_s, u"30"_s}})),
              Json::parse(R"({"items":[]})"));
    // The whole path is compared, so the query pairs must also keep the order in which they were
    // passed.
    EXPECT_EQ(last().rawPath, "/api/v1/health/vitals?subject=self&range=30");

    EXPECT_EQ(json::str(await(svc.summary(u"mother"_s)), "subject"), u"mother"_s);
    EXPECT_EQ(last().rawPath, "/api/v1/health/summary?subject=mother");

    // The number becomes part of the path, and the body comes back as plain bytes with the
    // response's content type.
    const FetchedBytes doc = await(svc.document(42));
    EXPECT_EQ(doc.bytes, "PDF");
    EXPECT_EQ(doc.contentType, u"application/pdf"_s);

    // A refusal inside a normal answer is returned as a result; an HTTP error status is thrown
    // instead, as a later test shows.
    const ActResult failed = await(svc.act(u"/lms/health/vital/add"_s, {{u"subject"_s, u"self"_s}}));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, u"Value?"_s);

    // The key d is given twice and both values must arrive, in order. Collecting the pairs in a
    // map with unique keys would lose one.
    const ActResult saved = await(svc.actPairs(u"/lms/health/menu/save"_s, {{u"d"_s, u"1"_s}, {u"d"_s, u"2"_s}}));
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(saved.message, u"Menu saved"_s);
    EXPECT_EQ(last().body, "d=1&d=2");
}

TEST_F(HealthServiceTest, UploadsSendTheirParts)
{
    site.route("POST", u"/api/v1/health/labs/extract"_s, FakeResponse::json(R"({"values":[]})"));
    site.route("POST", u"/lms/health/record/add"_s, FakeResponse::json(R"({"ok":true,"message":"Added"})"));

    // With no file and no text, the pasted part is still sent, with empty data.
    await(svc.readLabValues(std::nullopt, QString()));
    ASSERT_EQ(last().parts.size(), 1);
    EXPECT_EQ(last().parts[0].name, "pasted");
    EXPECT_TRUE(last().parts[0].data.isEmpty());

    await(svc.readLabValues(UploadFile{u"lab.pdf"_s, std::nullopt, QByteArray("%PDF")}, u"Hb 13.2"_s));
    // This stops the test if the count is wrong, because the next lines index into the parts.
    ASSERT_EQ(last().parts.size(), 2);
    EXPECT_EQ(last().parts[0].data, "Hb 13.2");
    EXPECT_EQ(last().parts[1].name, "file");
    EXPECT_EQ(last().parts[1].filename, "lab.pdf");

    const ActResult added = await(svc.addDocument({{u"subject"_s, u"self"_s}, {u"title"_s, u"X-ray"_s}},
                                                  UploadFile{u"x.png"_s, std::nullopt, QByteArray("PNG")}));
    EXPECT_EQ(added.message, u"Added"_s);
    // Two fields and one file make three parts, with the file last at index 2.
    ASSERT_EQ(last().parts.size(), 3);
    EXPECT_EQ(last().parts[0].name, "subject");
    EXPECT_EQ(last().parts[2].name, "file");
    EXPECT_EQ(last().parts[2].data, "PNG");
}

TEST_F(HealthServiceTest, FailuresReachTheCaller)
{
    site.route("POST", u"/lms/health/vital/add"_s, FakeResponse::json(R"({"detail":"Not signed in."})", 401));
    try {
        await(svc.act(u"/lms/health/vital/add"_s, {}));
        // Reached only when the call returns normally; without this line the test would pass
        // although nothing was thrown.
        ADD_FAILURE() << "no exception";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.status(), 401);
        EXPECT_EQ(e.message(), u"Not signed in."_s);
    }
}

// A page or the summary answered by a list, a number or a text is no answer to draw from: it fails as a server
// error would, with the unreadable-answer text, where it used to read as an empty object.
TEST_F(HealthServiceTest, APageThatIsNoJsonObjectCannotBeRead)
{
    // The first three bodies are valid JSON but no objects, while the last does not parse at all.
    // Both kinds must end in the same exception.
    for (const QByteArray& body :
         {QByteArray("[1,2]"), QByteArray("42"), QByteArray("\"text\""), QByteArray("<html>")}) {
        SCOPED_TRACE(body.toStdString());
        site.route("GET", u"/api/v1/health/family"_s, FakeResponse::json(body));
        site.route("GET", u"/api/v1/health/summary"_s, FakeResponse::json(body));
        // The unary plus turns each lambda into a plain function pointer. The two lambdas have
        // different types, and the list needs one common type.
        for (auto* read : {+[](HealthService& s) { return s.page(u"family"_s); },
                           +[](HealthService& s) { return s.summary(u"self"_s); }}) {
            try {
                await(read(svc));
                ADD_FAILURE() << "read as an object";
            } catch (const ApiException& e) {
                // Status 0 tells an unreadable body apart from an HTTP error such as 401.
                EXPECT_EQ(e.status(), 0);
                EXPECT_EQ(e.message(), u"The server's answer could not be read."_s);
            }
        }
    }
    // The same service must still read a proper object after the failed reads.
    site.route("GET", u"/api/v1/health/family"_s, FakeResponse::json(R"({"members":[]})"));
    EXPECT_EQ(json::dump(await(svc.page(u"family"_s))), uR"({"members":[]})"_s);
}
