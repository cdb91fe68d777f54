/*
 * Checks how content files newer than the installed ones are chosen, downloaded and read. A
 * refresh fetches a manifest, picks entries by version and minimum build, stores the files that
 * arrive whole in a folder and records their versions in the preferences; a later read uses a
 * download only if its recorded version is above the baseline, and otherwise the asset. The folder
 * and that one preference are the state shared by both halves, so the tests set up either by hand
 * to reach a case. Network tests run against a fake site, where entries must be added before the
 * manifest is published.
 */
#include "platform/VexoContent.h"

#include "platform/Preferences.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>

// Readable texts in failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The JSON texts below write the baseline out as 429562, so 429563 there and B + 1 in code are the
// same version. The two have to change together.
constexpr qint64 B = contentBaseline;

// Only for texts known to be valid JSON: the value is taken without asking whether parsing
// succeeded.
Json parsed(const char* text)
{
    return json::parse(QByteArray(text)).value();
}

// Creates the parent folders first, so a test can place a file in a content folder that does not
// exist yet. The QFile closes on return, which puts the bytes on disk before the code under test
// looks.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// A file that is missing or cannot be opened reads as empty bytes, the same as an empty file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden and system entries are included so that leftovers show up too, among them links whose
// target is gone. Sorting by name lets the tests compare whole lists.
QStringList entriesOf(const QString& folder)
{
    QDir dir(folder);
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A preferences file, a content folder that does not exist yet and an installed asset, all in one temp folder.
class ContentFixture : public ::testing::Test
{
protected:
    QString folder() const { return m_prefs.dir() + QStringLiteral("/vexo_content"); }
    QString asset() const { return m_prefs.dir() + QStringLiteral("/asset.json"); }
    // Only the asset is written. The content folder is left out on purpose, so a test can tell
    // whether the code created it.
    void SetUp() override { writeFile(asset(), QByteArrayLiteral(R"({"from":"asset"})")); }

    // Stores the text as given, without parsing it, which lets a test record broken JSON as well.
    void record(const char* versionsText)
    {
        ASSERT_TRUE(m_prefs->commit(
            PrefBatch().setString(QStringLiteral("vexo.content.versions"), QString::fromUtf8(versionsText))));
    }

    // Runs the event loop until the task is done, so a test can use the asynchronous lookup like a
    // plain call. The asset's path is passed each time as the fallback.
    QString read(ContentFiles& content, const QString& name)
    {
        return QCoro::waitFor(vexoContent(content, name, asset()));
    }

    TempPrefs m_prefs;
};

} // namespace

TEST(ContentToFetch, FollowsVersionsAndMinimumBuild)
{
    // With nothing recorded, the baseline is the version an entry has to beat.
    const QHash<QString, qint64> none;
    struct Case
    {
        const char* what;
        const char* manifest;
        QHash<QString, qint64> recorded;
        // One malformed value empties the whole answer: "b" with a text version also drops the
        // valid "a". Values are judged only when reached, so a text min_build does no harm on an
        // entry with v 5, which is already too old. Entries that are no objects are merely
        // skipped.
        QStringList expected;
    } cases[] = {
        {"baseline itself is not newer", R"({"files":{"a":{"v":429562}}})", none, {}},
        {"one above the baseline", R"({"files":{"a":{"v":429563}}})", none, {QStringLiteral("a")}},
        {"whole float version", R"({"files":{"a":{"v":429563.0}}})", none, {QStringLiteral("a")}},
        {"absent v counts as 0", R"({"files":{"a":{"path":"a"}}})", none, {}},
        {"min_build above this build", R"({"files":{"a":{"v":429600,"min_build":429563}}})", none, {}},
        {"min_build equal to this build",
         R"({"files":{"a":{"v":429600,"min_build":429562}}})",
         none,
         {QStringLiteral("a")}},
        {"recorded equals v", R"({"files":{"a":{"v":429600}}})", {{QStringLiteral("a"), 429600}}, {}},
        {"recorded below v", R"({"files":{"a":{"v":429600}}})", {{QStringLiteral("a"), 429599}}, {QStringLiteral("a")}},
        {"manifest order kept, non-objects skipped",
         R"({"files":{"z":{"v":429600},"skip":[1],"a":{"v":429601},"m":7}})",
         none,
         {QStringLiteral("z"), QStringLiteral("a")}},
        {"files is a list", R"({"files":[{"v":429600}]})", none, {}},
        {"files absent", R"({"other":{"a":{"v":429600}}})", none, {}},
        {"v as text spoils everything", R"({"files":{"a":{"v":429600},"b":{"v":"429600"}}})", none, {}},
        {"v null spoils everything", R"({"files":{"a":{"v":429600},"b":{"v":null}}})", none, {}},
        {"fractional v spoils everything", R"({"files":{"a":{"v":429600},"b":{"v":429600.5}}})", none, {}},
        {"min_build text reached", R"({"files":{"a":{"v":429600},"b":{"v":429600,"min_build":"1"}}})", none, {}},
        {"min_build text not reached",
         R"({"files":{"a":{"v":429600},"b":{"v":5,"min_build":"1"}}})",
         none,
         {QStringLiteral("a")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vexoContentToFetch(parsed(c.manifest), c.recorded), c.expected) << c.what;
    // A manifest that is itself a list gives nothing to fetch.
    EXPECT_TRUE(vexoContentToFetch(Json::array(), none).isEmpty());
}

TEST(ContentNames, OnlyPlainNamesAreSafe)
{
    // Several of these come close to a forbidden name: "com10.json" has one digit too many for a
    // device, "lpt.json" has none, "nullish.json" only begins like one, and the two dots in "x..y"
    // stand inside the name.
    for (const char* name : {"yoga.json", "ayurveda_hi.json", "a-b.c_d", "i18n.json", "x..y", "console.json",
                             "com10.json", "lpt.json", "nullish.json", "auxiliary"})
        EXPECT_TRUE(ContentFiles::isSafeName(QString::fromUtf8(name))) << name;
    // The part before the first dot decides about device names, so "aux.tar.gz" is refused along
    // with "aux" itself. Separators, colons, spaces, control characters, letters outside ASCII and
    // a dot at either end are refused too.
    for (const char* name :
         {"", ".", "..", "../x", "a/b", "a\\b", "x:y", ".hidden", "/abs", "a b", "ä.json", "nul\x01", "C:x",
          // Windows' device names, with or without an extension, in any case; names Windows would cut short.
          "nul.json", "NUL", "con", "Prn.txt", "aux.tar.gz", "COM1", "com0.json", "LPT9", "lpt5.json", "a.", "a..",
          "yoga.json.", "a "})
        EXPECT_FALSE(ContentFiles::isSafeName(QString::fromUtf8(name))) << name;
}

TEST_F(ContentFixture, RecordedVersionsReadDefensively)
{
    ContentFiles content(*m_prefs, folder(), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_TRUE(content.versions().isEmpty());
    // Fractions are cut off, so 429563.9 counts as 429563. One unusable value discards the whole
    // map: "x" beside a good version, or 1e300, which no qint64 can hold.
    struct Case
    {
        const char* stored;
        QHash<QString, qint64> expected;
    } cases[] = {
        {R"({"a.json":429563,"b.json":7})", {{QStringLiteral("a.json"), 429563}, {QStringLiteral("b.json"), 7}}},
        {R"({"a.json":429563.9})", {{QStringLiteral("a.json"), 429563}}},
        {R"({"a.json":429563,"b.json":"x"})", {}},
        {R"({"a.json":1e300})", {}},
        {R"([1,2])", {}},
        {R"({"a.json":)", {}},
        {"", {}},
    };
    // The same object answers differently after each record, so versions() has to look at the
    // preferences on each call and not keep an earlier answer.
    for (const auto& c : cases) {
        record(c.stored);
        EXPECT_EQ(content.versions(), c.expected) << c.stored;
    }
    // A stored value of the wrong kind reads as nothing recorded.
    ASSERT_TRUE(m_prefs->commit(PrefBatch().setInt(QStringLiteral("vexo.content.versions"), 5)));
    EXPECT_TRUE(content.versions().isEmpty());

    const QHash<QString, qint64> saved{{QStringLiteral("x.json"), B + 4}, {QStringLiteral("a.json"), 1}};
    ASSERT_TRUE(content.saveVersions(saved));
    // Reads the versions through reopened preferences and a second object, so the map cannot come
    // from the memory of the first.
    ContentFiles reopened(m_prefs.reopen(), folder(), QString());
    EXPECT_EQ(reopened.versions(), saved);
}

TEST_F(ContentFixture, LookupPrefersANewerReadableDownload)
{
    const QString assetText = QStringLiteral(R"({"from":"asset"})");
    // The letter outside ASCII shows that the bytes are decoded as UTF-8 on the way back.
    const QString fileText = QStringLiteral(R"({"from":"download","ü":1})");
    struct Case
    {
        const char* what;
        const char* versions;
        // Null stands for no file at all, which differs from a file that is empty.
        QByteArray file; // written as folder/yoga.json when not null
        // A download wins only if its recorded version is above the baseline and its file can be
        // read as UTF-8. In the damaged file, \xc3 opens a two-byte character but a quote follows
        // it, so the asset is used.
        QString expected;
    } cases[] = {
        {"nothing recorded", "{}", fileText.toUtf8(), assetText},
        {"recorded at the baseline", R"({"yoga.json":429562})", fileText.toUtf8(), assetText},
        {"recorded above the baseline", R"({"yoga.json":429563})", fileText.toUtf8(), fileText},
        {"file deleted by hand", R"({"yoga.json":429563})", QByteArray(), assetText},
        {"file no longer UTF-8", R"({"yoga.json":429563})", QByteArray("{\"a\":\"\xc3\"}"), assetText},
        {"versions unreadable", "not json", fileText.toUtf8(), assetText},
        {"another name recorded", R"({"habits.json":429563})", fileText.toUtf8(), assetText},
    };
    for (const auto& c : cases) {
        // Clears what the previous case wrote; otherwise the case without a file would find an
        // older one.
        QDir(folder()).removeRecursively();
        if (!c.file.isNull())
            writeFile(folder() + QStringLiteral("/yoga.json"), c.file);
        record(c.versions);
        ContentFiles content(*m_prefs, folder(), QString());
        EXPECT_EQ(read(content, QStringLiteral("yoga.json")), c.expected) << c.what;
    }
}

TEST_F(ContentFixture, LookupNeverReadsOutsideTheFolderAndFallsBackToTheAsset)
{
    ContentFiles content(*m_prefs, folder(), QString());
    // A file beside the folder, reachable only through an unsafe name.
    writeFile(m_prefs.dir() + QStringLiteral("/outside.json"), QByteArrayLiteral(R"({"from":"outside"})"));
    // The recorded version is far above the baseline and the file exists, so only the check on the
    // name can keep it from being read.
    record(R"({"../outside.json":429999})");
    EXPECT_EQ(read(content, QStringLiteral("../outside.json")), QStringLiteral(R"({"from":"asset"})"));

    // The content folder is a plain file: the asset answers.
    writeFile(folder(), QByteArrayLiteral("not a folder"));
    record(R"({"yoga.json":429999})");
    EXPECT_EQ(read(content, QStringLiteral("yoga.json")), QStringLiteral(R"({"from":"asset"})"));

    // Installed assets come from the resources; a missing one gives an empty text.
    const QString installed =
        QCoro::waitFor(vexoContent(content, QStringLiteral("i18n.json"), QStringLiteral("assets/i18n.json")));
    ASSERT_TRUE(json::parse(installed).ok());
    EXPECT_TRUE(json::parse(installed)->is_object());
    EXPECT_EQ(QCoro::waitFor(vexoContent(content, QStringLiteral("none.json"), QStringLiteral("assets/none.json"))),
              QString());
}

namespace {

// A content server on the fake site: the manifest at /c/manifest.json, files under /c/files/.
class RefreshFixture : public ContentFixture
{
protected:
    // Has no slash at the end; the manifest and the file paths are joined on after it.
    QString root() const { return m_site.baseUrl() + QStringLiteral("/c"); }

    // Adds a manifest entry and, unless `answer` is null, the file's route.
    void entry(const char* name, qint64 v, const QByteArray& body, std::optional<FakeResponse> answer = {},
               std::optional<qint64> bytes = {}, std::optional<qint64> minBuild = {})
    {
        // The path is made from the number of entries so far, files/0.json, then files/1.json, and
        // not from the name. An unsafe name therefore still has a valid address, and a count of 0
        // requests shows that the name was what ruled it out.
        const std::string path = "files/" + std::to_string(m_files.size()) + ".json";
        // `bytes` is the size the manifest claims. It follows the body unless a test passes a
        // different number to make the two disagree.
        Json e = {{"v", v}, {"path", path}, {"bytes", bytes.value_or(body.size())}};
        if (minBuild)
            e["min_build"] = *minBuild;
        m_files[name] = e;
        const QString route = QStringLiteral("/c/") + QString::fromStdString(path);
        m_paths[QString::fromUtf8(name)] = route;
        // The route answers with `body` and a success status unless `answer` is given, which then
        // replaces it.
        m_site.route("GET", route, answer.value_or(FakeResponse::json(body)));
    }

    // The manifest is a copy of the entries at this moment. An entry added later is not listed
    // until publish() is called again.
    void publish()
    {
        const Json manifest = {{"generated", "now"}, {"files", m_files}};
        m_site.route("GET", QStringLiteral("/c/manifest.json"), FakeResponse::json(json::dumpBytes(manifest)));
    }

    int requestsFor(const char* name) const { return m_site.count("GET", m_paths.value(QString::fromUtf8(name))); }
    int manifestRequests() const { return m_site.count("GET", QStringLiteral("/c/manifest.json")); }

    FakeSite m_site;
    // Starts as an empty object and not as null, so "files" has the right kind even before the
    // first entry.
    Json m_files = Json::object();
    // From an entry's name to its route on the site, for counting requests by name.
    QHash<QString, QString> m_paths;
};

} // namespace

TEST_F(RefreshFixture, DownloadsOnlyEligibleWholeFilesIntoTheFolder)
{
    const QByteArray yoga = R"({"poses":[{"key":"tadasana"}]})";
    // In UTF-8 the é takes two bytes, so this text has 14 characters but 15 bytes. The manifest's
    // size has to be compared with bytes.
    const QByteArray nutrients = R"({"list":["é"]})";
    // An older download that the new one fails to replace: it must stay as it was.
    writeFile(folder() + QStringLiteral("/cut.json"), QByteArrayLiteral(R"({"old":true})"));
    // Recorded at B + 1 and offered below at B + 3, so the file is due for a download, which then
    // breaks off.
    record(R"({"cut.json":429563})");

    // Of all these entries, only yoga.json and nutrients.json are eligible and also arrive whole.
    // The others each miss one condition: version, minimum build, name, size, complete transfer,
    // valid JSON, valid UTF-8, status or time.
    entry("yoga.json", B + 1, yoga);
    entry("habits.json", B, R"({})");
    entry("foods.json", B + 5, R"({})", {}, {}, B + 1);
    for (const char* unsafe :
         {"../x.json", "a/b.json", "a\\b.json", "x:y.json", ".hidden.json", "nul.json", "COM1", "a."})
        entry(unsafe, B + 1, R"({"evil":1})");
    // The body is 7 bytes long while the manifest claims 8, so a complete answer is still refused.
    entry("short.json", B + 1, R"({"a":1})", {}, 8);
    entry("cut.json", B + 3, R"({"new":true})", FakeResponse::truncated(R"({"new":true})", 5));
    entry("dropped.json", B + 1, R"({})", FakeResponse::drop());
    entry("text.json", B + 1, "hello");
    entry("latin1.json", B + 1, "{\"a\":\"\xe9\"}");
    entry("missing.json", B + 1, R"({})", FakeResponse::json(R"({"detail":"gone"})", 404));
    entry("slow.json", B + 1, R"({})", FakeResponse::hang());
    entry("nutrients.json", B + 2, nutrients);
    publish();

    ContentFiles content(*m_prefs, folder(), root());
    // Long enough that a loaded machine still fetches every answered file in time; only the held one runs out.
    content.setTimeouts(20'000, 2000);
    QSignalSpy version(&content, &ContentFiles::vexoContentVersionChanged);
    // Taken before and after the run because the minute may change in between; the value in the
    // address has to lie within the two.
    const qint64 minuteBefore = QDateTime::currentSecsSinceEpoch() / 60;
    EXPECT_EQ(QCoro::waitFor(refreshVexoContent(content)), 2);
    const qint64 minuteAfter = QDateTime::currentSecsSinceEpoch() / 60;

    // Only the good files are in place; nothing half-written, nothing beside or below the folder.
    EXPECT_EQ(entriesOf(folder()),
              (QStringList{QStringLiteral("cut.json"), QStringLiteral("nutrients.json"), QStringLiteral("yoga.json")}));
    EXPECT_EQ(readFile(folder() + QStringLiteral("/yoga.json")), yoga);
    EXPECT_EQ(readFile(folder() + QStringLiteral("/nutrients.json")), nutrients);
    EXPECT_EQ(readFile(folder() + QStringLiteral("/cut.json")), QByteArrayLiteral(R"({"old":true})"));
    // This is where "../x.json" would have landed if its name had been used as a path, and "a" is
    // the folder that "a/b.json" would have needed.
    EXPECT_FALSE(QFileInfo::exists(m_prefs.dir() + QStringLiteral("/x.json")));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/a")));

    // Unsafe names and ineligible entries were never asked for; the rest once each.
    for (const char* name : {"habits.json", "foods.json", "../x.json", "a/b.json", "a\\b.json", "x:y.json",
                             ".hidden.json", "nul.json", "COM1", "a."})
        EXPECT_EQ(requestsFor(name), 0) << name;
    // A count of exactly 1 also shows that a file which failed is not asked for again within the
    // same run.
    for (const char* name : {"yoga.json", "short.json", "cut.json", "text.json", "latin1.json", "missing.json",
                             "slow.json", "nutrients.json"})
        EXPECT_EQ(requestsFor(name), 1) << name;
    EXPECT_GE(requestsFor("dropped.json"), 1); // the network layer itself may retry a GET cut off without answer

    // The manifest address carries the minute; no request carries cookies or the server client's headers.
    ASSERT_EQ(manifestRequests(), 1);
    const RecordedRequest& first = m_site.requests().first();
    bool minuteOk = false;
    const qint64 minute = first.queryValue(QStringLiteral("t")).toLongLong(&minuteOk);
    EXPECT_TRUE(minuteOk && minute >= minuteBefore && minute <= minuteAfter) << first.rawPath.constData();
    for (const RecordedRequest& r : m_site.requests()) {
        EXPECT_FALSE(r.hasHeader("Cookie")) << r.rawPath.constData();
        EXPECT_FALSE(r.hasHeader("X-Vexo-App")) << r.rawPath.constData();
    }

    // Versions recorded for what arrived, kept for what did not, and saved for the next run.
    ContentFiles next(m_prefs.reopen(), folder(), root());
    // cut.json keeps B + 1 although B + 3 was offered. Recording the new version without the new
    // file would stop later runs from fetching it.
    const QHash<QString, qint64> expected{{QStringLiteral("cut.json"), B + 1},
                                          {QStringLiteral("yoga.json"), B + 1},
                                          {QStringLiteral("nutrients.json"), B + 2}};
    EXPECT_EQ(next.versions(), expected);
    EXPECT_EQ(QCoro::waitFor(vexoContent(next, QStringLiteral("yoga.json"), asset())), QString::fromUtf8(yoga));

    // Two files arrived, yet the counter rises by one and the signal comes once: a change is
    // announced per run, not per file.
    EXPECT_EQ(content.vexoContentVersion(), 1);
    EXPECT_EQ(version.count(), 1);
}

TEST_F(RefreshFixture, OverlappingRefreshesShareOneRun)
{
    entry("yoga.json", B + 1, R"({"a":1})");
    publish();
    ContentFiles content(*m_prefs, folder(), root());

    // Both calls are made before anything waits, so the second one meets a run that is still under
    // way. Sharing it means one manifest request and the same count for both.
    auto first = refreshVexoContent(content);
    auto second = refreshVexoContent(content);
    EXPECT_EQ(QCoro::waitFor(first), 1);
    EXPECT_EQ(QCoro::waitFor(second), 1);
    // Later calls answer the same count without asking again, even though the server now has more.
    entry("habits.json", B + 1, R"({"b":2})");
    publish();
    // The finished run's count is kept by this ContentFiles, so habits.json stays unasked until
    // another object refreshes.
    EXPECT_EQ(QCoro::waitFor(refreshVexoContent(content)), 1);
    EXPECT_EQ(manifestRequests(), 1);
    EXPECT_EQ(requestsFor("yoga.json"), 1);
    EXPECT_EQ(requestsFor("habits.json"), 0);
    EXPECT_EQ(content.vexoContentVersion(), 1);
}

TEST_F(RefreshFixture, RefreshWithNothingNewChangesNothing)
{
    entry("yoga.json", B + 1, R"({"a":1})");
    publish();
    // 429563 is B + 1, the very version on offer, so nothing is due. The counter must then stay at
    // 0 and no signal may be sent, or listeners would reload for nothing.
    record(R"({"yoga.json":429563})");
    ContentFiles content(*m_prefs, folder(), root());
    QSignalSpy version(&content, &ContentFiles::vexoContentVersionChanged);
    EXPECT_EQ(QCoro::waitFor(refreshVexoContent(content)), 0);
    EXPECT_EQ(requestsFor("yoga.json"), 0);
    EXPECT_EQ(content.vexoContentVersion(), 0);
    EXPECT_EQ(version.count(), 0);
}

TEST(ContentRefresh, BadManifestsAnswerZeroAndFetchNothing)
{
    // On its own this manifest would lead to a download. Sent with status 500 or 404, or cut after
    // 10 bytes, it shows that the refusal comes from the way it was delivered.
    const QByteArray good = R"({"files":{"yoga.json":{"v":429563,"path":"files/yoga.json","bytes":2}}})";
    struct Case
    {
        const char* what;
        FakeResponse manifest;
    } cases[] = {
        {"server error", FakeResponse::json(good, 500)},
        {"not found", FakeResponse::json(good, 404)},
        {"redirect", FakeResponse::redirect("/c/other.json")},
        {"not JSON", FakeResponse::json("{\"files\":")},
        {"not UTF-8", FakeResponse::json("{\"files\":{},\"x\":\"\xff\"}")},
        {"a list", FakeResponse::json(R"([{"files":{}}])")},
        {"files is a list", FakeResponse::json(R"({"files":[{"v":429563,"path":"files/yoga.json","bytes":2}]})")},
        {"a version as text",
         FakeResponse::json(R"({"files":{"yoga.json":{"v":429563,"path":"files/yoga.json","bytes":2},)"
                            R"("b.json":{"v":"429563","path":"files/yoga.json","bytes":2}}})")},
        {"truncated", FakeResponse::truncated(good, 10)},
        {"dropped", FakeResponse::drop()},
        {"never answered", FakeResponse::hang()},
    };
    for (const auto& c : cases) {
        // Fresh preferences and a fresh site for each case, so no request count or recorded
        // version carries over.
        TempPrefs prefs;
        FakeSite site;
        site.route("GET", QStringLiteral("/c/manifest.json"), c.manifest);
        // Serves a valid manifest at the redirect's target. If the redirect were followed, both
        // this request and the download after it would show in the counts.
        site.route("GET", QStringLiteral("/c/other.json"), FakeResponse::json(good));
        site.route("GET", QStringLiteral("/c/files/yoga.json"), FakeResponse::json("{}"));
        const QString folder = prefs.dir() + QStringLiteral("/vexo_content");
        ContentFiles content(*prefs, folder, site.baseUrl() + QStringLiteral("/c"));
        // Short limits keep the case that is never answered from holding up the test.
        content.setTimeouts(300, 300);
        EXPECT_EQ(QCoro::waitFor(refreshVexoContent(content)), 0) << c.what;
        EXPECT_EQ(site.count("GET", QStringLiteral("/c/files/yoga.json")), 0) << c.what;
        EXPECT_EQ(site.count("GET", QStringLiteral("/c/other.json")), 0) << c.what;
        // A failed manifest leaves no trace: the folder is not created and no versions entry is
        // written, not even an empty one.
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.what;
        EXPECT_FALSE(prefs->contains(QStringLiteral("vexo.content.versions"))) << c.what;
        EXPECT_EQ(content.vexoContentVersion(), 0) << c.what;
    }
}

TEST_F(RefreshFixture, UnusableFolderSkipsFilesAndReadsKeepTheAsset)
{
    entry("yoga.json", B + 1, R"({"a":1})");
    publish();
    writeFile(folder(), QByteArrayLiteral("a plain file where the folder should be"));
    ContentFiles content(*m_prefs, folder(), root());
    // The manifest and the file can both be served, but with nowhere to put the file it does not
    // count. Its version stays unrecorded too, so reads go on using the asset.
    EXPECT_EQ(QCoro::waitFor(refreshVexoContent(content)), 0);
    EXPECT_EQ(readFile(folder()), QByteArrayLiteral("a plain file where the folder should be"));
    EXPECT_TRUE(content.versions().isEmpty());
    EXPECT_EQ(read(content, QStringLiteral("yoga.json")), QStringLiteral(R"({"from":"asset"})"));
}

TEST_F(RefreshFixture, AFileThatCannotBeMovedInPlaceIsSkippedAndTheRestGoOn)
{
    entry("yoga.json", B + 1, R"({"a":1})");
    entry("habits.json", B + 1, R"({"b":2})");
    publish();
    // A folder holding something stands where yoga.json should go: the rename onto it fails.
    writeFile(folder() + QStringLiteral("/yoga.json/keep.txt"), QByteArrayLiteral("mine"));

    ContentFiles content(*m_prefs, folder(), root());
    EXPECT_EQ(QCoro::waitFor(refreshVexoContent(content)), 1);
    // The yoga.json listed here is the folder that stood in the way. The exact list also shows
    // that no .part file is left behind from the failed move.
    EXPECT_EQ(entriesOf(folder()), (QStringList{QStringLiteral("habits.json"), QStringLiteral("yoga.json")}));
    EXPECT_EQ(readFile(folder() + QStringLiteral("/yoga.json/keep.txt")), QByteArrayLiteral("mine"));
    // Only the file that was put in place is recorded, which leaves yoga.json due for a later run.
    EXPECT_EQ(content.versions(), (QHash<QString, qint64>{{QStringLiteral("habits.json"), B + 1}}));
}

TEST_F(RefreshFixture, WhatStandsAtThePartNameIsReplacedNeverFollowed)
{
    const QString outside = m_prefs.dir() + QStringLiteral("/outside.txt");
    writeFile(outside, QByteArrayLiteral("not yours"));
    QDir().mkpath(folder());
    std::error_code error;
    // Downloads are first written under the name plus ".part". Opening this link for writing would
    // overwrite the file outside the folder, so the link itself has to be removed first. The
    // error_code form turns a failure to create it into a readable assertion.
    std::filesystem::create_symlink(outside.toStdString(),
                                    QString(folder() + QStringLiteral("/yoga.json.part")).toStdString(), error);
    ASSERT_FALSE(error) << error.message();
    // The other obstacle is a folder that is not empty, which a plain file removal cannot clear.
    writeFile(folder() + QStringLiteral("/habits.json.part/inside.txt"), QByteArrayLiteral("left over"));
    entry("yoga.json", B + 1, R"({"a":1})");
    entry("habits.json", B + 1, R"({"b":2})");
    publish();

    ContentFiles content(*m_prefs, folder(), root());
    EXPECT_EQ(QCoro::waitFor(refreshVexoContent(content)), 2);
    EXPECT_EQ(readFile(outside), QByteArrayLiteral("not yours"));
    EXPECT_EQ(entriesOf(folder()), (QStringList{QStringLiteral("habits.json"), QStringLiteral("yoga.json")}));
    // Renaming the link into place would also produce a yoga.json, so the test makes sure that the
    // result is a real file.
    EXPECT_FALSE(QFileInfo(folder() + QStringLiteral("/yoga.json")).isSymLink());
    EXPECT_EQ(readFile(folder() + QStringLiteral("/yoga.json")), QByteArrayLiteral(R"({"a":1})"));
}

TEST_F(RefreshFixture, ManifestPathsOutsideTheContentRootAreNeverAsked)
{
    const QByteArray body = R"({"a":1})";
    // Climbing, absolute, full and percent-encoded addresses, empty or "." segments, queries,
    // fragments, backslashes, spaces and an empty path. Each would ask for something other than a
    // plain path below the content root.
    const char* paths[] = {"../x.json",      "/abs.json",  "http://elsewhere.example/x.json",
                           "a//b.json",      "a/./b.json", "%2e%2e/x.json",
                           "a.json?x=1",     "a\\b.json",  "",
                           "a/../../x.json", "a b.json",   "#a"};
    Json files = Json::object();
    int i = 0;
    // The names f0.json, f1.json and so on are all acceptable and the sizes are right, so nothing
    // but the path can rule these entries out.
    for (const char* path : paths)
        files["f" + std::to_string(i++) + ".json"] = Json{{"v", B + 1}, {"path", path}, {"bytes", body.size()}};
    // The counterpart that must pass: nested folders, a hyphen, a digit and a tilde are allowed in
    // a path.
    files["good.json"] = Json{{"v", B + 1}, {"path", "deep/er/good-1~.json"}, {"bytes", body.size()}};
    m_site.route("GET", QStringLiteral("/c/manifest.json"),
                 FakeResponse::json(json::dumpBytes(Json{{"files", files}})));
    // Any other address gets a valid body as well. A forbidden request would therefore succeed and
    // appear in the list below, not vanish as a 404.
    m_site.routePrefix("*", QStringLiteral("/"), [&](const RecordedRequest&) { return FakeResponse::json(body); });

    ContentFiles content(*m_prefs, folder(), root());
    EXPECT_EQ(QCoro::waitFor(refreshVexoContent(content)), 1);
    QStringList asked;
    for (const RecordedRequest& r : m_site.requests())
        asked << r.path;
    // Comparing the complete list of requests, not single counts, also catches addresses that were
    // changed on the way, such as a resolved "..".
    EXPECT_EQ(asked, (QStringList{QStringLiteral("/c/manifest.json"), QStringLiteral("/c/deep/er/good-1~.json")}));
    EXPECT_EQ(entriesOf(folder()), QStringList{QStringLiteral("good.json")});
}

TEST_F(RefreshFixture, OversizedAnswersAreCutOffAsTheyArrive)
{
    // A manifest of 100 MiB: read no further than its first mebibyte, whether or not it announces its size.
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced);
        FakeSite site;
        // The stream opens like a valid manifest, so it is the size that ends the reading and not
        // an early parse error.
        FakeResponse huge = FakeResponse::stream(100 * 1024 * 1024, QByteArrayLiteral(R"({"files":{}, "x":")"));
        // Without an announced length the limit cannot be checked up front; the bytes have to be
        // counted as they come in.
        huge.announceLength = announced;
        site.route("GET", QStringLiteral("/c/manifest.json"), huge);
        ContentFiles content(*m_prefs, folder(), site.baseUrl() + QStringLiteral("/c"));
        EXPECT_EQ(QCoro::waitFor(refreshVexoContent(content)), 0);
        // The bound is well above the one mebibyte that is read, because the site may have sent
        // more into socket buffers before the connection closed. It is still far below 100 MiB.
        EXPECT_LT(site.streamedBytes(), 16 * 1024 * 1024) << "the rest was never sent";
    }

    // A file longer than its "bytes", and one that says it is larger than any content file may be.
    const QByteArray small = R"({"a":1})";
    // The manifest claims 7 bytes and the site starts sending 50 MiB, so the transfer has to stop
    // once the claim is exceeded.
    entry("long.json", B + 1, small, FakeResponse::stream(50 * 1024 * 1024, small), small.size());
    // The body is small, but the claimed 9 MiB is over the limit. The claim alone rules the entry
    // out, which is why no request for it is expected.
    entry("vast.json", B + 1, small, FakeResponse::json(small), qint64(9) * 1024 * 1024);
    entry("fine.json", B + 1, small);
    publish();
    ContentFiles content(*m_prefs, folder(), root());
    EXPECT_EQ(QCoro::waitFor(refreshVexoContent(content)), 1);
    EXPECT_LT(m_site.streamedBytes(), 16 * 1024 * 1024);
    EXPECT_EQ(requestsFor("vast.json"), 0);
    EXPECT_EQ(entriesOf(folder()), QStringList{QStringLiteral("fine.json")});
}
