// The companion-app registry against a real HTTP server: the built-in list, the cache applied before any
// answer, fetched lists that apply or are rejected, and the one shared fetch of a run.

#include "link/VexoRegistry.h"
#include "platform/Preferences.h"
#include "platform/VexoContent.h"
#include "support/Await.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"

#include <QDateTime>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs a VexoRegistry against a local FakeSite with its preferences in a TempPrefs, and after each
// step compares the list, its version counter and the cache entry. A test sets the route or the
// cache text first, then starts the registry's call and awaits it, because the answer depends on
// what is in place when the request arrives. The counter is the common measure of change: 0 stands
// for the built-in list, a cached list takes it to 1, and a fetched list that applies after that
// takes it to 2. A rejected list leaves the list, the counter and the cache as they were.
const QString kPath = u"/static/vexo-apps.json"_s;

// Keeps the order of the list, so comparing two results checks positions as well as membership;
// where health ends up matters in several tests.
QStringList idsOf(const QList<VexoApp>& apps)
{
    QStringList out;
    for (const VexoApp& app : apps)
        out << app.id;
    return out;
}

QString cached(Preferences& prefs)
{
    return prefs.string(QString::fromLatin1(VexoRegistry::cacheKey)).value_or(u"<none>"_s);
}

// GoogleTest builds a new fixture for each test, so no applied list, cache entry or remembered
// fetch result carries over to the next one.
class RegistryTest : public ::testing::Test
{
protected:
    FakeSite site;
    TempPrefs prefs;
    // Declared last because its constructor takes the preferences and the site's address; members
    // are built in this order and destroyed in reverse. The base address ends in a slash here and
    // has none in the tests that build their own registry. The addresses expected below hold a
    // single slash before "static", so joining must not double it.
    VexoRegistry registry{*prefs, nullptr, site.baseUrl() + u"/"_s};
};

} // namespace

TEST_F(RegistryTest, BuiltInListHoldsSixteenAppsWithThisOneFifth)
{
    const QList<VexoApp>& apps = registry.vexoApps();
    // An assertion that ends the test, since apps[4] below would read past the end of a shorter
    // list.
    ASSERT_EQ(apps.size(), 16);
    EXPECT_EQ(registry.vexoRegistryVersion(), 0);
    const VexoApp& own = apps[4];
    EXPECT_EQ(own.id, u"health"_s);
    EXPECT_EQ(own.name, u"Health"_s);
    // The heart U+2764 is followed by the invisible variation selector U+FE0F, which asks for the
    // emoji form. The escapes make it visible here: a table entry that lost the selector may look
    // alike but fails this comparison.
    EXPECT_EQ(own.emoji, QString::fromUtf16(u"\u2764\uFE0F"));
    EXPECT_EQ(own.scheme, u"vexohealth"_s);
    EXPECT_EQ(own.about, u"Your health records — vitals, medicines, symptoms, goals, activity — with nutrition, "
                         u"foods and Ayurveda."_s);
    EXPECT_TRUE(own.aboutT.isEmpty());
    EXPECT_FALSE(own.windows || own.android);
    // Sets drop duplicates, so a size of 16 further down proves that no two apps share an id, a
    // package or a scheme.
    QSet<QString> ids, packages, schemes;
    for (const VexoApp& app : apps) {
        ids.insert(app.id);
        packages.insert(app.package);
        schemes.insert(app.scheme);
        EXPECT_FALSE(app.name.isEmpty() || app.emoji.isEmpty() || app.about.isEmpty()) << app.id.toStdString();
        EXPECT_EQ(app.webUrl(registry.siteBase()).toString(), site.baseUrl() + u"/static/"_s + app.web + u"/"_s);
    }
    EXPECT_EQ(ids.size(), 16);
    EXPECT_EQ(packages.size(), 16);
    EXPECT_EQ(schemes.size(), 16);
    EXPECT_EQ(registry.vexoAppById(u"health"_s), own);
    EXPECT_FALSE(registry.vexoAppById(u"nope"_s));
}

TEST_F(RegistryTest, FetchedDocumentAppliesOnlyWhenItReadsCleanly)
{
    // An entry without a usable id or name is only skipped, while a value of the wrong shape
    // rejects the whole document. At least two entries must remain, counted before this app is
    // added: a lone "a" is rejected although "a" plus "health" would make two. In the skipping row
    // "a" and the number 7, read as "7", remain, so the list applies and health, which it does not
    // name, goes to the end.
    struct Case
    {
        const char* what;
        int status;
        QByteArray body;
        QStringList ids; // empty: rejected, the built-in list stays
    } cases[] = {
        {"two apps, none of them this one",
         200,
         R"({"apps":[{"id":"a","name":"A"},{"id":"b","name":"B"}]})",
         {u"a"_s, u"b"_s, u"health"_s}},
        {"this one listed: kept where it stands",
         200,
         R"({"v":2,"apps":[{"id":"health","name":"Health"},{"id":"b","name":"B","extra":1}]})",
         {u"health"_s, u"b"_s}},
        {"entries without an id or a name are skipped",
         200,
         R"({"apps":[{"id":"a","name":"A"},{"name":"No id"},{"id":"x"},{"id":null,"name":"N"},
                     {"id":"  ","name":"Blank"},{"id":7,"name":"Seven"}]})",
         {u"a"_s, u"7"_s, u"health"_s}},
        {"one app", 200, R"({"apps":[{"id":"a","name":"A"}]})", {}},
        {"one app left after skipping", 200, R"({"apps":[{"id":"a","name":"A"},{"name":"B"}]})", {}},
        {"no apps", 200, R"({"apps":[]})", {}},
        {"apps not a list", 200, R"({"apps":{"a":{"id":"a","name":"A"}}})", {}},
        {"a list at the top", 200, R"([{"id":"a","name":"A"},{"id":"b","name":"B"}])", {}},
        {"an entry that is no object", 200, R"({"apps":[{"id":"a","name":"A"},"b"]})", {}},
        {"about_t a list", 200, R"({"apps":[{"id":"a","name":"A","about_t":["x"]},{"id":"b","name":"B"}]})", {}},
        {"windows block a text", 200, R"({"apps":[{"id":"a","name":"A","windows":"new"},{"id":"b","name":"B"}]})", {}},
        {"cut short", 200, R"({"apps":[{"id":"a","name":"A"},{"id":"b","na)", {}},
        {"not UTF-8", 200, "{\"apps\":[{\"id\":\"a\",\"name\":\"\xC3\x28\"},{\"id\":\"b\",\"name\":\"B\"}]}", {}},
        {"a server error", 500, R"({"apps":[{"id":"a","name":"A"},{"id":"b","name":"B"}]})", {}},
        {"not modified", 304, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own server, store and registry, so a list, a cache entry or a
        // remembered fetch from one row cannot make the next one pass.
        FakeSite server;
        TempPrefs store;
        VexoRegistry reg(*store, nullptr, server.baseUrl());
        server.route("GET", kPath, FakeResponse::json(c.body, c.status));
        // The spy has to be connected before the fetch, as it records only signals sent after
        // that. A rejected document must send none.
        QSignalSpy version(&reg, &VexoRegistry::vexoRegistryVersionChanged);

        const bool applied = await(reg.refreshVexoRegistry(true));

        EXPECT_EQ(applied, !c.ids.isEmpty());
        EXPECT_EQ(version.size(), c.ids.isEmpty() ? 0 : 1);
        EXPECT_EQ(reg.vexoRegistryVersion(), c.ids.isEmpty() ? 0 : 1);
        EXPECT_EQ(idsOf(reg.vexoApps()), c.ids.isEmpty() ? idsOf(builtInVexoApps()) : c.ids);
        // The cache holds the body exactly as it arrived. The unknown "extra" member and the
        // skipped entries are still in it, and the health entry added to the list is not.
        EXPECT_EQ(cached(*store), c.ids.isEmpty() ? u"<none>"_s : QString::fromUtf8(c.body));
    }
}

TEST_F(RegistryTest, EntriesAreReadAsTheirTextForms)
{
    site.route("GET", kPath, FakeResponse::json(R"({"apps":[
        {"id":"a","name":"A","scheme":42,"package":"in.a","about_t":{"hi":5,"ta":"தமிழ்"},
         "windows":{"build":429563,"zip":"https://x/a.zip","size":10}},
        {"id":"b","name":"B","web":"apps/b","emoji":"🅱️","about":"Bee"}]})"));
    // Ends the test on failure, because the optionals below are dereferenced and would be empty if
    // the list had not applied.
    ASSERT_TRUE(await(registry.refreshVexoRegistry(true)));
    const VexoApp a = *registry.vexoAppById(u"a"_s);
    EXPECT_EQ(a.web, u"a"_s) << "no web folder: the id";
    EXPECT_TRUE(a.webUrl(registry.siteBase()).toString().endsWith(u"/static/a/"_s));
    EXPECT_EQ(a.scheme, u"42"_s);
    EXPECT_EQ(a.emoji, QString());
    EXPECT_EQ(a.about, QString());
    EXPECT_EQ(a.aboutT.value(u"hi"_s), u"5"_s);
    EXPECT_EQ(a.aboutT.value(u"ta"_s), u"தமிழ்"_s);
    ASSERT_TRUE(a.windows);
    // The windows block is kept as JSON, and a number inside it is still read as a number, unlike
    // the 42 given as scheme, which became the text "42".
    EXPECT_EQ(json::integer(*a.windows, "build", 0), 429563);
    const VexoApp b = *registry.vexoAppById(u"b"_s);
    // A web folder may have more than one segment: "apps/b" passes straight into the address.
    EXPECT_EQ(b.webUrl(registry.siteBase()).toString(), site.baseUrl() + u"/static/apps/b/"_s);
    EXPECT_EQ(b.package, QString()) << "an absent package is empty";
}

TEST_F(RegistryTest, WebFoldersThatLeaveTheStaticFolderGiveNoAddress)
{
    // The refused values cover climbing out with "..", full and scheme-relative addresses, a
    // backslash, a query, a fragment, and empty or "." segments. "%2e%2e" is ".." in
    // percent-encoded form, so a check for literal dots alone would let it through. Refusal shows
    // as an empty QUrl, which callers can test for.
    for (const char* web : {"../evil", "a/../../b", "https://evil.example", "//evil.example/x", "a\\b", "a?x=1",
                            "a#top", "", ".", "a//b", "%2e%2e", "javascript:alert(1)"}) {
        VexoApp app = builtInVexoApps().first();
        app.web = QString::fromUtf8(web);
        EXPECT_TRUE(app.webUrl(registry.siteBase()).isEmpty()) << web;
    }
    // The counterpart to the refusals: digits, a dot, an underscore and a hyphen inside a folder
    // name are accepted, so the rule must not grow into a ban on every dot.
    VexoApp plain = builtInVexoApps().first();
    plain.web = u"hub_2.0-beta"_s;
    EXPECT_FALSE(plain.webUrl(registry.siteBase()).isEmpty());
}

TEST_F(RegistryTest, CacheAppliesBeforeAnyAnswerAndStartsTheFetchAndTheContentRefresh)
{
    // Two entries are the fewest that apply. Health is not among them, so the list read from the
    // cache has three apps, with health last.
    prefs->commit(PrefBatch().setString(u"vexo.registry"_s,
                                        u"{\"apps\":[{\"id\":\"a\",\"name\":\"A\"},{\"id\":\"b\",\"name\":\"B\"}]}"_s));
    QTemporaryDir folder;
    ContentFiles content(*prefs, folder.path(), site.baseUrl() + u"/static/app-content/health"_s);
    VexoRegistry reg(*prefs, &content, site.baseUrl());
    // The registry's answer is held back, so a list that shows before releaseHeld() can only have
    // come from the cache.
    site.route("GET", kPath, FakeResponse::hang());
    site.route("GET", u"/static/app-content/health/manifest.json"_s, FakeResponse::json(R"({"files":{}})"));

    await(reg.ensureVexoRegistry(), 2000);
    EXPECT_EQ(idsOf(reg.vexoApps()), (QStringList{u"a"_s, u"b"_s, u"health"_s}));
    EXPECT_EQ(reg.vexoRegistryVersion(), 1);
    await(reg.ensureVexoRegistry(), 2000); // applied once per process
    EXPECT_EQ(reg.vexoRegistryVersion(), 1);

    // The two requests are one for the registry and one for the content manifest. The counts that
    // follow show that the second ensureVexoRegistry() call sent neither of them again.
    ASSERT_TRUE(site.waitForRequests(2));
    EXPECT_EQ(site.count("GET", kPath), 1);
    EXPECT_EQ(site.count("GET", u"/static/app-content/health/manifest.json"_s), 1);

    // The fetch started by the cache load answers later; its list replaces the cached one.
    site.releaseHeld(FakeResponse::json(R"({"apps":[{"id":"c","name":"C"},{"id":"health","name":"H"}]})"));
    // Without force this call takes the result of the fetch that the cache load started, whether
    // or not its answer has already been read. Health keeps its place because the document lists
    // it itself.
    EXPECT_TRUE(await(reg.refreshVexoRegistry()));
    EXPECT_EQ(idsOf(reg.vexoApps()), (QStringList{u"c"_s, u"health"_s}));
    EXPECT_EQ(reg.vexoRegistryVersion(), 2);
    EXPECT_EQ(site.count("GET", kPath), 1) << "the run's one fetch was shared";
}

TEST_F(RegistryTest, CacheThatNoLongerAppliesIsKeptAndTheBuiltInListStays)
{
    // Both sources fail here in their own way: the cached text breaks off inside an object, and
    // the fetched document holds one app where two are needed. Only the built-in list is left to
    // show, and the cache text must survive unchanged.
    prefs->commit(PrefBatch().setString(u"vexo.registry"_s, u"{\"apps\":[{\"id\":\"a\""_s));
    site.route("GET", kPath, FakeResponse::json(R"({"apps":[{"id":"a","name":"A"}]})"));
    await(registry.ensureVexoRegistry());
    EXPECT_FALSE(await(registry.refreshVexoRegistry()));
    EXPECT_EQ(idsOf(registry.vexoApps()), idsOf(builtInVexoApps()));
    EXPECT_EQ(cached(*prefs), u"{\"apps\":[{\"id\":\"a\""_s) << "a rejected fetch never overwrites the cache";
}

TEST_F(RegistryTest, TheRequestIsPlainWithAMinuteStamp)
{
    site.route("GET", kPath, FakeResponse::json(R"({"apps":[]})"));
    // The stamp counts whole minutes since the epoch, which is milliseconds divided by 60000. It
    // is taken on both sides of the request because the minute may turn in between: with 29000000
    // before and 29000001 after, either value is right.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() / 60000;
    await(registry.refreshVexoRegistry(true));
    const qint64 after = QDateTime::currentMSecsSinceEpoch() / 60000;
    ASSERT_EQ(site.requests().size(), 1);
    const RecordedRequest& r = site.requests().first();
    // The stamp "t" is the only query parameter allowed on this request.
    EXPECT_EQ(r.query.size(), 1);
    const qint64 stamp = r.queryValue(u"t"_s).toLongLong();
    EXPECT_TRUE(stamp >= before && stamp <= after) << stamp;
    EXPECT_FALSE(r.hasHeader("Cookie"));
    EXPECT_FALSE(r.hasHeader("X-Vexo-App"));
    EXPECT_NE(r.header("Accept"), "application/json");
}

TEST_F(RegistryTest, OneFetchPerRunUnlessForced)
{
    // The delayed answer keeps the first request open while the second call is made. Its single
    // app gets it rejected, so the result that both callers share is false.
    site.route("GET", kPath, FakeResponse::json(R"({"apps":[{"id":"a","name":"A"}]})").after(100));
    // Both calls are made before either is awaited; awaiting the first one straight away would
    // test the remembered result instead of a shared request.
    auto first = registry.refreshVexoRegistry();
    auto second = registry.refreshVexoRegistry();
    EXPECT_FALSE(await(std::move(first)));
    EXPECT_FALSE(await(std::move(second)));
    EXPECT_EQ(site.count("GET", kPath), 1) << "concurrent callers share the fetch";
    EXPECT_FALSE(await(registry.refreshVexoRegistry()));
    EXPECT_EQ(site.count("GET", kPath), 1) << "a failed fetch stands for the run";

    // The new answer alone would change nothing for an unforced call, which still gives the
    // remembered failure. The forced call sends the second request, and its success is what later
    // unforced calls return.
    site.route("GET", kPath, FakeResponse::json(R"({"apps":[{"id":"a","name":"A"},{"id":"b","name":"B"}]})"));
    EXPECT_TRUE(await(registry.refreshVexoRegistry(true)));
    EXPECT_EQ(site.count("GET", kPath), 2);
    EXPECT_TRUE(await(registry.refreshVexoRegistry())) << "every completed fetch overwrites the remembered result";
    EXPECT_EQ(site.count("GET", kPath), 2);
}

TEST_F(RegistryTest, NoAnswerInTimeIsAFailedFetch)
{
    // The limit has to be set before the fetch starts. The route never answers by itself, so the
    // failure below can only come from that limit.
    registry.setFetchTimeout(150);
    site.route("GET", kPath, FakeResponse::hang());
    EXPECT_FALSE(await(registry.refreshVexoRegistry(true)));
    EXPECT_EQ(registry.vexoRegistryVersion(), 0);
}

TEST_F(RegistryTest, AnEmptyListNeverReplacesTheCurrentOne)
{
    registry.setVexoApps({});
    EXPECT_EQ(registry.vexoApps().size(), 16);
    // A list of two replaces the sixteen, which shows that the call above was ignored for its
    // empty list and not because the setter has no effect.
    registry.setVexoApps({builtInVexoApps()[0], builtInVexoApps()[4]});
    EXPECT_EQ(idsOf(registry.vexoApps()), (QStringList{u"hub"_s, u"health"_s}));
}

TEST(RegistryLifetime, GoingAwayMidFetchEndsEveryWaiter)
{
    // No fixture here, because the registry has to be destroyed in the middle of the test while
    // the site and the preferences live on.
    FakeSite site;
    TempPrefs prefs;
    site.route("GET", kPath, FakeResponse::hang());
    auto registry = std::make_unique<VexoRegistry>(*prefs, nullptr, site.baseUrl());
    // Each optional tells three states apart: empty while its waiter is still suspended, then true
    // or false once the waiter has gone on.
    std::optional<bool> shared, forced;
    // The pointers are passed as parameters because a coroutine copies its parameters into its own
    // frame, while captures would stay in the lambda object.
    auto wait = [](VexoRegistry* reg, bool force, std::optional<bool>* out) -> QCoro::Task<> {
        *out = co_await reg->refreshVexoRegistry(force);
    };
    auto first = wait(registry.get(), false, &shared);
    auto second = wait(registry.get(), true, &forced);
    // Two requests show that the forced call does not join the unforced one. Both waiters are then
    // suspended on an open request when the registry goes away.
    ASSERT_TRUE(site.waitForRequests(2));
    // No event loop runs between this line and the checks, so both waiters must be resumed before
    // the destructor returns. An optional that is still empty does not equal false and would fail
    // the check.
    registry.reset();
    EXPECT_EQ(shared, false) << "a waiter is told, not left suspended";
    EXPECT_EQ(forced, false);
}
