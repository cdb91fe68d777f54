/*
 * Times two pieces of the practice feature: saving a session into a store loaded from a
 * preferences file filled beforehand, and ticking a breath session while reading its display
 * values. Both run on a StepClock, which the player benchmark moves forward by hand, so no
 * iteration waits for real time to pass. Setup stays outside the timed loops.
 */
#include "engine/yoga/PracticeSessions.h"
#include "engine/yoga/PracticeSteps.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "store/PracticeStore.h"
#include "support/StepClock.h"
#include "utils/DayKey.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One recorded session with a full log of 2000 sessions and a year of sadhana records: memory, the four-key
// transaction, the notification.
void BM_PracticeStoreSave(benchmark::State& state)
{
    // Declared first, so destroyed last: the folder outlives the preferences file opened in it.
    QTemporaryDir dir;
    Preferences prefs(dir.path() + QStringLiteral("/preferences.sqlite"));
    Json log = Json::array();
    const QDate today(2024, 3, 5);
    // Six sessions fall on each day, newest first: i = 13 gives 13 / 6 = 2 days back, 2024-03-03.
    // Lengths run from 300 to 499 seconds.
    for (int i = 0; i < PracticeStore::maxLog; ++i)
        log.push_back(Json{{"day", json::fromString(dayKey(today.addDays(-(i / 6))))},
                           {"kind", i % 3 == 0   ? "breath"
                                    : i % 3 == 1 ? "yoga"
                                                 : "meditate"},
                           {"key", "nadi_shodhana"},
                           {"secs", 300 + i % 200}});
    Json sadhana = Json::object();
    for (int i = 0; i < 365; ++i)
        sadhana[dayKey(today.addDays(-i)).toStdString()] =
            Json{{"done", {"Asana", "Pranayama"}}, {"focus", "santosha"}, {"focus_done", i % 2 == 0}};
    // Must be written before init below, which loads the store from these preferences.
    prefs.commit(PrefBatch()
                     .setString(QStringLiteral("yb.log"), json::dump(log))
                     .setString(QStringLiteral("yb.sadhana"), json::dump(sadhana))
                     .setStringList(QStringLiteral("yb.gate_ok"), {QStringLiteral("energiser")})
                     .setInt(QStringLiteral("yb.japa"), 10800));
    StepClock clock;
    PracticeStore store(clock);
    QCoro::waitFor(store.init(&prefs));
    // Without this check a log that failed to load would give a flattering time. After
    // SkipWithError the loop below runs no iterations.
    if (store.log().size() != size_t(PracticeStore::maxLog))
        state.SkipWithError("the log did not load");
    for (auto _ : state)
        store.addSession(QStringLiteral("breath"), QStringLiteral("box"), 120);
    state.counters["log"] = double(store.log().size());
}
BENCHMARK(BM_PracticeStoreSave)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One 50 ms tick of the breath player and what its page reads to draw the frame.
void BM_BreathPlayerTick(benchmark::State& state)
{
    StepClock clock;
    const Json breath = {{"key", "kapalabhati"},
                         {"name", "Skull-shining breath"},
                         {"phases", Json::array({Json{{"do", "Quick exhales"}, {"secs", 30}, {"pulse", 30}},
                                                 Json{{"do", "Inhale"}, {"secs", 4}},
                                                 {{"do", "Hold"}, {"secs", 4}},
                                                 Json{{"do", "Exhale"}, {"secs", 6}}})}};
    BreathSession session(breath, breathTimeline(breath, 6000), clock, nullptr, {});
    session.runner().start();
    double sink = 0;
    for (auto _ : state) {
        // The clock moves before the tick, so each tick comes one interval after the last. The
        // session is not restarted between iterations; the phases' 44 seconds take 880 ticks of 50
        // ms.
        clock.advance(StepRunner::tickMs);
        session.runner().tick();
        sink += session.circleScale();
        benchmark::DoNotOptimize(session.counterText());
        benchmark::DoNotOptimize(session.progressText());
        benchmark::DoNotOptimize(session.runner().progress());
    }
    // Using the sum keeps the compiler from dropping the circleScale calls as unused work.
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_BreathPlayerTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
