#pragma once

#include "utils/Json.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// One habit of the user. A value: a change makes a new Habit through copyWith.
class Habit final
{
public:
    Habit() = default;
    Habit(QString id, QString name, QString area, QString kind, QString time, QString tiny, QString cue, QString tip,
          QString note, QString start, bool archived);

    // The stored form read back: text forms, with defaults for a missing or null area, kind and time.
    static Habit fromJson(const Json& map);
    // A library habit that starts on the day of `now`.
    static Habit fromTemplate(const Json& tpl, const QString& id, const QDateTime& now);
    // Members in the stored order: id, name, area, kind, time, tiny, cue, tip, note, start, archived.
    Json toJson() const;

    // What the habit editor changes; start stays as it was when none is given.
    struct Changes
    {
        QString name;
        QString area;
        QString kind;
        QString time;
        QString tiny;
        QString cue;
        std::optional<QString> start;
    };
    Habit copyWith(const Changes& changes) const;

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& area() const { return m_area; }
    const QString& kind() const { return m_kind; }
    const QString& time() const { return m_time; }
    const QString& tiny() const { return m_tiny; }
    const QString& cue() const { return m_cue; }
    const QString& tip() const { return m_tip; }
    const QString& note() const { return m_note; }
    const QString& start() const { return m_start; }
    bool archived() const { return m_archived; }
    // Every kind other than "break" behaves as "build".
    bool isBreak() const { return m_kind == QLatin1String("break"); }

    bool operator==(const Habit&) const = default;

private:
    QString m_id;
    QString m_name;
    QString m_area;
    QString m_kind;
    QString m_time;
    QString m_tiny;
    QString m_cue;
    QString m_tip;
    QString m_note;
    QString m_start;
    bool m_archived = false;
};

enum class DayStatus { None, Done, Held, Slip, Other };

// Appends `s` as a JSON string, escaped exactly as json::dump escapes it.
void appendJsonString(QString& out, const QString& s);
DayStatus dayStatusOf(const QString& status);

// The day statuses of one habit: day key -> status text, kept in stored order so that a rewrite gives the
// same text back. Looking a calendar day up goes through an index, as the rules walk years of days.
class DayLog final
{
public:
    using Entry = std::pair<QString, QString>;

    // Member names and values in their text form; anything but an object gives an empty log.
    static DayLog fromJson(const Json& obj);
    Json toJson() const;
    // The compact JSON text of toJson(), kept until the log changes: a save rewrites years of marks of every
    // habit, of which one has changed.
    const QString& jsonText() const;

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const QList<Entry>& entries() const { return m_entries; }
    // The status text under a key, empty when unmarked.
    QString value(const QString& key) const;
    QString value(const QDate& day) const;
    DayStatus status(const QDate& day) const;

    // A new key goes to the end; an existing one keeps its place.
    void set(const QString& key, const QString& status);
    void remove(const QString& key);

    bool operator==(const DayLog& other) const { return m_entries == other.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_pos;
    QHash<qint64, DayStatus> m_byDay; // Julian day -> status, for keys written as dayKey writes them
    mutable QString m_text;
    mutable bool m_textValid = false;
};

// The day logs of all habits, by habit id, in stored order.
class HabitLogs final
{
public:
    // Member values that are not objects are skipped and counted in `skipped`.
    static HabitLogs fromJson(const Json& obj, int* skipped = nullptr);
    // The same from JSON text, read as a stream: nullopt when the text is not JSON or not an object.
    static std::optional<HabitLogs> parse(const QString& text, int* skipped = nullptr);
    Json toJson() const;
    QString jsonText() const; // the compact JSON text of toJson()

    // A fixed empty log when the habit has no entry.
    const DayLog& of(const QString& id) const;
    bool contains(const QString& id) const { return m_pos.contains(id); }
    // The habit's log, made empty at the end when it has none. The reference lasts until the next entry()
    // or remove().
    DayLog& entry(const QString& id);
    void remove(const QString& id);
    QStringList ids() const;
    qsizetype size() const { return m_logs.size(); }
    bool operator==(const HabitLogs& other) const { return m_logs == other.m_logs; }

private:
    QList<std::pair<QString, DayLog>> m_logs;
    QHash<QString, qsizetype> m_pos;
};
