/*
 * Checks that streaks, challenge days, the day strip and the midnight timer count calendar days
 * and not blocks of 24 hours. The moments are picked close to midnight on and after the two New
 * York clock changes, where the two ways of counting part. All of it depends on the process
 * running in that zone, which the first test confirms.
 */
#include "engine/habits/HabitRules.h"
#include "engine/habits/HabitViews.h"
#include "habits/HabitFixtures.h"
#include "habits/HabitRuleCases.h"
#include "utils/DayKey.h"

#include <gtest/gtest.h>

// 10 March 2024 has 23 hours in New York (02:00 jumps to 03:00), 3 November 2024 has 25.

using namespace habitcases;

TEST(HabitClockChange, TheZoneIsInEffect)
{
    // The offset must differ between the two noons. In a zone without this change the other tests
    // could pass without ever crossing a short or long day.
    EXPECT_EQ(QDateTime(QDate(2024, 3, 9), QTime(12, 0)).offsetFromUtc(), -5 * 3600);
    EXPECT_EQ(QDateTime(QDate(2024, 3, 10), QTime(12, 0)).offsetFromUtc(), -4 * 3600);
}

TEST(HabitClockChange, TheRuleTableGivesTheSameAnswersAroundTheChanges)
{
    // Taking 24 hours off would go wrong here: 00:30 on 11 March would land at 23:30 on the 9th,
    // skipping the short day, and 23:45 on 3 November would stay on the 3rd, at 00:45.
    const QDateTime moments[] = {
        QDateTime(QDate(2024, 3, 11), QTime(0, 30)), QDateTime(QDate(2024, 3, 10), QTime(23, 30)),
        QDateTime(QDate(2024, 3, 10), QTime(3, 30)), QDateTime(QDate(2024, 3, 12), QTime(0, 0)),
        QDateTime(QDate(2024, 11, 4), QTime(0, 15)), QDateTime(QDate(2024, 11, 3), QTime(23, 45)),
    };
    for (const QDateTime& now : moments) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        expectRuleTable(now);
    }
}

TEST(HabitClockChange, EveryCalendarDayCountsOnceAcrossTheShortDay)
{
    const Habit walk(QStringLiteral("h1"), QStringLiteral("Walk"), QStringLiteral("Health"), QStringLiteral("build"),
                     QStringLiteral("Any time"), QString(), QString(), QString(), QString(),
                     QStringLiteral("2024-03-01"), false);
    DayLog log;
    for (int d = 1; d <= 11; ++d)
        log.set(dayKey(QDate(2024, 3, d)), QStringLiteral("done"));
    const QDateTime afterMidnight(QDate(2024, 3, 11), QTime(0, 30));
    EXPECT_EQ(habitStreak(walk, log, afterMidnight), 11);
    // The start day is day 1, so 1 March to 11 March gives day 11.
    EXPECT_EQ(challengeDay(walk, afterMidnight, 66), 11);
    EXPECT_EQ(challengeDone(walk, log, afterMidnight, 66), 11);
    EXPECT_EQ(recentRate(walk, log, afterMidnight), 100);
    // Seen from the 10th, the mark on the 11th lies ahead and does not count.
    EXPECT_EQ(habitStreak(walk, log, QDateTime(QDate(2024, 3, 10), QTime(23, 30))), 10);

    // Yesterday of 11 March is the short day itself, not the 9th.
    const Habit smoking(QStringLiteral("h2"), QStringLiteral("Smoking"), QStringLiteral("Health"),
                        QStringLiteral("break"), QStringLiteral("Any time"), QString(), QString(), QString(), QString(),
                        QStringLiteral("2024-03-08"), false);
    DayLog slips;
    slips.set(QStringLiteral("2024-03-09"), QStringLiteral("held"));
    slips.set(QStringLiteral("2024-03-11"), QStringLiteral("slip"));
    // The 10th has no mark, so the alert shows. Taking the 9th for yesterday would find "held" and
    // hide it.
    EXPECT_TRUE(neverMissTwiceAlert(smoking, slips, afterMidnight));
    EXPECT_EQ(habitStreak(smoking, slips, afterMidnight), 0);
    slips.set(QStringLiteral("2024-03-10"), QStringLiteral("held"));
    EXPECT_FALSE(neverMissTwiceAlert(smoking, slips, afterMidnight));
    // The slip of today adds nothing but does not end the run, which is counted back from
    // yesterday: the 10th and the 9th.
    EXPECT_EQ(habitStreak(smoking, slips, afterMidnight), 2);
}

TEST(HabitClockChange, TheStripAndTheMidnightRedrawFollowCalendarDays)
{
    const Habit walk(QStringLiteral("h1"), QStringLiteral("Walk"), QStringLiteral("Health"), QStringLiteral("build"),
                     QStringLiteral("Any time"), QString(), QString(), QString(), QString(),
                     QStringLiteral("2024-03-01"), false);
    // Fourteen days ending on 12 March begin on 28 February, so the strip crosses the short day.
    const auto view = progressView(habitfixtures::installed(), walk, DayLog(), QDate(2024, 3, 12));
    ASSERT_EQ(view.strip.size(), 14u);
    for (size_t i = 1; i < view.strip.size(); ++i)
        EXPECT_EQ(view.strip[i - 1].day.addDays(1), view.strip[i].day);
    EXPECT_EQ(view.strip.back().day, QDate(2024, 3, 12));

    // From 00:30 a 23-hour day has 22 h 30 min left, and a 25-hour day 24 h 30 min.
    EXPECT_EQ(msUntilNextMidnight(QDateTime(QDate(2024, 3, 10), QTime(0, 30))), (22 * 60 + 30) * 60 * 1000LL);
    EXPECT_EQ(msUntilNextMidnight(QDateTime(QDate(2024, 11, 3), QTime(0, 30))), (24 * 60 + 30) * 60 * 1000LL);
    // The start is the local day: in UTC this moment is already 11 March.
    EXPECT_EQ(
        Habit::fromTemplate(Json::object(), QStringLiteral("h"), QDateTime(QDate(2024, 3, 10), QTime(23, 30))).start(),
        QStringLiteral("2024-03-10"));
}
