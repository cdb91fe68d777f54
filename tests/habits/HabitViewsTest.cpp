/*
 * Checks the values that the habit screens show and the changes they make, without any screen.
 * Habits and logs go in with a fixed day, and plain view values, changed habits or changed lists
 * come out. The tests cover the day's count and sections, the card and its controls, the editor,
 * the template library, the progress strip and the scorecard. Several of them rely on stored texts
 * staying English while the screen shows a translation.
 */
#include "engine/habits/HabitViews.h"

#include "engine/habits/HabitRules.h"
#include "habits/HabitFixtures.h"
#include "habits/HabitLang.h"
#include "utils/DayKey.h"

#include <gtest/gtest.h>

namespace {

const QDate kViewDay(2024, 3, 5);

// The start defaults to the day being viewed, which makes it the habit's first day unless a test
// passes an earlier one.
Habit viewHabit(const QString& id, const QString& kind, const QString& time, const QString& start = dayKey(kViewDay))
{
    return Habit(id, QStringLiteral("Walk every day"), QStringLiteral("Movement"), kind, time,
                 QStringLiteral("Put on my shoes and walk for two minutes"), QStringLiteral("I come home from work"),
                 QStringLiteral("tip"), QString(), start, false);
}

QStringList ids(const QList<Habit>& habits)
{
    QStringList out;
    for (const Habit& h : habits)
        out << h.id();
    return out;
}

} // namespace

TEST(HabitViews, TodayCountsEveryActiveHabitAndSectionsFollowTheDocument)
{
    // The order of the sections comes from this list, not from the habits.
    const QStringList times = habitfixtures::installed().times();
    const QList<Habit> active = {viewHabit(QStringLiteral("a"), QStringLiteral("build"), QStringLiteral("Night")),
                                 viewHabit(QStringLiteral("b"), QStringLiteral("break"), QStringLiteral("Morning")),
                                 viewHabit(QStringLiteral("c"), QStringLiteral("break"), QStringLiteral("Night")),
                                 viewHabit(QStringLiteral("d"), QStringLiteral("build"), QStringLiteral("Lunch")),
                                 viewHabit(QStringLiteral("e"), QStringLiteral("build"), QStringLiteral("Morning"))};
    // A build habit counts when done and a break habit when held. So a, b and d count, c slipped,
    // and e was marked only the day before: 3 of 5.
    HabitLogs logs;
    logs.entry(QStringLiteral("a")).set(dayKey(kViewDay), QStringLiteral("done"));
    logs.entry(QStringLiteral("b")).set(dayKey(kViewDay), QStringLiteral("held"));
    logs.entry(QStringLiteral("c")).set(dayKey(kViewDay), QStringLiteral("slip"));
    logs.entry(QStringLiteral("d")).set(dayKey(kViewDay), QStringLiteral("done"));
    logs.entry(QStringLiteral("e")).set(dayKey(kViewDay.addDays(-1)), QStringLiteral("done"));

    const TodayCount count = todayCount(active, logs, kViewDay);
    EXPECT_EQ(count.done, 3); // a habit whose time is not offered still counts
    EXPECT_EQ(count.total, 5);
    EXPECT_EQ(todayCountText(count), QStringLiteral("3 of 5 done"));
    EXPECT_EQ(todayCountText(todayCount({}, logs, kViewDay)), QStringLiteral("0 of 0 done"));

    // Night comes first among the habits, but Morning comes first in the document. The habit at
    // "Lunch" fits no offered time and gets no section, and times without habits are left out.
    const auto sections = todaySections(times, active);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].time, QStringLiteral("Morning"));
    EXPECT_EQ(ids(sections[0].habits), (QStringList{QStringLiteral("b"), QStringLiteral("e")}));
    EXPECT_EQ(sections[1].time, QStringLiteral("Night"));
    EXPECT_EQ(ids(sections[1].habits), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

TEST(HabitViews, CardShowsTheDayAndItsControlsMarkIt)
{
    Habit build = viewHabit(QStringLiteral("a"), QStringLiteral("build"), QStringLiteral("Night"));
    DayLog log;
    // The log is empty: a build habit shows an unchecked box and a streak of 0.
    HabitCardView v = habitCardView(build, log, kViewDay);
    EXPECT_TRUE(v.checkbox);
    EXPECT_FALSE(v.checked);
    EXPECT_EQ(v.streak, 0); // no flame
    EXPECT_FALSE(v.note);
    log.set(dayKey(kViewDay), QStringLiteral("done"));
    v = habitCardView(build, log, kViewDay);
    EXPECT_TRUE(v.checked);
    EXPECT_EQ(v.streak, 1);

    // Started five days earlier and carrying a note of its own, which is what sets the note flag;
    // the build habit above has none.
    const Habit brk = Habit(QStringLiteral("b"), QStringLiteral("Quit smoking"), QStringLiteral("Health"),
                            QStringLiteral("break"), QStringLiteral("Any time"), QString(), QString(), QString(),
                            QStringLiteral("Ask your doctor."), dayKey(kViewDay.addDays(-5)), false);
    DayLog brkLog;
    brkLog.set(dayKey(kViewDay), QStringLiteral("slip"));
    v = habitCardView(brk, brkLog, kViewDay);
    // A break habit has no checkbox. Its card tells held and slipped apart, and an unmarked day is
    // neither.
    EXPECT_FALSE(v.checkbox);
    EXPECT_TRUE(v.slipped);
    EXPECT_FALSE(v.held);
    EXPECT_TRUE(v.alert);
    EXPECT_TRUE(v.note);

    const struct
    {
        CardControl control;
        bool on;
        const char* status; // nullptr: the day is unmarked
        bool celebrate;
        bool slipHelp;
    } toggles[] = {
        {CardControl::Done, true, "done", true, false},    {CardControl::Done, false, nullptr, false, false},
        {CardControl::Held, true, "held", true, false},    {CardControl::Held, false, nullptr, false, false},
        {CardControl::Slipped, true, "slip", false, true}, {CardControl::Slipped, false, nullptr, false, false},
    };
    for (const auto& c : toggles) {
        // Gives each row its own number in a failure message: twice the control's value, plus one
        // when it is switched on.
        SCOPED_TRACE(int(c.control) * 2 + int(c.on));
        const CardOutcome o = cardToggle(c.control, c.on);
        EXPECT_EQ(o.status, c.status ? std::optional<QString>(QString::fromLatin1(c.status)) : std::nullopt);
        EXPECT_EQ(o.celebrate, c.celebrate);
        EXPECT_EQ(o.slipHelp, c.slipHelp);
    }
}

TEST(HabitViews, StackLine)
{
    const Habit build = viewHabit(QStringLiteral("a"), QStringLiteral("build"), QStringLiteral("Night"));
    // The action is stored as "Put on my shoes" and gets a small first letter, because it
    // continues a sentence here. After the colon of the other pattern it keeps its capital.
    EXPECT_EQ(stackLine(build),
              QStringLiteral("After I come home from work, I will put on my shoes and walk for two minutes."));
    const Habit brk = Habit(QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("Health"), QStringLiteral("break"),
                            QStringLiteral("Any time"), QStringLiteral("Chew {cue}"), QStringLiteral("I crave {tiny}"),
                            QString(), QString(), dayKey(kViewDay), false);
    // Values are put in once: braces typed by the user stay as typed.
    EXPECT_EQ(stackLine(brk), QStringLiteral("When I crave {tiny}: Chew {cue}."));
}

TEST(HabitViews, NextMidnight)
{
    // Half a second before midnight, so milliseconds must be counted and not rounded away.
    EXPECT_EQ(msUntilNextMidnight(QDateTime(kViewDay, QTime(23, 59, 59, 500))), 500);
    // Midnight itself leads to the next one, not to 0. UTC has no clock changes, so that day lasts
    // exactly 24 hours.
    EXPECT_EQ(msUntilNextMidnight(QDateTime(kViewDay, QTime(0, 0), Qt::UTC)), 24LL * 3600 * 1000);
}

TEST(HabitEditor, ANewHabitStartsWithTheDocumentsDefaults)
{
    const HabitData data = habitfixtures::installed();
    // A null habit means a new one: the area is the first the document offers, the time is the
    // last, and the name is still empty.
    EditorValues v = editorStart(data, nullptr);
    EXPECT_EQ(v.area, data.areas().first());
    EXPECT_EQ(v.kind, QStringLiteral("build"));
    EXPECT_EQ(v.time, data.times().last());
    EXPECT_FALSE(editorCanSave(v));
    // A name of blanks alone is as good as none, so it cannot be saved.
    v.name = QStringLiteral("   ");
    EXPECT_FALSE(editorCanSave(v));
    v.name = QStringLiteral("  Read a page ");
    v.cue = QStringLiteral(" I drink tea ");
    ASSERT_TRUE(editorCanSave(v));
    // With no stored habit, the id and day passed in become the new habit's id and start, and the
    // outer blanks of the fields are cut.
    const Habit h = editorSave(v, nullptr, QStringLiteral("h42"), kViewDay);
    EXPECT_EQ(h.id(), QStringLiteral("h42"));
    EXPECT_EQ(h.name(), QStringLiteral("Read a page"));
    EXPECT_EQ(h.cue(), QStringLiteral("I drink tea"));
    EXPECT_EQ(h.start(), dayKey(kViewDay));
    EXPECT_TRUE(h.tip().isEmpty());
    EXPECT_FALSE(h.archived());
}

TEST(HabitEditor, AnUntouchedTranslatedTextKeepsItsEnglishKey)
{
    // This catalogue translates just the three texts of the habit below, so the test does not
    // depend on the installed wording.
    habitfixtures::LangScope hindi(QStringLiteral("hi"), QStringLiteral(R"({"hi": {"Walk every day": "रोज़ टहलें",
        "Put on my shoes and walk for two minutes": "जूते पहनें और दो मिनट टहलें",
        "I come home from work": "काम से घर आना"}})"));
    const Habit stored =
        viewHabit(QStringLiteral("a"), QStringLiteral("build"), QStringLiteral("Evening"), dayKey(kViewDay.addDays(-9)));
    const HabitData data = habitfixtures::installed();

    // The editor is filled with translated texts, while the stored habit keeps the English ones.
    EditorValues v = editorStart(data, &stored);
    EXPECT_EQ(v.name, QStringLiteral("रोज़ टहलें"));
    v.area = QStringLiteral("Health");
    v.kind = QStringLiteral("break"); // relabels the fields, keeps what they hold
    // A field that still equals the translation of its stored text goes back to that English text.
    // The id passed in is ignored, because an existing habit keeps its own.
    Habit saved = editorSave(v, &stored, QStringLiteral("unused"), kViewDay);
    EXPECT_EQ(saved.id(), stored.id());
    EXPECT_EQ(saved.name(), stored.name());
    EXPECT_EQ(saved.tiny(), stored.tiny());
    EXPECT_EQ(saved.cue(), stored.cue());
    EXPECT_EQ(saved.tip(), stored.tip());
    EXPECT_EQ(saved.area(), QStringLiteral("Health"));
    EXPECT_TRUE(saved.isBreak());
    EXPECT_EQ(saved.start(), stored.start());

    // A field that differs from the translation, if only by a blank, is stored trimmed: the library then no
    // longer knows the habit.
    v = editorStart(data, &stored);
    v.name += QLatin1Char(' ');
    // Asks for a new beginning: the start moves from nine days ago to the viewed day, while the
    // save above kept it.
    v.restart = true;
    saved = editorSave(v, &stored, QStringLiteral("unused"), kViewDay);
    EXPECT_EQ(saved.name(), QStringLiteral("रोज़ टहलें"));
    EXPECT_EQ(saved.cue(), stored.cue());
    EXPECT_EQ(saved.start(), dayKey(kViewDay));
    const Json walk = Json::parse(R"({"name": "Walk every day", "area": "Movement"})");
    // Templates are matched by the English text, so storing the Hindi name breaks the link.
    EXPECT_TRUE(templateAdded(walk, {stored}));
    EXPECT_FALSE(templateAdded(walk, {saved}));
}

TEST(HabitLibrary, FilterAndAddedState)
{
    const HabitData data = habitfixtures::installed();
    // No area means no filter, while an area that matches nothing gives an empty list.
    EXPECT_EQ(libraryTemplates(data, std::nullopt).size(), data.templates().size());
    const auto health = libraryTemplates(data, QStringLiteral("Health"));
    ASSERT_FALSE(health.empty());
    for (const Json& tpl : health)
        EXPECT_EQ(json::text(tpl, "area"), QStringLiteral("Health"));
    EXPECT_TRUE(libraryTemplates(data, QStringLiteral("No such area")).empty());

    // Archived habits still count as added.
    const Habit archived = Habit::fromJson(Json::parse(R"({"id": "h1", "name": "Quit smoking", "archived": true})"));
    const Json smoking = Json::parse(R"({"name": "Quit smoking"})");
    EXPECT_TRUE(templateAdded(smoking, {archived}));
}

TEST(HabitProgress, ChallengeFiguresAndTheFourteenDayStrip)
{
    const HabitData data = habitfixtures::installed();
    const Habit brk =
        Habit(QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("Health"), QStringLiteral("break"),
              QStringLiteral("Any time"), QString(), QString(), QString(), QString(), dayKey(kViewDay), false);
    DayLog log;
    ProgressView v = progressView(data, brk, log, kViewDay);
    // The start day counts as day 1, not 0, so the ring already shows 1/66 of the way.
    EXPECT_EQ(v.day, 1);
    EXPECT_EQ(v.days, 66);
    EXPECT_DOUBLE_EQ(v.ring, 1.0 / 66);
    EXPECT_EQ(v.kept, 0);
    EXPECT_EQ(v.rate, 0);
    ASSERT_TRUE(v.milestone.has_value()); // day 1 has its milestone
    log.set(dayKey(kViewDay), QStringLiteral("held"));
    // This mark and the next lie before the start. They show in the strip but leave the figures
    // alone: one day kept out of one, a rate of 100.
    log.set(dayKey(kViewDay.addDays(-1)), QStringLiteral("slip"));
    log.set(dayKey(kViewDay.addDays(-2)), QStringLiteral("done"));
    v = progressView(data, brk, log, kViewDay);
    EXPECT_EQ(v.kept, 1);
    EXPECT_EQ(v.rate, 100);
    ASSERT_EQ(v.strip.size(), 14u);
    // The strip runs from the oldest day to the viewed one: index 0 is February 21, index 13 is
    // March 5.
    EXPECT_EQ(v.strip.front().day, kViewDay.addDays(-13));
    // Day before month, without leading zeros.
    EXPECT_EQ(v.strip.back().tooltip, QStringLiteral("5/3"));
    EXPECT_EQ(v.strip[13].shade, StripDay::Good);
    EXPECT_EQ(v.strip[12].shade, StripDay::Slip);
    EXPECT_EQ(v.strip[11].shade, StripDay::Neutral); // "done" is no good day of a break habit

    const Habit old =
        viewHabit(QStringLiteral("a"), QStringLiteral("build"), QStringLiteral("Night"), dayKey(kViewDay.addDays(-200)));
    // After 200 days the day stops at 66 and the ring at 1.0, and the milestone is the last one
    // listed.
    v = progressView(data, old, DayLog(), kViewDay);
    EXPECT_EQ(v.day, 66);
    EXPECT_DOUBLE_EQ(v.ring, 1.0);
    EXPECT_EQ(v.milestone, json::text(data.milestones().back(), "text"));
}

TEST(HabitScorecard, EditsAnswerChangedCopies)
{
    const std::vector<Json> empty;
    // Blanks and tabs alone add no row, and the missing result tells the caller that nothing
    // changed.
    EXPECT_FALSE(scorecardAdd(empty, QStringLiteral("  \t ")).has_value());
    auto one = scorecardAdd(empty, QStringLiteral("  Check phone on waking "));
    ASSERT_TRUE(one.has_value());
    // The text is trimmed and a new row starts with the neutral mark "=".
    EXPECT_EQ(json::dump(one->at(0)), QStringLiteral(R"({"text":"Check phone on waking","mark":"="})"));
    const auto marked = scorecardSetMark(*one, 0, QStringLiteral("-"));
    EXPECT_EQ(scoreMark(marked[0]), QStringLiteral("-"));
    // The stored mark is a plain hyphen; the screen shows the true minus sign instead.
    EXPECT_EQ(shownMark(scoreMark(marked[0])), QStringLiteral("\u2212"));
    EXPECT_EQ(scoreMark((*one)[0]), QStringLiteral("=")); // the list given is not changed

    std::vector<Json> three = {Json::parse(R"({"text": "a"})"), Json::parse(R"({"text": "b", "mark": "+"})"),
                               Json::parse(R"({"text": "c", "mark": "-"})")};
    // The first row has no mark and reads as "=", the same as a newly added row.
    EXPECT_EQ(scoreMark(three[0]), QStringLiteral("="));
    const auto two = scorecardRemove(three, 1);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(scoreText(two[0]), QStringLiteral("a"));
    EXPECT_EQ(scoreText(two[1]), QStringLiteral("c"));
    // An index past the end removes nothing: the three rows come back.
    EXPECT_EQ(scorecardRemove(three, 5).size(), 3u);
}
