/*
 * Plays one user's story through the store, the rules, the editor, the card views and the urge
 * countdown, over real preferences and a clock moved by hand. The steps build on each other: a
 * habit is added, ticked, edited in Hindi and restarted, then a second one is marked after an
 * urge. Finally the store is rebuilt from the reopened preferences, and the same names, marks and
 * counts must come back. The order of the steps matters, since later numbers depend on the marks
 * made before.
 */
#include "engine/habits/HabitRules.h"
#include "engine/habits/HabitViews.h"
#include "engine/habits/UrgeCountdown.h"
#include "habits/HabitFixtures.h"
#include "habits/HabitLang.h"
#include "store/HabitStore.h"
#include "support/FakeClock.h"
#include "support/FakePracticeCues.h"
#include "support/TempPrefs.h"
#include "utils/DayKey.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Compares with the English names in the document and gives a null Json when none matches, which a
// caller can test with is_null.
Json templateNamed(const HabitData& data, const char* name)
{
    for (const Json& tpl : data.templates())
        if (json::text(tpl, "name") == QLatin1String(name))
            return tpl;
    return Json();
}

// The text follows the current language, so the same count reads differently inside the Hindi
// block.
QString countText(HabitStore& store, const QDate& day)
{
    return todayCountText(todayCount(store.active(), store.logs(), day));
}

} // namespace

// One person's days with the habits: everything the screens decide, over a real preferences file.
TEST(HabitJourney, AddTickEditRestartSurfAndFindItAllAfterARestart)
{
    TempPrefs prefs;
    FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    const HabitData data = habitfixtures::installed();
    // Held by pointer so that it can be destroyed and built again over the same preferences at the
    // end.
    auto store = std::make_unique<HabitStore>(*prefs, clock);
    // Waits until the store has finished loading before anything reads it.
    QCoro::waitFor(store->init());

    // Add "Walk every day" from the library.
    const Json walkTpl = templateNamed(data, "Walk every day");
    ASSERT_FALSE(walkTpl.is_null());
    ASSERT_FALSE(templateAdded(walkTpl, store->habits()));
    ASSERT_TRUE(QCoro::waitFor(store->upsert(Habit::fromTemplate(walkTpl, store->newId(), clock.now()))));
    EXPECT_TRUE(templateAdded(walkTpl, store->habits()));
    // The id is kept rather than the habit, because the edits below replace the stored habit and
    // it is looked up again each time.
    const QString walk = store->habits().at(0).id();
    // A snapshot that does not follow the clock; it is read again after the days have been
    // advanced.
    QDate today = clock.now().date();
    EXPECT_EQ(countText(*store, today), QStringLiteral("0 of 1 done"));
    const auto sections = todaySections(data.times(), store->active());
    // One habit gives one section: times of day without a habit are left out.
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].time, QStringLiteral("Evening"));

    // Tick it: one of one done, and the flame shows 1.
    const CardOutcome tick = cardToggle(CardControl::Done, true);
    EXPECT_TRUE(tick.celebrate);
    // The status to store comes from the card's own decision, so the two are tested as a chain.
    ASSERT_TRUE(QCoro::waitFor(store->mark(walk, today, tick.status)));
    EXPECT_EQ(countText(*store, today), QStringLiteral("1 of 1 done"));
    EXPECT_EQ(habitCardView(*store->habit(walk), store->logOf(walk), today).streak, 1);

    // Edit it in Hindi, moving it to the morning: the stored name stays the English key.
    {
        // English returns when this block ends, so the checks on the stored name run outside it.
        habitfixtures::LangScope hindi(QStringLiteral("hi"));
        // A copy, so that the pointer handed to the editor does not depend on the store while
        // upsert changes it.
        const Habit current = *store->habit(walk);
        EditorValues v = editorStart(data, &current);
        // The editor shows the translation; saving it untouched must not write the Hindi text over
        // the English key.
        EXPECT_EQ(v.name, QStringLiteral("रोज़ टहलना"));
        v.time = QStringLiteral("Morning");
        ASSERT_TRUE(editorCanSave(v));
        ASSERT_TRUE(QCoro::waitFor(store->upsert(editorSave(v, &current, store->newId(), today))));
        EXPECT_EQ(countText(*store, today), QStringLiteral("1 में से 1 पूरे"));
    }
    EXPECT_EQ(store->habit(walk)->name(), QStringLiteral("Walk every day"));
    EXPECT_EQ(store->habit(walk)->time(), QStringLiteral("Morning"));
    EXPECT_TRUE(templateAdded(walkTpl, store->habits()));

    // Three more good days, then restart the challenge: day 1 again, and only today counts for the streak.
    for (int i = 0; i < 3; ++i) {
        // The clock moves before the mark, so the marks fall on 6, 7 and 8 March and join the tick
        // of 5 March.
        clock.advanceMs(24LL * 3600 * 1000);
        ASSERT_TRUE(QCoro::waitFor(store->mark(walk, clock.now().date(), QStringLiteral("done"))));
    }
    today = clock.now().date();
    EXPECT_EQ(habitStreak(*store->habit(walk), store->logOf(walk), today), 4);
    // The start day counts as day 1, so from 5 March the 8th is day 4.
    EXPECT_EQ(challengeDay(*store->habit(walk), today, data.challengeDays()), 4);
    {
        const Habit current = *store->habit(walk);
        EditorValues v = editorStart(data, &current);
        v.restart = true;
        ASSERT_TRUE(QCoro::waitFor(store->upsert(editorSave(v, &current, store->newId(), today))));
    }
    // The start is now 8 March. The three earlier marks stay in the log but lie before it, so day,
    // kept and streak are all 1.
    const ProgressView progress = progressView(data, *store->habit(walk), store->logOf(walk), today);
    EXPECT_EQ(progress.day, 1);
    EXPECT_EQ(progress.kept, 1);
    EXPECT_EQ(habitStreak(*store->habit(walk), store->logOf(walk), today), 1);

    // A habit to break, and an urge surfed to its end.
    const Json smokingTpl = templateNamed(data, "Quit smoking");
    ASSERT_TRUE(QCoro::waitFor(store->upsert(Habit::fromTemplate(smokingTpl, store->newId(), clock.now()))));
    const QString smoking = store->habits().at(1).id();
    EXPECT_NE(smoking, walk);
    EXPECT_EQ(countText(*store, today), QStringLiteral("1 of 2 done"));
    // Declared before the countdown, which is given its address, so that it is destroyed after it.
    FakePracticeCues cues;
    UrgeCountdown urge(clock, data.urgeMinutes(), &cues);
    urge.start();
    EXPECT_EQ(urge.countdownText(), QStringLiteral("10:00"));
    // The ten-minute bound ends the loop even if the countdown does not. Clock and tick advance
    // together, since a tick alone does not move the time.
    for (int ms = 0; ms < 10 * 60 * 1000 && !urge.hasEnded(); ms += UrgeCountdown::tickMs) {
        clock.advanceMs(UrgeCountdown::tickMs);
        urge.tick();
    }
    EXPECT_TRUE(urge.hasEnded());
    EXPECT_EQ(urge.countdownText(), QStringLiteral("Passed"));
    // Exactly one cue for the whole run, however many ticks there were.
    EXPECT_EQ(cues.cues(), QStringList{QStringLiteral("heavy")});
    // "The urge passed" marks the day the page was left on.
    ASSERT_TRUE(QCoro::waitFor(store->mark(smoking, clock.now().date(), QStringLiteral("held"))));
    EXPECT_EQ(countText(*store, today), QStringLiteral("2 of 2 done"));

    // After a restart everything is where it was.
    store.reset();
    prefs.reopen();
    store = std::make_unique<HabitStore>(*prefs, clock);
    QCoro::waitFor(store->init());
    ASSERT_EQ(store->habits().size(), 2);
    const Habit w = *store->habit(walk);
    EXPECT_EQ(w.name(), QStringLiteral("Walk every day"));
    EXPECT_EQ(w.time(), QStringLiteral("Morning"));
    EXPECT_EQ(w.start(), dayKey(today));
    // All four marks survive, including the three from before the restarted challenge.
    EXPECT_EQ(store->logOf(walk).size(), 4);
    EXPECT_EQ(store->logOf(smoking).value(today), QStringLiteral("held"));
    EXPECT_EQ(countText(*store, today), QStringLiteral("2 of 2 done"));
    EXPECT_EQ(habitCardView(w, store->logOf(walk), today).streak, 1);
    EXPECT_EQ(habitCardView(*store->habit(smoking), store->logOf(smoking), today).streak, 1);
}
