/*
 * Checks the yoga document from three sides: the installed content is complete and its safety
 * texts agree, a document of the wrong shape is refused with the path of the bad member, and
 * loading picks the right copy. Loading keeps the first good document for the whole process, so
 * the tests that load call forgetHeld() before and after, or one would see the document of
 * another. The parsing tests change one thing in a fresh copy of the installed JSON, so they
 * depend on how many entries its lists hold.
 */
#include "YogaFixture.h"
#include "platform/VexoContent.h"
#include "support/TempPrefs.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <functional>

namespace {

// Entries that share a key fall together in the set, so a set as large as its list proves that the
// keys are unique.
QSet<QString> keysOf(const Json& list)
{
    QSet<QString> out;
    for (const Json& e : list)
        out.insert(json::str(e, "key"));
    return out;
}

} // namespace

TEST(YogaDocument, InstalledDocumentHasTheContentWeShip)
{
    const auto data = installedYoga();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->breathGroups().size(), 3);
    EXPECT_GE(data->breaths().size(), 6u);
    EXPECT_LE(data->breaths().size(), 8u);
    EXPECT_GE(data->gateConditions().size(), 5);
    EXPECT_LE(data->gateConditions().size(), 10);
    EXPECT_GE(data->poses().size(), 15u);
    EXPECT_LE(data->poses().size(), 20u);
    EXPECT_EQ(data->routines().size(), 3u);
    EXPECT_GE(data->meditations().size(), 4u);
    EXPECT_LE(data->meditations().size(), 5u);
    EXPECT_TRUE(YogaData::byKey(data->meditations(), QStringLiteral("breath")));
    EXPECT_EQ(data->mala(), 108);
    for (const char* practice : {"Asana", "Pranayama", "Meditation"})
        EXPECT_TRUE(data->dailyPractices().contains(QLatin1String(practice))) << practice;
    EXPECT_EQ(data->yamaNiyama().size(), 10u);

    // Keys are unique, every pattern sits in a listed group, every pose in a listed family, every routine
    // item names a pose.
    EXPECT_EQ(keysOf(data->breaths()).size(), int(data->breaths().size()));
    EXPECT_EQ(keysOf(data->poses()).size(), int(data->poses().size()));
    QSet<QString> families;
    for (const Json& p : data->poses()) {
        EXPECT_TRUE(data->poseFamilies().contains(json::str(p, "family"))) << json::str(p, "key").toStdString();
        families.insert(json::str(p, "family"));
        EXPECT_FALSE(json::array(p, "steps").empty());
    }
    EXPECT_GE(families.size(), 5);
    EXPECT_LE(families.size(), 6);
    for (const Json& b : data->breaths())
        EXPECT_TRUE(data->breathGroups().contains(json::str(b, "group"))) << json::str(b, "key").toStdString();
    for (const Json& r : data->routines()) {
        for (const Json& item : json::array(r, "items"))
            EXPECT_TRUE(data->pose(json::str(item, "pose"))) << json::str(item, "pose").toStdString();
        // Measured on the built steps, so both sides of a sided pose and the rests between poses
        // count towards the 5 to 15 minutes.
        const qint64 secs = totalSecs(routineSteps(*data, r));
        EXPECT_GE(secs, 5 * 60) << json::str(r, "key").toStdString();
        EXPECT_LE(secs, 15 * 60) << json::str(r, "key").toStdString();
    }

    // The kinds of pattern the tabs and the players are built around.
    bool sided = false, pulsedGate = false, holdGate = false, ownPace = false;
    QSet<QString> gates;
    for (const Json& b : data->breaths()) {
        const Json& phases = json::array(b, "phases");
        // Empty for a pattern without a gate, in which case a pulse or a hold does not set the two
        // gate flags.
        const QString gate = json::str(b, "gate");
        for (const Json& p : phases) {
            sided |= json::member(p, "side") != nullptr;
            pulsedGate |= json::member(p, "pulse") != nullptr && !gate.isEmpty();
            holdGate |= json::str(p, "do").startsWith(QLatin1String("Hold")) && !gate.isEmpty();
        }
        // The size is tested first, so the phase at index 0 is read only when there is one.
        ownPace |= phases.size() == 1 && json::str(phases[0], "style") == QLatin1String("still");
        if (!gate.isEmpty()) {
            gates.insert(gate);
            EXPECT_FALSE(json::str(b, "caution").isEmpty()) << "a gated pattern carries a caution";
        }
        // Each pattern has to give steps at its own default length. A missing length reads as 0,
        // which still gives one round.
        EXPECT_FALSE(breathTimeline(b, json::integer(b, "minutes", 0)).isEmpty()) << json::str(b, "key").toStdString();
    }
    EXPECT_TRUE(sided && pulsedGate && holdGate && ownPace);
    // An exact match: a pattern with a third gate key fails here until that key is added.
    EXPECT_EQ(gates, (QSet<QString>{QStringLiteral("energiser"), QStringLiteral("retention")}));
}

// The safety texts say the same thing wherever a risk is met: the gate before a held or forced breath names what
// rules it out, each gated pattern's caution says it in the gate's words, and every pose that lies on the back or
// twists, and every routine that holds one, speaks of pregnancy.
TEST(YogaDocument, SafetyTextsCoverTheRisksOfEachPractice)
{
    const auto data = installedYoga();
    ASSERT_TRUE(data);
    // Joined and put in lower case, so each risk is found in whichever condition names it and
    // however it is written there.
    const QString gate = data->gateConditions().join(QLatin1Char('\n')).toLower();
    for (const char* risk : {"pregnancy", "high blood pressure", "heart disease", "lung disease", "asthma", "copd",
                             "panic attacks", "hernia", "surgery of the belly", "epilepsy", "glaucoma"})
        EXPECT_TRUE(gate.contains(QLatin1String(risk))) << risk;
    // Compares whole entries, unlike the search above: the condition has to stand alone, without
    // words that narrow it.
    EXPECT_TRUE(data->gateConditions().contains(QStringLiteral("High blood pressure")));

    for (const Json& b : data->breaths()) {
        // A pattern without a gate has nothing to repeat, so only gated ones go through the checks
        // below.
        if (json::str(b, "gate").isEmpty())
            continue;
        const QString caution = json::str(b, "caution").toLower();
        SCOPED_TRACE(json::str(b, "key").toStdString());
        for (const char* risk : {"pregnancy", "high blood pressure", "heart disease", "lung disease", "panic attacks"})
            EXPECT_TRUE(caution.contains(QLatin1String(risk))) << risk;
        // The caution must not let a reader through because a condition is being treated.
        EXPECT_FALSE(caution.contains(QLatin1String("under control")));
        // A pattern counts as forced as soon as one phase has a pulse, whatever the pulse is. Its
        // caution must then also name hernia and carry the words about a few minutes.
        bool forced = false;
        for (const Json& p : json::array(b, "phases"))
            forced |= json::member(p, "pulse") != nullptr;
        if (forced) {
            EXPECT_TRUE(caution.contains(QLatin1String("hernia")));
            EXPECT_TRUE(caution.contains(QLatin1String("a few minutes")));
        }
    }

    // Filled by the loop over the poses and read by the loop over the routines, so the poses have
    // to come first.
    QSet<QString> needsNote;
    for (const Json& p : data->poses()) {
        const QString family = json::str(p, "family");
        // Looks in the instructions as well as the family, because a pose of another family can
        // also lie on the back. The steps are joined with a space, so the phrase is found even
        // where it runs from one step into the next.
        const bool onTheBack =
            json::stringList(p, "steps").join(QLatin1Char(' ')).contains(QLatin1String("on your back"));
        if (!onTheBack && family != u"Twists" && family != u"Lying down")
            continue;
        needsNote.insert(json::str(p, "key"));
        EXPECT_TRUE(json::str(p, "caution").contains(QLatin1String("pregnancy"))) << json::str(p, "key").toStdString();
    }
    // Guards against an empty set: if no pose matched, the routine check below would pass without
    // testing anything.
    EXPECT_GE(needsNote.size(), 5);
    for (const Json& r : data->routines()) {
        bool holds = false;
        // One such pose is enough for the whole routine to need the note. The shorter text looked
        // for there matches both pregnant and pregnancy.
        for (const Json& item : json::array(r, "items"))
            holds |= needsNote.contains(json::str(item, "pose"));
        if (holds) {
            EXPECT_TRUE(json::str(r, "note").contains(QLatin1String("pregnan"))) << json::str(r, "key").toStdString();
        }
    }
}

TEST(YogaDocument, GettersReadTheDocument)
{
    const auto data = installedYoga();
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->disclaimer().isEmpty());
    EXPECT_EQ(json::str(*data->pose(QStringLiteral("tree")), "name"), QStringLiteral("Tree pose"));
    // An unknown key gives null, so a caller has to test the pointer before reading the pose.
    EXPECT_EQ(data->pose(QStringLiteral("no-such-pose")), nullptr);

    // Of two poses that share a key, the first in document order.
    Json doc = installedYogaJson();
    // A full copy of a real pose, so the document still has a valid shape and only the key is
    // double. It goes to the end of the list, after the tree that has to win.
    Json twin = doc["poses"][0];
    twin["key"] = "tree";
    twin["name"] = "Second tree";
    doc["poses"].push_back(twin);
    EXPECT_EQ(json::str(*yogaFrom(doc)->pose(QStringLiteral("tree")), "name"), QStringLiteral("Tree pose"));
}

TEST(YogaDocument, DocumentThatDoesNotFitIsRefusedWithThePlace)
{
    struct Case
    {
        const char* what;
        std::function<void(Json&)> change;
        const char* where;
    };
    // The paths point into the installed document: the text added to the cues is reported at index
    // 2 because that list already holds two. Whole numbers are checked by type before range, so
    // 108.5 and 1e300 are not whole numbers, while 0 beads and -4 s are out of range.
    const Case cases[] = {
        {"not JSON", nullptr, "not JSON"},
        {"a list at the top", [](Json& d) { d = Json::array(); }, "not an object"},
        {"missing mala", [](Json& d) { d.erase("mala"); }, "yoga.json.mala is missing"},
        {"mala as text", [](Json& d) { d["mala"] = "108"; }, "yoga.json.mala is not a whole number"},
        {"mala of zero", [](Json& d) { d["mala"] = 0; }, "yoga.json.mala is out of range"},
        {"mala as a fraction", [](Json& d) { d["mala"] = 108.5; }, "yoga.json.mala is not a whole number"},
        {"breaths not a list", [](Json& d) { d["breaths"] = Json::object(); }, "yoga.json.breaths is not a list"},
        {"a breath that is a text", [](Json& d) { d["breaths"][1] = "box"; }, "yoga.json.breaths[1] is not an object"},
        {"phase seconds as text", [](Json& d) { d["breaths"][0]["phases"][2]["secs"] = "4"; },
         "yoga.json.breaths[0].phases[2].secs is not a whole number"},
        {"negative phase seconds", [](Json& d) { d["breaths"][0]["phases"][0]["secs"] = -4; },
         "yoga.json.breaths[0].phases[0].secs is out of range"},
        {"a side that is a number", [](Json& d) { d["breaths"][0]["phases"][0]["side"] = 1; },
         "yoga.json.breaths[0].phases[0].side is not a text"},
        {"a pulse as text", [](Json& d) { d["breaths"][0]["phases"][0]["pulse"] = "30"; },
         "yoga.json.breaths[0].phases[0].pulse is not a whole number"},
        {"cues holding a number", [](Json& d) { d["breaths"][0]["cues"].push_back(3); },
         "yoga.json.breaths[0].cues[2] is not a text"},
        {"a pose without sides", [](Json& d) { d["poses"][3].erase("sides"); }, "yoga.json.poses[3].sides is missing"},
        {"sides as 1", [](Json& d) { d["poses"][3]["sides"] = 1; }, "yoga.json.poses[3].sides is not true or false"},
        {"an item's seconds as text", [](Json& d) { d["routines"][0]["items"][0]["secs"] = "30"; },
         "yoga.json.routines[0].items[0].secs is not a whole number"},
        {"a note that is a list", [](Json& d) { d["routines"][2]["note"] = Json::array(); },
         "yoga.json.routines[2].note is not a text"},
        {"rest between missing", [](Json& d) { d.erase("rest_between"); }, "yoga.json.rest_between is missing"},
        {"a huge hold", [](Json& d) { d["poses"][0]["hold"] = 1e300; },
         "yoga.json.poses[0].hold is not a whole number"},
        {"a yama without prompt", [](Json& d) { d["yama_niyama"][4].erase("prompt"); },
         "yoga.json.yama_niyama[4].prompt is missing"},
        {"daily practices holding null", [](Json& d) { d["daily_practices"][0] = nullptr; },
         "yoga.json.daily_practices[0] is not a text"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so the one change made is the only possible reason for the
        // refusal.
        Json doc = installedYogaJson();
        QString text = QStringLiteral("{\"disclaimer\": ");
        // The first case has no change function and keeps the cut-off text, which is not JSON at
        // all. Calling an empty std::function would throw.
        if (c.change) {
            c.change(doc);
            text = json::dump(doc);
        }
        const auto r = YogaData::parse(text);
        // Stops the test here on an accepted document, since the next line reads an error that
        // would not exist.
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_TRUE(r.error().contains(QLatin1String(c.where))) << c.what << ": " << r.error().toStdString();
    }
    // Optional members may be absent, unknown members are ignored.
    Json doc = installedYogaJson();
    doc["breaths"][0].erase("gate");
    doc["routines"][0].erase("note");
    // An unknown member inside a pose must not stop the document from loading.
    doc["poses"][0]["extra"] = Json::array({1, 2});
    EXPECT_TRUE(YogaData::parse(json::dump(doc)).ok());
}

namespace {

// At file level because the source is passed as a plain function and cannot capture anything. Both
// values live on between tests, so a test sets what it relies on before it loads.
int sourceCalls = 0;
QString sourceText;

QCoro::Task<QString> countingSource()
{
    ++sourceCalls;
    co_return QString(sourceText); // a copy: the text itself would be moved out by the first read
}

} // namespace

TEST(YogaDocument, LoadKeepsTheFirstGoodDocumentAndRetriesAfterAFailure)
{
    YogaData::forgetHeld();
    sourceCalls = 0;
    sourceText = QStringLiteral("{ broken");
    const auto failed = QCoro::waitFor(YogaData::load(&countingSource));
    EXPECT_FALSE(failed.ok());
    // A failed load must leave nothing held, or the next call would not ask the source again.
    EXPECT_EQ(YogaData::held(), nullptr);

    // The same source now gives the good text, as when a later attempt succeeds.
    sourceText = installedYogaText();
    const auto first = QCoro::waitFor(YogaData::load(&countingSource));
    ASSERT_TRUE(first.ok());
    const auto again = QCoro::waitFor(YogaData::load(&countingSource));
    ASSERT_TRUE(again.ok());
    // The same object and not merely an equal one: the second caller shares the document already
    // held.
    EXPECT_EQ(first.data, again.data);
    // One call for the broken text and one for the good one; the third load was answered from the
    // held document.
    EXPECT_EQ(sourceCalls, 2);
    YogaData::forgetHeld();
}

TEST(YogaDocument, DownloadedCopyThatDoesNotFitGivesWayToTheInstalledOne)
{
    YogaData::forgetHeld();
    // Valid JSON with one member of the wrong type, so the refusal comes from the shape check and
    // not from the JSON parser.
    Json doc = installedYogaJson();
    doc["mala"] = "many";
    sourceText = json::dump(doc);
    const auto r = QCoro::waitFor(YogaData::load(&countingSource, QStringLiteral(":/assets/data/yoga.json")));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.data->mala(), 108);
    // Needed before the next load, which would otherwise return the document just held and never
    // reach its missing fallback.
    YogaData::forgetHeld();

    // Without an installed copy to fall back on, the error stands.
    EXPECT_FALSE(QCoro::waitFor(YogaData::load(&countingSource, QStringLiteral(":/no/such.json"))).ok());
    YogaData::forgetHeld();
}

TEST(YogaDocument, LoadReadsADownloadedCopyThroughTheContentFiles)
{
    TempPrefs prefs;
    const QString folder = prefs.dir() + QStringLiteral("/content");
    ContentFiles content(prefs.get(), folder, QString());
    // Puts a document where a download would be stored and records a version one above the
    // baseline for it. The ASSERT checks return from this lambda only, so after a failure here the
    // test itself goes on.
    const auto download = [&](const Json& doc) {
        QDir().mkpath(folder);
        QFile f(content.filePath(QStringLiteral("yoga.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json::dumpBytes(doc));
        // Closed before the version is recorded, so the whole text is in the file by the time it
        // is announced.
        f.close();
        ASSERT_TRUE(content.saveVersions({{QStringLiteral("yoga.json"), contentBaseline + 1}}));
    };

    Json newer = installedYogaJson();
    newer["mala"] = 54;
    download(newer);
    // The held document is dropped after the file is in place, so the load has to read it. 54
    // beads instead of 108 show which copy was used.
    YogaData::forgetHeld();
    auto loaded = QCoro::waitFor(YogaData::load(content));
    ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
    EXPECT_EQ(loaded.data->mala(), 54);

    // A downloaded copy of the wrong shape: the installed document.
    newer["poses"] = "none";
    download(newer);
    // Without this the good copy with 54 beads would still be held and the damaged file never
    // read.
    YogaData::forgetHeld();
    loaded = QCoro::waitFor(YogaData::load(content));
    ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
    // The damaged copy still says 54, so 108 shows that the installed document replaced it whole
    // and the two were not mixed.
    EXPECT_EQ(loaded.data->mala(), 108);
    YogaData::forgetHeld();
}
