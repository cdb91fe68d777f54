#pragma once

#include "engine/habits/Habit.h"
#include "platform/Preferences.h"
#include "store/StoredValues.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class Clock;

// One scorecard row: its members as stored ("text", then "mark" "+", "=" or "-"), all texts.
using Scorecard = std::vector<Json>;

// The user's habits, their day statuses and the habit scorecard, kept under "hb.habits", "hb.log" and
// "hb.scorecard". A mutator changes memory at once, saves all three keys in one transaction, emits changed()
// and answers whether the save reached the file. A failed save keeps the change in memory for this run, so the
// screens still show it, and the next save that works writes it. Until init() has read the stored state,
// changes stay in memory and are replaced by what init() reads.
class HabitStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HabitStore)

public:
    static inline const QString habitsKey = QStringLiteral("hb.habits");
    static inline const QString logKey = QStringLiteral("hb.log");
    static inline const QString scorecardKey = QStringLiteral("hb.scorecard");

    HabitStore(Preferences& prefs, const Clock& clock, QObject* parent = nullptr);
    // Waits for its saves in flight, so none of them is answered after it has gone.
    ~HabitStore() override;

    // Reads the three keys, each on its own: an unreadable key gives its empty part, a bad element is
    // skipped, and a habit without an id or with one already taken gets a fresh id. Whatever could not be
    // kept as stored is copied to a backup key (see backupKeyFor) by the first save, before it overwrites
    // the key. Never fails.
    QCoro::Task<> init();
    bool isLoaded() const { return m_loaded; }

    // All habits, archived ones too, in the order they were added.
    const QList<Habit>& habits() const { return m_habits; }
    // The habits not archived, in store order.
    QList<Habit> active() const;
    std::optional<Habit> habit(const QString& id) const;
    const HabitLogs& logs() const { return m_log; }
    // A fixed empty log when the habit has none.
    const DayLog& logOf(const QString& id) const { return m_log.of(id); }
    const Scorecard& scorecard() const { return m_scorecard; }

    // "h" and the microseconds since the epoch, made unique: never an id in the store or one given before.
    QString newId();

    // Each answers true when the change was saved.
    // Replaces the habit with the same id in its place, or appends it.
    QCoro::Task<bool> upsert(Habit habit);
    // Removes every habit with that id and its day statuses.
    QCoro::Task<bool> remove(QString id);
    // Sets the status of the day (dayKey), or removes it for none; the habit always keeps an entry.
    QCoro::Task<bool> mark(QString id, QDate day, std::optional<QString> status);
    QCoro::Task<bool> setScorecard(Scorecard list);

    // Where the unreadable stored value of `key` is kept: "<key>.unreadable", or a numbered one after it
    // when that key already holds a different value.
    QString backupKeyFor(const QString& key, const PrefValue& value) const;

    // The text of each key as save() writes it.
    QString habitsText() const;
    QString logText() const;
    QString scorecardText() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> saveAndNotify();
    void keepAside(const QString& key, const PrefValue& value);
    QString freshId(const QSet<QString>& taken);

    Preferences& m_prefs;
    const Clock& m_clock;
    bool m_loaded = false;
    QList<Habit> m_habits;
    HabitLogs m_log;
    Scorecard m_scorecard;
    qint64 m_lastIdMicros = 0;
    stored::Asides m_backups; // written with the next save
};
