/*
 * Checks what a practice day shows: the ticked practices, the streak, the minutes, the 28 day
 * tiles and the focus, and that finished malas feed them. A test acts on a PracticeStore that runs
 * on a fake clock, moves that clock, and then builds a SadhanaDay from the store, the yoga
 * document and the clock's time. The store and focus calls are coroutines, so each is waited for
 * before the test looks again.
 */
#include "YogaFixture.h"
#include "engine/yoga/JapaCounter.h"
#include "engine/yoga/PracticeSessions.h"
#include "store/PracticeStore.h"
#include "store/SadhanaDay.h"
#include "support/FakeClock.h"
#include "support/FakePracticeCues.h"
#include "support/TempPrefs.h"

#include <QCoro/QCoroTask>

namespace {

class SadhanaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = installedYoga();
        ASSERT_TRUE(data);
        QCoro::waitFor(store.init(&prefs.get()));
    }
    // Builds a new day on each call, so it sees the writes and clock moves made since the last
    // one.
    SadhanaDay now() const { return SadhanaDay(store, *data, clock.now()); }
    void log(const char* kind, qint64 secs)
    {
        QCoro::waitFor(store.addSession(QLatin1String(kind), QStringLiteral("k"), secs));
    }

    YogaData::Ptr data;
    // The store is built on the clock and is handed the preferences in SetUp, so both are declared
    // before it: they are constructed first and destroyed after it.
    FakeClock clock;
    FakePracticeCues cues;
    TempPrefs prefs;
    PracticeStore store{clock};
};

} // namespace

TEST_F(SadhanaTest, SessionsOfTodayTickTheirPractice)
{
    log("yoga", 29);
    EXPECT_FALSE(now().isTicked(QStringLiteral("Asana"))) << "a session too short to log ticks nothing";
    // With the 29 s above this pins the limit: a session counts from 30 s on.
    log("yoga", 30);
    log("japa", 40);
    const SadhanaDay day = now();
    EXPECT_EQ(day.autoTicks(), (QSet<QString>{QStringLiteral("Asana"), QStringLiteral("Meditation")}));
    EXPECT_FALSE(day.isTicked(QStringLiteral("Pranayama")));
    EXPECT_TRUE(json::array(day.record(), "done").empty()) << "automatic ticks are never written";

    // Ticked by hand and then done in the app: it stays in "done".
    QCoro::waitFor(tickPractice(store, QStringLiteral("Pranayama"), true));
    log("breath", 60);
    EXPECT_TRUE(now().autoTicks().contains(QStringLiteral("Pranayama")));
    EXPECT_EQ(now().done(), QStringList{QStringLiteral("Pranayama")});
    QCoro::waitFor(tickPractice(store, QStringLiteral("Study"), true));
    QCoro::waitFor(tickPractice(store, QStringLiteral("Study"), false));
    EXPECT_EQ(now().done(), QStringList{QStringLiteral("Pranayama")});
}

TEST_F(SadhanaTest, StatsStreakAndTiles)
{
    // Logged yesterday and the day before, nothing yet today.
    clock.advanceMs(-2LL * 24 * 3600 * 1000);
    log("breath", 45);
    clock.advanceMs(24LL * 3600 * 1000);
    log("breath", 45);
    log("meditate", 30);
    log("japa", 30);
    clock.advanceMs(24LL * 3600 * 1000);
    // With nothing logged today the run is counted back from yesterday, so a day still open does
    // not break it.
    EXPECT_EQ(now().streak(), 2);
    EXPECT_EQ(now().pranayamaMinutes(), 2);
    // Summed first, 30 s and 30 s would make only 1 minute; taken one by one, each half minute
    // goes up to 1.
    EXPECT_EQ(now().meditationMinutes(), 2) << "1 + 1, each rounded on its own";
    log("yoga", 60);
    EXPECT_EQ(now().streak(), 3);

    const SadhanaDay today = now();
    const auto& tiles = today.tiles();
    // One tile a day, oldest first: index 27 is today, 5 March 2024, and index 0 is 27 days back,
    // 7 February, as that February has 29 days.
    ASSERT_EQ(tiles.size(), 28);
    EXPECT_TRUE(tiles.back().today);
    EXPECT_TRUE(tiles.back().counted);
    EXPECT_EQ(tiles.back().tooltip, QStringLiteral("5/3"));
    EXPECT_TRUE(tiles[26].counted && tiles[25].counted);
    EXPECT_FALSE(tiles[24].counted);
    EXPECT_EQ(tiles.front().date, QDate(2024, 2, 7));

    // A kept focus alone counts a day.
    clock.advanceMs(24LL * 3600 * 1000);
    QCoro::waitFor(chooseFocus(store, Json("satya")));
    EXPECT_EQ(now().streak(), 3) << "a chosen focus that was not kept does not count; the run ends yesterday";
    QCoro::waitFor(keepFocus(store, true));
    EXPECT_EQ(now().streak(), 4);
}

TEST_F(SadhanaTest, FocusChoice)
{
    EXPECT_FALSE(now().hasFocus());
    ASSERT_TRUE(now().focusEntry());
    // Before a choice the first entry is offered, although hasFocus() is false.
    EXPECT_EQ(json::str(*now().focusEntry(), "key"), QStringLiteral("ahimsa"));
    EXPECT_FALSE(now().isFocusChip(data->yamaNiyama()[0])) << "no chip is selected before a choice";

    QCoro::waitFor(chooseFocus(store, Json("santosha")));
    QCoro::waitFor(keepFocus(store, true));
    EXPECT_TRUE(now().focusKept());
    QCoro::waitFor(chooseFocus(store, Json("santosha")));
    EXPECT_FALSE(now().focusKept()) << "choosing again clears the tick";
    EXPECT_TRUE(now().isFocusChip(*YogaData::byKey(data->yamaNiyama(), QStringLiteral("santosha"))));

    // A focus the document no longer has shows the first entry.
    QCoro::waitFor(chooseFocus(store, Json("gone")));
    EXPECT_EQ(json::str(*now().focusEntry(), "key"), QStringLiteral("ahimsa"));
    EXPECT_TRUE(now().isFocusChip(data->yamaNiyama()[0]));
}

TEST_F(SadhanaTest, ATickAfterMidnightLandsOnTheNewDay)
{
    clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 30)));
    QCoro::waitFor(tickPractice(store, QStringLiteral("Asana"), true));
    QCoro::waitFor(chooseFocus(store, Json("tapas")));
    const SadhanaDay drawn = now();
    EXPECT_EQ(drawn.done(), QStringList{QStringLiteral("Asana")});

    // 23:59:30 plus 60 s is 00:00:30 on 6 March. The day drawn before is now stale, but the next
    // tick goes by the clock, and the new record takes over neither the tick nor the focus of 5
    // March.
    clock.advanceMs(60 * 1000);
    EXPECT_TRUE(drawn.isStale(clock.now()));
    QCoro::waitFor(tickPractice(store, QStringLiteral("Study"), true));
    EXPECT_EQ(store.sadhana()["2024-03-06"], (Json{{"done", {"Study"}}}));
    EXPECT_EQ(store.sadhana()["2024-03-05"]["done"], Json::array({"Asana"}));
}

TEST_F(SadhanaTest, JapaCounterRecordsAFullMala)
{
    JapaCounter counter(data->mala(), clock, &cues, store.recorder());
    for (int i = 1; i < 108; ++i) {
        counter.bead();
        clock.advanceMs(500);
    }
    EXPECT_EQ(counter.count(), 107);
    EXPECT_EQ(cues.take(), QStringList(107, QStringLiteral("selection")));
    // Bead 108 gives the closing pair of cues in place of its own selection cue, records the mala
    // and sets the count back to 0.
    counter.bead();
    EXPECT_EQ(cues.take(), (QStringList{QStringLiteral("heavy"), QStringLiteral("alert")}));
    EXPECT_EQ(counter.count(), 0);
    EXPECT_EQ(counter.malas(), 1);
    EXPECT_EQ(store.japaTotal(), 108);
    ASSERT_EQ(store.log().size(), 1u);
    // The first bead falls at 0 s and the last after 107 waits of 500 ms, at 53.5 s; 53 is logged,
    // so the half second is dropped.
    EXPECT_EQ(store.log()[0], (Json{{"day", "2024-03-05"}, {"kind", "japa"}, {"key", "breath"}, {"secs", 53}}));
    EXPECT_TRUE(now().autoTicks().contains(QStringLiteral("Meditation")));

    // A quick mala grows the total but is too short to log; a clock set back changes nothing.
    for (int i = 0; i < 20; ++i)
        counter.bead();
    // The 20 beads given up here never reach the total, which ends at 108 + 108 = 216, while the
    // mala already finished stays counted.
    counter.reset();
    EXPECT_EQ(counter.count(), 0);
    EXPECT_EQ(counter.malas(), 1);
    // 107 gaps of 100 ms make 10.7 s, below the 30 s limit, while the wall clock falls back a
    // minute after each bead.
    for (int i = 0; i < 108; ++i) {
        counter.bead();
        clock.jumpWallMs(-60 * 1000);
        clock.advanceMs(100);
    }
    EXPECT_EQ(store.japaTotal(), 216);
    EXPECT_EQ(store.log().size(), 1u);
    EXPECT_EQ(counter.malas(), 2);
}
