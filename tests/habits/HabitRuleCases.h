#pragma once

// The habit rules as one table, shared by the habit tests and the tests that run in a zone whose clocks
// change: every day is given relative to "today", so the answers are the same in every zone.

#include "engine/habits/Habit.h"
#include "engine/habits/HabitRules.h"
#include "utils/DayKey.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>
#include <vector>

namespace habitcases {

struct Marks
{
    int from; // days relative to today, inclusive
    int to;
    const char* status;
};

struct RuleCase
{
    const char* what;
    const char* kind;
    int start; // days relative to today; an absent start is written as an empty text
    bool noStart;
    std::vector<Marks> marks;
    int streak;
    bool alert;
    int rate;
    int day; // challenge day of a 66-day challenge
    int kept;
};

inline const std::vector<RuleCase>& ruleCases()
{
    static const std::vector<RuleCase> cases = {
        {"build, done the two days before today", "build", -10, false, {{-2, -1, "done"}}, 2, false, 29, 11, 2},
        {"build, and today done too", "build", -10, false, {{-2, 0, "done"}}, 3, false, 43, 11, 3},
        {"break, held three days, slipped today",
         "break",
         -10,
         false,
         {{-3, -1, "held"}, {0, 0, "slip"}},
         3,
         false,
         43,
         11,
         3},
        {"break, yesterday unmarked, slipped today",
         "break",
         -10,
         false,
         {{-3, -2, "held"}, {0, 0, "slip"}},
         0,
         true,
         29,
         11,
         2},
        {"started yesterday, nothing good", "build", -1, false, {{-1, -1, "slip"}}, 0, false, 0, 2, 0},
        {"started today, unmarked", "build", 0, false, {}, 0, false, 0, 1, 0},
        {"started today, done", "build", 0, false, {{0, 0, "done"}}, 1, false, 100, 1, 1},
        {"started three days ago, two good of four",
         "build",
         -3,
         false,
         {{-3, -3, "done"}, {-1, -1, "done"}},
         1,
         false,
         50,
         4,
         2},
        {"start in the future (clock set back)", "build", 3, false, {{-2, 0, "done"}}, 0, false, 0, 0, 0},
        {"build marked held is not good", "build", -5, false, {{-1, 0, "held"}}, 0, true, 0, 6, 0},
        {"break marked done is not good", "break", -5, false, {{-1, 0, "done"}}, 0, true, 0, 6, 0},
        {"unknown statuses are not good",
         "build",
         -5,
         false,
         {{-2, -2, "DONE"}, {-1, -1, "yes"}, {0, 0, "done "}},
         0,
         true,
         0,
         6,
         0},
        {"good days before the start never count", "build", -2, false, {{-6, 0, "done"}}, 3, false, 100, 3, 3},
        {"after the challenge the day stays at its length",
         "build",
         -100,
         false,
         {{-100, 0, "done"}},
         101,
         false,
         100,
         66,
         66},
        {"kind other than break behaves as build", "other", -4, false, {{0, 0, "done"}}, 1, false, 20, 5, 1},
        {"no start: nothing counts", "build", 0, true, {{-3, 0, "done"}}, 0, false, 0, 0, 0},
    };
    return cases;
}

inline Habit habitOf(const RuleCase& c, const QDate& today)
{
    return Habit(QStringLiteral("h1"), QStringLiteral("Walk"), QStringLiteral("Health"), QString::fromLatin1(c.kind),
                 QStringLiteral("Any time"), QString(), QString(), QString(), QString(),
                 c.noStart ? QString() : dayKey(today.addDays(c.start)), false);
}

inline DayLog logOf(const RuleCase& c, const QDate& today)
{
    DayLog log;
    for (const Marks& m : c.marks)
        for (int d = m.from; d <= m.to; ++d)
            log.set(dayKey(today.addDays(d)), QString::fromLatin1(m.status));
    return log;
}

// Every case of the table, checked against every rule as seen at `now` (its date is the cases' today).
inline void expectRuleTable(const QDateTime& now)
{
    for (const RuleCase& c : ruleCases()) {
        SCOPED_TRACE(c.what);
        const Habit habit = habitOf(c, now.date());
        const DayLog log = logOf(c, now.date());
        EXPECT_EQ(habitStreak(habit, log, now), c.streak);
        EXPECT_EQ(neverMissTwiceAlert(habit, log, now), c.alert);
        EXPECT_EQ(recentRate(habit, log, now), c.rate);
        EXPECT_EQ(challengeDay(habit, now, 66), c.day);
        EXPECT_EQ(challengeDone(habit, log, now, 66), c.kept);
    }
}

} // namespace habitcases
