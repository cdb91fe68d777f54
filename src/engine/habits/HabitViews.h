#pragma once

// What the habit screens decide, apart from drawing: counts, sections, card states, the editor's answer,
// progress figures and scorecard edits. Texts answered here are already translated.

#include "engine/habits/Habit.h"
#include "engine/habits/HabitData.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The habit-stacking sentence: "When {cue}: {tiny}." for a break habit, "After {cue}, I will {tiny}."
// (tiny in lower case) for any other.
QString stackLine(const Habit& habit);

// Milliseconds from `now` to the next local midnight, when the Today tab draws a new day.
qint64 msUntilNextMidnight(const QDateTime& now);

// Today tab: {a} good today among {b} active habits; every active habit counts, whatever its time.
struct TodayCount
{
    int done = 0;
    int total = 0;
};
TodayCount todayCount(const QList<Habit>& active, const HabitLogs& logs, const QDate& today);
QString todayCountText(const TodayCount& count); // "{a} of {b} done"

// One section per time of the document that has active habits, in the document's order; a habit whose time
// is not among `times` is in no section.
struct TimeSection
{
    QString time;
    QList<Habit> habits;
};
std::vector<TimeSection> todaySections(const QStringList& times, const QList<Habit>& active);

// What one habit card shows for the day it was drawn.
struct HabitCardView
{
    QString status;        // today's status text, empty when unmarked
    int streak = 0;        // the flame shows when above 0
    bool alert = false;    // the never-miss-twice line
    bool checkbox = false; // build habits have a checkbox, break habits the held / slipped chips
    bool checked = false;  // "done" today (build)
    bool held = false;     // "held" today (break)
    bool slipped = false;  // "slip" today (break)
    bool note = false;     // the caution line
};
HabitCardView habitCardView(const Habit& habit, const DayLog& log, const QDate& today);

// A control of the card switched on or off: the status to mark (none unmarks the day) and what follows.
enum class CardControl { Done, Held, Slipped };
struct CardOutcome
{
    std::optional<QString> status;
    bool celebrate = false;
    bool slipHelp = false;
};
CardOutcome cardToggle(CardControl control, bool on);

// My habits tab: the templates of the area filter (all of them for none), in document order.
std::vector<Json> libraryTemplates(const HabitData& data, const std::optional<QString>& area);
// A template is added while a habit of the store (archived ones too) has its name, compared untranslated.
bool templateAdded(const Json& tpl, const QList<Habit>& habits);

// The habit editor's working values.
struct EditorValues
{
    QString name;
    QString cue;
    QString tiny;
    QString area;
    QString kind;
    QString time;
    bool restart = false;
};
// The fields start with the translated texts of the habit; a new habit starts empty, in the first area,
// as "build", at the last time of day.
EditorValues editorStart(const HabitData& data, const Habit* habit);
// "Save" closes the sheet only with a name that is not blank.
bool editorCanSave(const EditorValues& values);
// The record "Save" stores: for an existing habit a field still equal to the translation of its stored text
// keeps the stored (English) text, any other field is stored trimmed; a restart moves the start to today.
// A new habit takes `newId`, empty tip and note, and starts today.
Habit editorSave(const EditorValues& values, const Habit* existing, const QString& newId, const QDate& today);

// Progress tab: one habit's challenge figures and its last fourteen days.
struct StripDay
{
    enum Shade { Neutral, Good, Slip };
    QDate day;
    Shade shade = Neutral;
    QString tooltip; // day/month without leading zeros, e.g. "5/3"
};
struct ProgressView
{
    int day = 0;
    int days = 0;
    int kept = 0;
    int rate = 0;
    double ring = 0;                  // day / days
    std::optional<QString> milestone; // the milestone's text, untranslated
    std::vector<StripDay> strip;      // oldest first, today last
};
ProgressView progressView(const HabitData& data, const Habit& habit, const DayLog& log, const QDate& today);

// Learn tab: scorecard edits answer a changed copy; the held list is never changed in place.
QString scoreText(const Json& entry);
QString scoreMark(const Json& entry);   // "=" when the entry has none
QString shownMark(const QString& mark); // the stored "-" is shown as the minus sign
// Nothing for a blank text; otherwise the list with {"text": trimmed, "mark": "="} appended.
std::optional<std::vector<Json>> scorecardAdd(const std::vector<Json>& list, const QString& typed);
std::vector<Json> scorecardSetMark(const std::vector<Json>& list, qsizetype index, const QString& mark);
std::vector<Json> scorecardRemove(const std::vector<Json>& list, qsizetype index);
