/*
 * Checks the habit rules against one fixed day, then how a habit is read, written and copied. The
 * rule table and the streak test use the same day, and the streak test takes both its habit and
 * its log from the first shared case. The milestone test edits the document before it is loaded,
 * while the habit tests start from JSON or from an installed template.
 */
#include "engine/habits/HabitRules.h"

#include "habits/HabitFixtures.h"
#include "habits/HabitRuleCases.h"

#include <gtest/gtest.h>

using namespace habitcases;

namespace {

const QDate today(2024, 6, 12);

} // namespace

TEST(HabitRules, RuleTable)
{
    expectRuleTable(QDateTime(today, QTime(18, 30)));
}

TEST(HabitRules, MarkingTodayExtendsTheStreakAndUnmarkingRestoresIt)
{
    // Habit and log must come from the same case. Its marks give a streak of 2 without today, so
    // an unmarked today does not break the streak and marking it makes 3.
    const Habit habit = habitOf(ruleCases()[0], today);
    DayLog log = logOf(ruleCases()[0], today);
    EXPECT_EQ(habitStreak(habit, log, today), 2);
    log.set(dayKey(today), QStringLiteral("done"));
    EXPECT_EQ(habitStreak(habit, log, today), 3);
    log.remove(dayKey(today));
    EXPECT_EQ(habitStreak(habit, log, today), 2);
    // A key written another way than dayKey writes it names no day for the rules.
    log.set(QStringLiteral("2024-6-12"), QStringLiteral("done"));
    EXPECT_EQ(habitStreak(habit, log, today), 2);
}

TEST(HabitRules, MilestoneFollowsTheListedOrder)
{
    auto data = habitfixtures::dataWith([](Json& doc) {
        // The days are out of order on purpose: the last listed entry whose day has been reached
        // wins. Day 7 has reached 1, 7 and 3, so it answers "three" and not "seven".
        doc["milestones"] = Json::parse(R"([{"day": 1, "text": "one"}, {"day": 7, "text": "seven"},
                                            {"day": 3, "text": "three"}])");
    });
    ASSERT_TRUE(data) << data.error().toStdString();
    const struct
    {
        int day;
        const char* text; // nullptr: none
    } cases[] = {{0, nullptr}, {1, "one"}, {2, "one"}, {5, "three"}, {7, "three"}, {8, "three"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const auto m = milestoneFor(*data, c.day);
        ASSERT_EQ(m.has_value(), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(json::text(*m, "text"), QString::fromLatin1(c.text));
        }
    }
}

TEST(Habit, StoredFormReadsWithDefaultsAndWritesInFixedOrder)
{
    // The input tests the reader's tolerance: a number becomes text, null and absent members take
    // defaults, and the member order differs from the one written back.
    const Habit read = Habit::fromJson(Json::parse(R"({"start": "2024-01-02", "name": "Walk", "id": 7,
                                                       "area": null, "archived": "true", "note": 1.5})"));
    EXPECT_EQ(read.id(), QStringLiteral("7"));
    EXPECT_EQ(read.area(), QStringLiteral("Health"));
    EXPECT_EQ(read.kind(), QStringLiteral("build"));
    EXPECT_EQ(read.time(), QStringLiteral("Any time"));
    EXPECT_EQ(read.note(), QStringLiteral("1.5"));
    EXPECT_FALSE(read.archived()); // only the JSON literal true archives
    EXPECT_EQ(json::dump(read.toJson()),
              QStringLiteral(R"({"id":"7","name":"Walk","area":"Health","kind":"build","time":"Any time","tiny":"",)"
                             R"("cue":"","tip":"","note":"1.5","start":"2024-01-02","archived":false})"));
    const Habit archived = Habit::fromJson(Json::parse(R"({"id": "h1", "archived": true})"));
    EXPECT_TRUE(archived.archived());
    EXPECT_EQ(Habit::fromJson(archived.toJson()), archived);
}

TEST(Habit, FromTemplateAndCopyWith)
{
    const Json tpl = habitfixtures::installed().templates().at(1);
    ASSERT_EQ(json::text(tpl, "kind"), QStringLiteral("break"));
    // One minute before midnight still gives the same day as the start, since only the date of the
    // time passed in is kept.
    const Habit h = Habit::fromTemplate(tpl, QStringLiteral("h9"), QDateTime(today, QTime(23, 59)));
    EXPECT_EQ(h.id(), QStringLiteral("h9"));
    EXPECT_EQ(h.name(), json::text(tpl, "name"));
    EXPECT_EQ(h.note(), json::text(tpl, "note"));
    EXPECT_EQ(h.start(), QStringLiteral("2024-06-12"));
    EXPECT_TRUE(h.isBreak());
    EXPECT_FALSE(h.archived());

    // The values are name, area, kind, time, tiny, cue and start. An empty start keeps the old
    // one.
    const Habit edited = h.copyWith({QStringLiteral("n"), QStringLiteral("Mind"), QStringLiteral("build"),
                                     QStringLiteral("Night"), QStringLiteral("t"), QStringLiteral("c"), std::nullopt});
    EXPECT_EQ(edited.id(), h.id());
    EXPECT_EQ(edited.tip(), h.tip());
    EXPECT_EQ(edited.note(), h.note());
    EXPECT_EQ(edited.start(), h.start());
    EXPECT_EQ(edited.name(), QStringLiteral("n"));
    EXPECT_FALSE(edited.isBreak());
    Habit::Changes restart{h.name(), h.area(), h.kind(), h.time(), h.tiny(), h.cue(), QStringLiteral("2024-07-01")};
    EXPECT_EQ(h.copyWith(restart).start(), QStringLiteral("2024-07-01"));
}
