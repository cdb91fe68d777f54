#pragma once

#include "utils/Json.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>

class PracticeStore;
class YogaData;

// What the Sadhana tab shows for one moment: the streak and this week's minutes, today's focus and practice
// ticks, and the last 28 days. Everything is taken from the store and the document when it is built.
class SadhanaDay final
{
public:
    struct Tile
    {
        QDate date;
        bool counted = false;
        bool today = false;
        QString tooltip;    // "7/3": day and month without leading zeros
        qint64 minutes = 0; // practised in the app that day, all kinds together, rounded
    };

    SadhanaDay(const PracticeStore& store, const YogaData& data, const QDateTime& now);

    const QDate& day() const { return m_day; }
    // The day has moved on since this was built: what is drawn is no longer today's record.
    bool isStale(const QDateTime& now) const { return now.date() != m_day; }

    int streak() const { return m_streak; }
    qint64 pranayamaMinutes() const { return m_pranayama; }
    qint64 yogaMinutes() const { return m_yoga; }
    qint64 meditationMinutes() const { return m_meditation; } // meditation and japa, each already rounded

    const Json& record() const { return m_record; }
    const QStringList& done() const { return m_done; }
    // Practices ticked because the app logged a matching session today; never written into "done".
    const QSet<QString>& autoTicks() const { return m_auto; }
    bool isTicked(const QString& practice) const { return m_auto.contains(practice) || m_done.contains(practice); }

    bool hasFocus() const;
    bool focusKept() const;
    // The yama or niyama of today's focus, or the first of them when the focus names none; null for no list.
    const Json* focusEntry() const { return m_focus >= 0 ? &m_yamaNiyama[size_t(m_focus)] : nullptr; }
    bool isFocusChip(const Json& entry) const;

    const QList<Tile>& tiles() const { return m_tiles; }

private:
    QDate m_day;
    int m_streak = 0;
    qint64 m_pranayama = 0;
    qint64 m_yoga = 0;
    qint64 m_meditation = 0;
    Json m_record;
    QStringList m_done;
    QSet<QString> m_auto;
    Json m_yamaNiyama;
    int m_focus = -1; // an index, so that a copy points into its own list
    QList<Tile> m_tiles;
};

// The tab's changes. Each starts from the store's record of the day it is made on, never from a copy drawn
// earlier, so a tick given after midnight lands on the new day without carrying the old day's ticks.
QCoro::Task<bool> tickPractice(PracticeStore& store, const QString& practice, bool on);
QCoro::Task<bool> chooseFocus(PracticeStore& store, const Json& key);
QCoro::Task<bool> keepFocus(PracticeStore& store, bool kept);
