#pragma once

#include "utils/Json.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <limits>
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
// same text back. A key written as dayKey writes it, with one of the statuses the app writes, is a mark of
// twelve bytes (its Julian day and a code, and its place among the days); any other key or status text is kept
// as it is in a side table. Looking a calendar day up is a binary search over the days, as the rules walk years
// of them. No cache: a copy handed to another thread shares only what copy-on-write keeps apart.
class DayLog final
{
public:
    using Entry = std::pair<QString, QString>;

    // Member names and values in their text form; anything but an object gives an empty log.
    static DayLog fromJson(const Json& obj);
    Json toJson() const;
    // The compact JSON text of toJson().
    QString jsonText() const;
    // The same text as UTF-8, appended to `out`.
    void appendJson(QByteArray& out) const;

    bool isEmpty() const { return m_marks.isEmpty(); }
    qsizetype size() const { return m_marks.size(); }
    // The key and status text at `i` of the stored order.
    Entry entry(qsizetype i) const;
    QList<Entry> entries() const;
    // The status text under a key, empty when unmarked.
    QString value(const QString& key) const;
    QString value(const QDate& day) const;
    DayStatus status(const QDate& day) const;

    // A new key goes to the end; an existing one keeps its place.
    void set(const QString& key, const QString& status);
    void remove(const QString& key);
    // Gives back the room kept for growth, once a log has been read.
    void squeeze();

    bool operator==(const DayLog& other) const;

private:
    // A day key's Julian day, or kNoDay with the key in the side table; a status code below kOdd, or kOdd plus
    // the place of its text in the side table.
    struct Mark
    {
        qint32 day;
        quint32 text;
    };
    struct Odd
    {
        QString key; // only for a mark of no day
        QString status;
    };
    static constexpr qint32 kNoDay = std::numeric_limits<qint32>::min();
    static constexpr quint32 kOdd = 3;

    qsizetype find(const QString& key) const;
    qsizetype findDay(qint32 day) const;
    QString keyAt(qsizetype i) const;
    QString statusAt(qsizetype i) const;
    void setAt(qsizetype i, const QString& status);
    void dropOdd(quint32 text);

    QList<Mark> m_marks;            // in stored order
    QList<qint32> m_byDay;          // the places of the marks that have a day, by day
    QList<Odd> m_odd;               // what does not fit a mark
    QHash<QString, qint32> m_keyed; // key -> place, for keys that name no day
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
    QString jsonText() const;    // the compact JSON text of toJson()
    QByteArray jsonUtf8() const; // the same as UTF-8, made straight from the marks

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
