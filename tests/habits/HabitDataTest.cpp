/*
 * Checks how the habits document is decoded and which copy is used. The installed document must
 * pass and hold content that fits together, while one wrong key is enough to refuse a whole
 * document. A download that fails the rules is replaced by the installed document, and a valid
 * newer download is read once and then kept for the life of the process.
 */
#include "engine/habits/HabitData.h"

#include "habits/HabitFixtures.h"
#include "platform/VexoContent.h"
#include "support/Await.h"
#include "support/TempPrefs.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

using habitfixtures::dataWith;

TEST(HabitData, InstalledDocumentHasTheContentTheScreensNeed)
{
    auto parsed = HabitData::parse(habitfixtures::installedText());
    ASSERT_TRUE(parsed) << parsed.error().toStdString();
    // A reference into parsed, which therefore has to stay alive until the end of the test.
    const HabitData& d = *parsed;
    EXPECT_EQ(d.times().last(), QStringLiteral("Any time"));
    EXPECT_EQ(d.areas().first(), QStringLiteral("Health"));
    EXPECT_EQ(d.challengeDays(), 66);
    EXPECT_EQ(d.urgeMinutes(), 10);
    QList<int> days;
    for (const Json& m : d.milestones())
        days << int(json::integer(m, "day", -1));
    EXPECT_EQ(days, (QList<int>{1, 7, 21, 30, 66}));
    EXPECT_EQ(d.lawsBuild().size(), 4u);
    EXPECT_EQ(d.lawsBreak().size(), 4u);
    EXPECT_FALSE(d.loop().isEmpty());
    EXPECT_FALSE(d.slipSteps().isEmpty());
    EXPECT_FALSE(d.urgeSteps().isEmpty());

    // Every area has two to four templates and mixes both kinds; every template's area and time are offered.
    const QStringList timeList = d.times();
    const QSet<QString> times(timeList.begin(), timeList.end());
    // Collected across the areas, while the count and the kinds below start afresh for each area.
    QSet<QString> names;
    int cautions = 0;
    for (const QString& area : d.areas()) {
        SCOPED_TRACE(area.toStdString());
        int n = 0;
        QSet<QString> kinds;
        for (const Json& tpl : d.templates()) {
            if (json::text(tpl, "area") != area)
                continue;
            ++n;
            kinds.insert(json::text(tpl, "kind"));
            EXPECT_TRUE(times.contains(json::text(tpl, "time")));
            EXPECT_FALSE(json::text(tpl, "tiny").isEmpty());
            EXPECT_FALSE(json::text(tpl, "cue").isEmpty());
            names.insert(json::text(tpl, "name"));
            // Counts templates that carry a note; the final check wants at least one.
            cautions += json::text(tpl, "note").isEmpty() ? 0 : 1;
        }
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 4);
        // Set equality demands both kinds and also rejects a third one.
        EXPECT_EQ(kinds, (QSet<QString>{QStringLiteral("build"), QStringLiteral("break")}));
    }
    int all = 0;
    for (const Json& tpl : d.templates()) {
        ++all;
        EXPECT_TRUE(d.areas().contains(json::text(tpl, "area")));
    }
    // The library recognises an added habit by its name, so names are unique.
    EXPECT_EQ(names.size(), all);
    EXPECT_GT(cautions, 0);
}

TEST(HabitData, ADocumentWithAWrongOrMissingKeyIsRefused)
{
    // Every change is made to a fresh copy of the installed document, which passes by itself, so a
    // refusal can only come from that one change.
    const struct
    {
        const char* what;
        std::function<void(Json&)> change;
    } cases[] = {
        {"not an object", [](Json& d) { d = Json::array(); }},
        {"times missing", [](Json& d) { d.erase("times"); }},
        {"times empty", [](Json& d) { d["times"] = Json::array(); }},
        {"areas a text", [](Json& d) { d["areas"] = "Health"; }},
        {"a time that is no text", [](Json& d) { d["times"].push_back(3); }},
        {"templates an object", [](Json& d) { d["templates"] = Json::object(); }},
        {"a template that is no object", [](Json& d) { d["templates"].push_back("Walk"); }},
        {"a template without a name", [](Json& d) { d["templates"][0].erase("name"); }},
        {"a template note that is a number", [](Json& d) { d["templates"][0]["note"] = 2; }},
        {"a milestone day that is not whole", [](Json& d) { d["milestones"][0]["day"] = 1.5; }},
        {"a milestone day that is a text", [](Json& d) { d["milestones"][0]["day"] = "1"; }},
        {"a law that is a text", [](Json& d) { d["laws_break"][0] = "Hide the cue"; }},
        {"loop missing", [](Json& d) { d.erase("loop"); }},
        {"disclaimer a list", [](Json& d) { d["disclaimer"] = Json::array(); }},
        {"never_miss_twice missing", [](Json& d) { d.erase("never_miss_twice"); }},
        {"challenge_days a text", [](Json& d) { d["challenge_days"] = "66"; }},
        {"challenge_days zero", [](Json& d) { d["challenge_days"] = 0; }},
        {"urge_minutes negative", [](Json& d) { d["urge_minutes"] = -1; }},
        {"urge_minutes huge", [](Json& d) { d["urge_minutes"] = 1e12; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(dataWith(c.change));
    }
    // Broken JSON has to go to parse directly, because dataWith changes a parsed document and
    // dumps it as well-formed text.
    EXPECT_FALSE(HabitData::parse(QStringLiteral("{\"times\": [")));

    // Values the rules allow: a template without a note, an urge of no minutes, whole numbers written as 66.0.
    EXPECT_TRUE(dataWith([](Json& d) {
        // Zero is allowed for the urge but refused for the challenge, and 66.0 counts as whole
        // where 1.5 and the text "66" do not.
        d["templates"][1].erase("note");
        d["urge_minutes"] = 0;
        d["challenge_days"] = 66.0;
    }));
}

TEST(HabitData, ADownloadedCopyThatDoesNotPassGivesWayToTheInstalledDocument)
{
    // Valid JSON, but with nearly all keys missing. The answer is the installed document as a
    // whole, not a mix: had the download's times been kept, the last would be "Morning".
    auto data = HabitData::fromContent(QStringLiteral(R"({"times": ["Morning"]})"));
    ASSERT_TRUE(data) << data.error().toStdString();
    EXPECT_EQ(data->times().last(), QStringLiteral("Any time"));
    EXPECT_EQ(data->urgeMinutes(), 10);
}

TEST(HabitData, LoadReadsTheNewerDownloadOnceForTheProcess)
{
    TempPrefs prefs;
    ContentFiles content(*prefs, prefs.dir() + QStringLiteral("/vexo_content"), QString());
    // QFile does not create folders, so the download folder must exist before the first write.
    QDir().mkpath(content.folder());
    // ASSERT_TRUE returns from the lambda alone, which must therefore return void; after a failed
    // open the test itself goes on.
    const auto write = [&content](const Json& doc) {
        QFile f(content.filePath(QStringLiteral("habits.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json::dumpBytes(doc));
    };
    Json doc = habitfixtures::installedDoc();
    // Differs from the installed 10, so the value shows which copy was read.
    doc["urge_minutes"] = 7;
    write(doc);
    // One above the baseline marks the saved copy as newer than the installed one.
    ASSERT_TRUE(content.saveVersions({{QStringLiteral("habits.json"), contentBaseline + 1}}));

    // Has to be the first load in the process: the document is kept from then on, so an earlier
    // load elsewhere would decide the answer here.
    auto first = await(HabitData::load(content));
    ASSERT_TRUE(first) << first.error().toStdString();
    EXPECT_EQ(first->urgeMinutes(), 7);
    // A later copy is read at the next run, not in this one.
    doc["urge_minutes"] = 3;
    // The file now says 3, so an answer of 7 can only come from the kept document.
    write(doc);
    // Every later load answers the kept document, not one that an earlier answer took away.
    for (int i = 0; i < 3; ++i) {
        auto later = await(HabitData::load(content));
        ASSERT_TRUE(later);
        EXPECT_EQ(later->urgeMinutes(), 7);
    }
}
