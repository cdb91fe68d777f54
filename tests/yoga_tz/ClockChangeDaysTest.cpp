#include "utils/DayKey.h"

#include <gtest/gtest.h>

// 10 March 2024 has 23 hours in New York (02:00 jumps to 03:00), 3 November 2024 has 25.

TEST(ClockChangeDays, TheZoneIsInEffect)
{
    EXPECT_EQ(QDateTime(QDate(2024, 3, 9), QTime(12, 0)).offsetFromUtc(), -5 * 3600);
    EXPECT_EQ(QDateTime(QDate(2024, 3, 10), QTime(12, 0)).offsetFromUtc(), -4 * 3600);
}

TEST(ClockChangeDays, StreakCountsEveryCalendarDayOnce)
{
    QSet<QString> days;
    for (int d = 5; d <= 12; ++d)
        days.insert(dayKey(QDate(2024, 3, d)));
    // Just after midnight following the short day, and late on the short day itself.
    EXPECT_EQ(streak(days, QDateTime(QDate(2024, 3, 11), QTime(0, 30))), 7);
    EXPECT_EQ(streak(days, QDateTime(QDate(2024, 3, 10), QTime(23, 30))), 6);
    // The long day of November as well.
    QSet<QString> autumn;
    for (int d = 1; d <= 4; ++d)
        autumn.insert(dayKey(QDate(2024, 11, d)));
    EXPECT_EQ(streak(autumn, QDateTime(QDate(2024, 11, 4), QTime(0, 15))), 4);
    EXPECT_EQ(streak(autumn, QDateTime(QDate(2024, 11, 3), QTime(23, 45))), 3);
}

TEST(ClockChangeDays, DaysEndingOnNeitherSkipsNorRepeats)
{
    const auto days = daysEndingOn(QDateTime(QDate(2024, 3, 12), QTime(0, 30)).date(), 7);
    QStringList keys;
    for (const QDate& d : days)
        keys << dayKey(d);
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral("2024-03-06"), QStringLiteral("2024-03-07"), QStringLiteral("2024-03-08"),
                           QStringLiteral("2024-03-09"), QStringLiteral("2024-03-10"), QStringLiteral("2024-03-11"),
                           QStringLiteral("2024-03-12")}));
}
