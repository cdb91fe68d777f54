#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The key of a calendar day, "YYYY-MM-DD": the year as its plain number, month and day zero-padded.
// Days are walked with QDate::addDays, never by adding 24 hours to a local midnight.
QString dayKey(const QDate& day);
inline QString dayKey(const QDateTime& moment)
{
    return dayKey(moment.date());
}

// The day a key names; nullopt for anything that is not exactly such a key of a real date.
std::optional<QDate> parseDayKey(const QString& key);

// The run of consecutive counted days ending today, or ending yesterday while today is not counted yet
// (a day still in progress does not break the run).
int streak(const QSet<QString>& days, const QDate& today);
inline int streak(const QSet<QString>& days, const QDateTime& now)
{
    return streak(days, now.date());
}

// The `count` calendar days that end on `last`, oldest first.
QList<QDate> daysEndingOn(const QDate& last, int count);
