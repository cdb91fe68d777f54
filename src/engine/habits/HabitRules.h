#pragma once

#include "engine/habits/Habit.h"

#include <QDate>
#include <QDateTime>
#include <optional>

class HabitData;

// The day rules of a habit over its log. "Today" is the calendar day of `now`; days are calendar days
// (QDate::addDays), so a day of 23 or 25 hours is still one day. A start that is not a valid day key is
// treated like a start still to come: nothing counts until the challenge is restarted.

// "held" for a break habit, "done" for any other kind.
bool isGoodDay(const Habit& habit, DayStatus status);
bool isGoodDay(const Habit& habit, const QString& status);

// Consecutive good days back from today, or from yesterday while today is not good yet; never before the start.
int habitStreak(const Habit& habit, const DayLog& log, const QDate& today);
// The habit began at least two days ago and neither yesterday nor today is good.
bool neverMissTwiceAlert(const Habit& habit, const DayLog& log, const QDate& today);
// Good days among the last seven (today included) that are not before the start, as a rounded percentage.
int recentRate(const Habit& habit, const DayLog& log, const QDate& today);
// The start is day 1; 0 before it; stays at `days` after the last day.
int challengeDay(const Habit& habit, const QDate& today, int days);
// Good days among the challenge days so far.
int challengeDone(const Habit& habit, const DayLog& log, const QDate& today, int days);
// The last listed milestone whose "day" is at most `day` (the listed order decides, not the largest day).
std::optional<Json> milestoneFor(const HabitData& data, int day);

inline int habitStreak(const Habit& habit, const DayLog& log, const QDateTime& now)
{
    return habitStreak(habit, log, now.date());
}
inline bool neverMissTwiceAlert(const Habit& habit, const DayLog& log, const QDateTime& now)
{
    return neverMissTwiceAlert(habit, log, now.date());
}
inline int recentRate(const Habit& habit, const DayLog& log, const QDateTime& now)
{
    return recentRate(habit, log, now.date());
}
inline int challengeDay(const Habit& habit, const QDateTime& now, int days)
{
    return challengeDay(habit, now.date(), days);
}
inline int challengeDone(const Habit& habit, const DayLog& log, const QDateTime& now, int days)
{
    return challengeDone(habit, log, now.date(), days);
}
