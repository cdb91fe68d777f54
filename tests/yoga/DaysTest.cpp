/*
 * Pins down day keys, streaks and day lists with fixed dates, so no result depends on the real
 * clock. Practice days are given to streak as a set of text keys, together with the day to count
 * back from. Several cases cross a month end or the leap day of 2024.
 */
#include "utils/DayKey.h"

#include <gtest/gtest.h>

namespace {

QSet<QString> keysOf(const QDate& today, std::initializer_list<int> daysBack)
{
    QSet<QString> out;
    for (int back : daysBack)
        out.insert(dayKey(today.addDays(-back)));
    return out;
}

} // namespace

TEST(DayKey, WritesPaddedMonthAndDayAndThePlainYear)
{
    EXPECT_EQ(dayKey(QDate(2026, 3, 5)), QStringLiteral("2026-03-05"));
    EXPECT_EQ(dayKey(QDate(2026, 12, 9)), QStringLiteral("2026-12-09"));
    // Only the month and day are padded: year 999 keeps its three digits.
    EXPECT_EQ(dayKey(QDate(999, 1, 1)), QStringLiteral("999-01-01"));
    // The date-time's own calendar day, whatever its zone.
    EXPECT_EQ(dayKey(QDateTime(QDate(2024, 1, 1), QTime(23, 59), Qt::UTC)), QStringLiteral("2024-01-01"));
    EXPECT_EQ(parseDayKey(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    EXPECT_FALSE(parseDayKey(QStringLiteral("2023-02-29")).has_value());
    EXPECT_FALSE(parseDayKey(QStringLiteral("2024-2-9")).has_value());
}

TEST(Streak, CountsTheRunEndingTodayOrYesterday)
{
    const QDate today(2024, 3, 5);
    struct Case
    {
        const char* what;
        std::initializer_list<int> daysBack;
        int expected;
    };
    // Today may still be missing: {1, 2} counts 2, but {2} alone counts 0 because yesterday is
    // missing as well.
    const Case cases[] = {
        {"nothing counted", {}, 0},
        {"only yesterday", {1}, 1},
        {"today and yesterday", {0, 1}, 2},
        {"only today", {0}, 1},
        {"yesterday and the day before, today not yet", {1, 2}, 2},
        {"a missing day ends the run", {0, 1, 3, 4}, 2},
        {"two days ago alone is no run", {2}, 0},
        {"across a month end", {0, 1, 2, 3, 4, 5, 6}, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(streak(keysOf(today, c.daysBack), today), c.expected) << c.what;
    // Across a leap day: 1 March back to 27 February.
    EXPECT_EQ(streak(keysOf(QDate(2024, 3, 1), {0, 1, 2, 3}), QDate(2024, 3, 1)), 4);
}

TEST(DaysEndingOn, ListsCalendarDaysOldestFirst)
{
    // The last day is included, so the four days are 28 and 29 February, 1 and 2 March.
    const auto days = daysEndingOn(QDate(2024, 3, 2), 4);
    ASSERT_EQ(days.size(), 4);
    EXPECT_EQ(days.front(), QDate(2024, 2, 28));
    EXPECT_EQ(days.back(), QDate(2024, 3, 2));
    EXPECT_TRUE(daysEndingOn(QDate(2024, 3, 2), 0).isEmpty());
}
