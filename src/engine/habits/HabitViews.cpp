/*
 * Computes the values the habit screens show and the records they store, without drawing or saving
 * anything itself. Day figures come from the shared day rules, so a card, the Today count and the
 * progress strip agree on what a good day is. The editor works in a round trip: stored texts are
 * translated into working values, and saving has to map untouched ones back. List edits take a
 * const list and return a new one, which the caller has to keep.
 */
#include "engine/habits/HabitViews.h"

#include "engine/habits/HabitRules.h"
#include "i18n/I18n.h"
#include "utils/DayKey.h"

#include <QTimeZone>

QString stackLine(const Habit& habit)
{
    if (habit.isBreak())
        return tf("When {cue}: {tiny}.",
                  {{QStringLiteral("cue"), t(habit.cue())}, {QStringLiteral("tiny"), t(habit.tiny())}});
    // The text is translated before it is lower-cased, because the lookup needs the stored text in
    // its original case. The whole text is lowered, not just its first letter.
    return tf("After {cue}, I will {tiny}.",
              {{QStringLiteral("cue"), t(habit.cue())}, {QStringLiteral("tiny"), t(habit.tiny()).toLower()}});
}

qint64 msUntilNextMidnight(const QDateTime& now)
{
    // startOfDay knows the zone's transitions, so a 23- or 25-hour day ends where it really ends.
    const QDate tomorrow = now.date().addDays(1);
    QDateTime next;
    // A named zone or a fixed offset must be handed on explicitly, since the bare time spec
    // carries neither; local time and UTC need no more than the spec.
    switch (now.timeSpec()) {
    case Qt::TimeZone:
        next = tomorrow.startOfDay(now.timeZone());
        break;
    case Qt::OffsetFromUTC:
        next = tomorrow.startOfDay(Qt::OffsetFromUTC, now.offsetFromUtc());
        break;
    default:
        next = tomorrow.startOfDay(now.timeSpec());
        break;
    }
    // msecsTo answers 0 when either time is invalid; the floor of 1 keeps a timer set from this
    // value from firing again without any delay.
    return std::max<qint64>(1, now.msecsTo(next));
}

TodayCount todayCount(const QList<Habit>& active, const HabitLogs& logs, const QDate& today)
{
    TodayCount count;
    for (const Habit& h : active) {
        ++count.total;
        if (isGoodDay(h, logs.of(h.id()).status(today)))
            ++count.done;
    }
    return count;
}

QString todayCountText(const TodayCount& count)
{
    return tf("{a} of {b} done", {{QStringLiteral("a"), QString::number(count.done)},
                                  {QStringLiteral("b"), QString::number(count.total)}});
}

std::vector<TimeSection> todaySections(const QStringList& times, const QList<Habit>& active)
{
    std::vector<TimeSection> out;
    // Walking the times on the outside gives the sections the document's order, while the habits
    // inside each keep the order of the active list.
    for (const QString& time : times) {
        TimeSection section{time, {}};
        for (const Habit& h : active)
            if (h.time() == time)
                section.habits << h;
        if (!section.habits.isEmpty())
            out.push_back(std::move(section));
    }
    return out;
}

HabitCardView habitCardView(const Habit& habit, const DayLog& log, const QDate& today)
{
    HabitCardView v;
    v.status = log.value(today);
    v.streak = habitStreak(habit, log, today);
    v.alert = neverMissTwiceAlert(habit, log, today);
    v.checkbox = !habit.isBreak();
    const DayStatus s = dayStatusOf(v.status);
    // The status counts only if it fits the habit's kind: a "held" logged for a habit with a
    // checkbox shows neither a tick nor a chip.
    v.checked = v.checkbox && s == DayStatus::Done;
    v.held = !v.checkbox && s == DayStatus::Held;
    v.slipped = !v.checkbox && s == DayStatus::Slip;
    v.note = !habit.note().isEmpty();
    return v;
}

CardOutcome cardToggle(CardControl control, bool on)
{
    // Switching any control off gives the same empty outcome: no status, no celebration and no
    // slip help.
    if (!on)
        return {};
    switch (control) {
    case CardControl::Done:
        return {QStringLiteral("done"), true, false};
    case CardControl::Held:
        return {QStringLiteral("held"), true, false};
    case CardControl::Slipped:
        return {QStringLiteral("slip"), false, true};
    }
    return {};
}

std::vector<Json> libraryTemplates(const HabitData& data, const std::optional<QString>& area)
{
    std::vector<Json> out;
    // The accessor builds a fresh list, so its elements can be moved out without touching the
    // shared document.
    for (Json& tpl : data.templates())
        if (!area || json::text(tpl, "area") == *area)
            out.push_back(std::move(tpl));
    return out;
}

bool templateAdded(const Json& tpl, const QList<Habit>& habits)
{
    const QString name = json::text(tpl, "name");
    for (const Habit& h : habits)
        if (h.name() == name)
            return true;
    return false;
}

EditorValues editorStart(const HabitData& data, const Habit* habit)
{
    // QStringList::value answers an empty string for an index out of range, so an empty list of
    // areas or times (index -1) gives an empty field instead of a crash.
    if (!habit)
        return {
            {}, {}, {}, data.areas().value(0), QStringLiteral("build"), data.times().value(data.times().size() - 1)};
    // Area, kind and time are passed on untranslated, because sections and the library filter
    // compare such values with the document's own texts.
    return {t(habit->name()), t(habit->cue()), t(habit->tiny()), habit->area(), habit->kind(), habit->time()};
}

bool editorCanSave(const EditorValues& values)
{
    return !values.name.trimmed().isEmpty();
}

Habit editorSave(const EditorValues& v, const Habit* existing, const QString& newId, const QDate& today)
{
    if (!existing)
        return Habit(newId, v.name.trimmed(), v.area, v.kind, v.time, v.tiny.trimmed(), v.cue.trimmed(), QString(),
                     QString(), dayKey(today), false);
    // An untouched field still shows the translation of the stored text; storing that would turn a library
    // habit's English key into a translation that no other language can show.
    const auto keep = [](const QString& field, const QString& stored) {
        // With "Drink water" stored and its translation on screen, an untouched field gives "Drink
        // water" back. The comparison is exact and is made before trimming.
        return field == t(stored) ? stored : field.trimmed();
    };
    Habit::Changes changes{keep(v.name, existing->name()), v.area,      v.kind, v.time, keep(v.tiny, existing->tiny()),
                           keep(v.cue, existing->cue()),   std::nullopt};
    // Moving the start makes today challenge day 1 and cuts the streak off there, since the day
    // rules ignore days before the start. The log itself is not touched here.
    if (v.restart)
        changes.start = dayKey(today);
    return existing->copyWith(changes);
}

ProgressView progressView(const HabitData& data, const Habit& habit, const DayLog& log, const QDate& today)
{
    ProgressView v;
    v.days = data.challengeDays();
    v.day = challengeDay(habit, today, v.days);
    v.kept = challengeDone(habit, log, today, v.days);
    v.rate = recentRate(habit, log, today);
    // The day is clamped to 0..days, so the ring stays within 0 and 1: day 15 of 60 gives 0.25.
    // The test avoids a division by zero.
    v.ring = v.days > 0 ? double(v.day) / v.days : 0.0;
    if (const auto m = milestoneFor(data, v.day))
        v.milestone = json::text(*m, "text");
    for (const QDate& d : daysEndingOn(today, 14)) {
        StripDay s;
        s.day = d;
        const DayStatus status = log.status(d);
        // The good test comes first; a status that is neither good for this kind nor a slip is
        // neutral, as is an unmarked day. The start is not consulted, so earlier days are shaded
        // from the log as well.
        s.shade = isGoodDay(habit, status)    ? StripDay::Good
                  : status == DayStatus::Slip ? StripDay::Slip
                                              : StripDay::Neutral;
        s.tooltip = QString::number(d.day()) + QLatin1Char('/') + QString::number(d.month());
        v.strip.push_back(std::move(s));
    }
    return v;
}

QString scoreText(const Json& entry)
{
    return json::text(entry, "text");
}

QString scoreMark(const Json& entry)
{
    return json::text(entry, "mark", QStringLiteral("="));
}

QString shownMark(const QString& mark)
{
    // Only the displayed text changes; comparisons and storage must go on using the plain "-".
    return mark == QLatin1String("-") ? QStringLiteral("\u2212") : mark;
}

std::optional<std::vector<Json>> scorecardAdd(const std::vector<Json>& list, const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    std::vector<Json> out = list;
    Json entry = Json::object();
    entry["text"] = json::fromString(text);
    entry["mark"] = "=";
    out.push_back(std::move(entry));
    return out;
}

std::vector<Json> scorecardSetMark(const std::vector<Json>& list, qsizetype index, const QString& mark)
{
    std::vector<Json> out = list;
    // An index out of range gives back an unchanged copy, and so does an entry that is not an
    // object, because a string key on a list or a text would throw.
    if (index >= 0 && index < static_cast<qsizetype>(out.size()) && out[size_t(index)].is_object())
        out[size_t(index)]["mark"] = json::fromString(mark);
    return out;
}

std::vector<Json> scorecardRemove(const std::vector<Json>& list, qsizetype index)
{
    std::vector<Json> out = list;
    if (index >= 0 && index < static_cast<qsizetype>(out.size()))
        out.erase(out.begin() + index);
    return out;
}
