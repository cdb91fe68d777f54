// The help service's client: topics documents, the search over topics, saved and fresh topics, questions
// and tickets against a real HTTP server (the fake site's own help routes where it matters).

#include "link/VexoHelp.h"
#include "platform/Preferences.h"
#include "support/Await.h"
#include "support/FakeLink.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kData = QStringLiteral(HEALTH_SOURCE_DIR "/tools/fake-site/data");
const QString kTopics = u"/api/v1/help/app/health"_s;

// Reduces topics to their ids in list order, so one comparison checks both which topics came back
// and how they are ordered.
QStringList idsOf(const HelpTopics& topics)
{
    QStringList out;
    for (const Json& t : topics)
        out << json::str(t, "id");
    return out;
}

class HelpTest : public ::testing::Test
{
protected:
    // The order matters: help is built from the store and the site's address, and members are
    // destroyed in reverse, so help goes before either of them.
    FakeSite site;
    TempPrefs prefs;
    VexoHelp help{*prefs, site.baseUrl()};
};

} // namespace

TEST(HelpTopics, DocumentsOfEitherShape)
{
    // A list counts either bare or under "topics", and entries that are not objects are skipped:
    // the second row keeps a and c out of five entries. An object under "topics", or a list under
    // another key, gives no topics.
    struct Case
    {
        QString text;
        QStringList ids;
    } cases[] = {
        {uR"({"topics":[{"id":"a"},{"id":"b"}]})"_s, {u"a"_s, u"b"_s}},
        {uR"([{"id":"a"},"b",3,null,{"id":"c"}])"_s, {u"a"_s, u"c"_s}},
        {uR"({"topics":{"id":"a"}})"_s, {}},
        {uR"({"items":[{"id":"a"}]})"_s, {}},
        {uR"("topics")"_s, {}},
        {u"<html>help</html>"_s, {}},
        {QString(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(decodeHelpTopics(c.text)), c.ids) << c.text.toStdString();
}

TEST(HelpTopics, BuiltInDocumentHoldsSixTopics)
{
    const HelpTopics topics = builtInHelpTopics();
    EXPECT_EQ(idsOf(topics), (QStringList{u"health-app"_s, u"health"_s, u"ayurveda"_s, u"course-app-support"_s,
                                          u"apps-overview"_s, u"hub-app"_s}));
    const Json& own = topics.first();
    EXPECT_EQ(json::str(own, "icon"), u"🩺"_s);
    EXPECT_EQ(json::stringList(own, "steps").size(), 4);
    EXPECT_EQ(json::stringList(own, "tags").size(), 9);
    EXPECT_TRUE(json::stringList(own, "flow").isEmpty());
}

TEST(HelpTopics, SearchNeedsEveryWordAndPutsTheSelectedTopicFirst)
{
    const HelpTopics topics = decodeHelpTopics(uR"([
        {"id":"yoga","title":"Yoga classes","summary":"Poses","steps":["Breathe in, stretch up"]},
        {"id":"diet","title":"Diet","summary":"Meals","tags":["Food","yoga diet"]},
        {"id":"help","title":"Write to us","purpose":"When nothing else helps"}])"_s);
    // Words are compared without case, match inside longer words and may each be found in a
    // different field: "BREATH  yoga" hits a step and the title. Selecting moves a topic but does
    // not add it, so "yoga" with help selected leaves help out.
    struct Case
    {
        QString query;
        QString selected;
        QStringList ids;
    } cases[] = {
        {QString(), QString(), {u"yoga"_s, u"diet"_s, u"help"_s}},
        {u"   "_s, QString(), {u"yoga"_s, u"diet"_s, u"help"_s}},
        {u"YOGA"_s, QString(), {u"yoga"_s, u"diet"_s}},
        {u"BREATH  yoga"_s, QString(), {u"yoga"_s}},
        {u"food yoga"_s, QString(), {u"diet"_s}},
        {u"nothing"_s, QString(), {u"help"_s}},
        {u"zebra"_s, QString(), {}},
        {QString(), u"help"_s, {u"help"_s, u"yoga"_s, u"diet"_s}},
        {u"yoga"_s, u"diet"_s, {u"diet"_s, u"yoga"_s}},
        {u"yoga"_s, u"help"_s, {u"yoga"_s, u"diet"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(shownHelpTopics(topics, c.query, c.selected)), c.ids)
            << c.query.toStdString() << " / " << c.selected.toStdString();

    // The built-in topic of this application holds both words in its first step.
    EXPECT_TRUE(idsOf(shownHelpTopics(builtInHelpTopics(), u"BREATH  yoga"_s, {})).contains(u"health-app"_s));
}

TEST_F(HelpTest, FreshTopicsAreSavedAndShownOnTheNextVisit)
{
    FakeLink link(site, kData);
    EXPECT_EQ(await(help.vexoHelpSaved()).size(), 6) << "nothing saved yet: the built-in topics";
    const auto fresh = await(help.vexoHelpRefresh());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->size(), 8);
    // Looks at the stored text itself: the decoder takes both shapes, so reading back alone would
    // not show which one was saved.
    const auto saved = prefs->string(u"vexo.help.topics"_s);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->startsWith(u"[{"_s)) << "saved as a bare list";
    EXPECT_EQ(idsOf(await(help.vexoHelpSaved())), idsOf(*fresh));
    EXPECT_FALSE(site.requests().first().hasHeader("Cookie"));
}

TEST_F(HelpTest, AFailedRefreshAnswersNoneAndSavesNothing)
{
    // The 503 row carries a readable topic, so it is the status that turns it down. In the UTF-8
    // row C3 opens a two-byte character that 28 cannot finish, inside otherwise well-formed JSON.
    struct Case
    {
        const char* what;
        FakeResponse answer;
    } cases[] = {
        {"an empty list", FakeResponse::json(R"({"topics":[]})")},
        {"a server error", FakeResponse::json(R"({"topics":[{"id":"a"}]})", 503)},
        {"not JSON", FakeResponse::html("<h1>Maintenance</h1>")},
        {"not UTF-8", FakeResponse::json("[{\"id\":\"\xC3\x28\"}]")},
        {"no answer in time", FakeResponse::hang()},
        {"the connection dropped", FakeResponse::drop()},
    };
    // Shortened before the loop, or the row that never answers would hold the test up for the
    // client's own time limit.
    help.setTimeouts(200, 200);
    for (const auto& c : cases) {
        site.route("GET", kTopics, c.answer);
        EXPECT_FALSE(await(help.vexoHelpRefresh())) << c.what;
        EXPECT_FALSE(prefs->contains(u"vexo.help.topics"_s)) << c.what;
    }
    // Unlike a missing key this text parses, so the fallback has to depend on the decoded list
    // being empty.
    prefs->commit(PrefBatch().setString(u"vexo.help.topics"_s, u"{\"topics\":[]}"_s));
    EXPECT_EQ(await(help.vexoHelpSaved()).size(), 6) << "saved topics that read as none: the built-in ones";
}

TEST_F(HelpTest, AQuestionIsPostedAsJsonAndTheReplyCarriesItsStatus)
{
    site.route("POST", u"/api/v1/help/ask"_s, FakeResponse::json(R"({"answer":"Use **Breathe**.","sources":[]})"));
    const auto reply = await(help.ask(u"How do I \"breathe\"?"_s, u"ta"_s));
    ASSERT_TRUE(reply);
    EXPECT_EQ(json::str(*reply, "answer"), u"Use **Breathe**."_s);
    // The served body has no _status; the client adds it to the object it hands back.
    EXPECT_EQ(json::integer(*reply, "_status", 0), 200);
    const RecordedRequest& r = site.requests().last();
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_FALSE(r.hasHeader("Cookie"));
    const auto body = json::parse(r.body);
    ASSERT_TRUE(body.ok());
    // Compared as whole text, so an extra field or another key order fails too, and the quotes
    // inside the question must survive the trip.
    EXPECT_EQ(json::dump(*body), uR"({"app":"health","question":"How do I \"breathe\"?","lang":"ta"})"_s);

    // A JSON object is a reply even with 429 or 500, and the caller tells failure by _status; a
    // list, HTML or a body cut short gives no reply at all.
    struct Case
    {
        const char* what;
        FakeResponse answer;
        int status; // 0: no reply
    } cases[] = {
        {"rate limited", FakeResponse::json(R"({"error":"slow down"})", 429), 429},
        {"a failure with an object", FakeResponse::json(R"({"detail":"x"})", 500), 500},
        {"a list", FakeResponse::json(R"([1,2])"), 0},
        {"HTML", FakeResponse::html("<p>busy</p>"), 0},
        {"cut short", FakeResponse::truncated(R"({"answer":"long"})", 5), 0},
    };
    for (const auto& c : cases) {
        site.route("POST", u"/api/v1/help/ask"_s, c.answer);
        const auto got = await(help.ask(u"q"_s, u"en"_s));
        // An absent reply counts as 0 and one without _status as -1, so a forgotten status cannot
        // pass for no reply.
        EXPECT_EQ(got ? json::integer(*got, "_status", -1) : 0, c.status) << c.what;
    }
}

TEST_F(HelpTest, TicketsGetANumberUntilTheRateLimit)
{
    FakeLink link(site, kData);
    for (int i = 0; i < 5; ++i) {
        const auto reply = await(help.ticket(i == 0 ? QString() : u"Asha"_s, u"98450 12345"_s, u"The app is slow"_s));
        ASSERT_TRUE(reply);
        EXPECT_TRUE(json::isTrue(*reply, "ok"));
        EXPECT_EQ(json::str(*reply, "ticket_id"), u"VX-"_s + QString::number(1001 + i));
    }
    EXPECT_EQ(link.tickets().first().name, QString()) << "a ticket without a name is taken";
    const auto sixth = await(help.ticket(u"Asha"_s, u"a@b.in"_s, u"Again"_s));
    // The refusal still arrives as a reply, with status 429, while the site's count stays at 5.
    ASSERT_TRUE(sixth);
    EXPECT_EQ(json::integer(*sixth, "_status", 0), 429);
    EXPECT_EQ(link.tickets().size(), 5);
}

TEST(HelpLifetime, GoingAwayMidRequestEndsItsWaiters)
{
    FakeSite site;
    TempPrefs prefs;
    site.route("POST", u"/api/v1/help/ask"_s, FakeResponse::hang());
    auto help = std::make_unique<VexoHelp>(*prefs, site.baseUrl());
    bool done = false;
    // Starts filled, so an empty value at the end can only come from the waiter's assignment.
    std::optional<Json> reply = Json::object();
    // Takes pointers as arguments instead of capturing, because arguments are copied into the
    // coroutine frame while captures stay in the lambda object.
    auto ask = [](VexoHelp* h, std::optional<Json>* out, bool* finished) -> QCoro::Task<> {
        *out = co_await h->ask(u"q"_s, u"en"_s);
        *finished = true;
    };
    auto running = ask(help.get(), &reply, &done);
    // The request has to reach the site first, otherwise the reset would not catch ask in the
    // middle of waiting.
    ASSERT_TRUE(site.waitForRequests(1));
    help.reset();
    // Checked right after the reset with no event loop turn between, so destroying the client must
    // itself resume the waiter, with an empty reply.
    EXPECT_TRUE(done);
    EXPECT_FALSE(reply);
}
