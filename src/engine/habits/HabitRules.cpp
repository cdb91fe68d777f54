/*
 * Judges a habit's logged days and derives the figures shown from them: streak, missed-days alert,
 * seven-day rate and challenge progress. The walks over days share one test, whether the status is
 * the good one for the habit's kind, and none counts a day before the parsed start. Nothing here
 * writes to the log.
 */
#include "engine/habits/HabitRules.h"

#include "engine/habits/HabitData.h"
#include "utils/DayKey.h"

#include <algorithm>

namespace {

std::optional<QDate> startOf(const Habit& habit)
{
    return parseDayKey(habit.start());
}

bool good(const Habit& habit, const DayLog& log, const QDate& day)
{
    return isGoodDay(habit, log.status(day));
}

} // namespace

bool isGoodDay(const Habit& habit, DayStatus status)
{
    return habit.isBreak() ? status == DayStatus::Held : status == DayStatus::Done;
}

bool isGoodDay(const Habit& habit, const QString& status)
{
    return isGoodDay(habit, dayStatusOf(status));
}

int habitStreak(const Habit& habit, const DayLog& log, const QDate& today)
{
    const auto start = startOf(habit);
    if (!start || !today.isValid())
        return 0;
    // A today that is not good yet does not break the streak: three good days up to yesterday read
    // 3, and marking today makes it 4.
    QDate d = good(habit, log, today) ? today : today.addDays(-1);
    int n = 0;
    while (d.isValid() && d >= *start && good(habit, log, d)) {
        ++n;
        d = d.addDays(-1);
    }
    return n;
}

bool neverMissTwiceAlert(const Habit& habit, const DayLog& log, const QDate& today)
{
    const auto start = startOf(habit);
    if (!start || !today.isValid())
        return false;
    const QDate yesterday = today.addDays(-1);
    return *start < yesterday && !good(habit, log, yesterday) && !good(habit, log, today);
}

int recentRate(const Habit& habit, const DayLog& log, const QDate& today)
{
    const auto start = startOf(habit);
    if (!start || !today.isValid())
        return 0;
    int looked = 0;
    int kept = 0;
    for (int i = 0; i < 7; ++i) {
        const QDate d = today.addDays(-i);
        // The walk runs backwards, so the first day before the start ends it. A habit begun two
        // days ago is measured over 3 days, not 7.
        if (d < *start)
            break;
        ++looked;
        if (good(habit, log, d))
            ++kept;
    }
    // A start still to come leaves no day to divide by. Otherwise 2 kept of 3 gives (400 + 3) / 6
    // = 67.
    if (looked == 0)
        return 0;
    // Half away from zero in whole numbers (no seven-day share lands on a half anyway).
    return (kept * 200 + looked) / (2 * looked);
}

int challengeDay(const Habit& habit, const QDate& today, int days)
{
    const auto start = startOf(habit);
    if (!start || !today.isValid() || days <= 0)
        return 0;
    const qint64 day = start->daysTo(today) + 1;
    return static_cast<int>(std::clamp<qint64>(day, 0, days));
}

int challengeDone(const Habit& habit, const DayLog& log, const QDate& today, int days)
{
    const int n = challengeDay(habit, today, days);
    if (n == 0)
        return 0;
    // A non-zero challenge day proves that the start parsed, so it can be dereferenced unchecked.
    const QDate start = *startOf(habit);
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (good(habit, log, start.addDays(i)))
            ++kept;
    return kept;
}

std::optional<Json> milestoneFor(const HabitData& data, int day)
{
    std::optional<Json> found;
    // The default of day + 1 keeps a milestone without a usable "day" from matching.
    for (Json& m : data.milestones())
        if (json::integer(m, "day", day + 1) <= day)
            found = std::move(m);
    return found;
}
