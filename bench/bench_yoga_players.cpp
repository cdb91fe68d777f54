#include "context/AppContext.h"
#include "engine/yoga/PracticeSessions.h"
#include "engine/yoga/PracticeSteps.h"
#include "engine/yoga/YogaData.h"
#include "platform/Clock.h"
#include "screens/yoga/Players.h"
#include "store/PracticeStore.h"
#include "support/StepClock.h"
#include "widgets/PageHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

YogaData::Ptr installed()
{
    QFile f(QStringLiteral(":/assets/data/yoga.json"));
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    auto parsed = YogaData::parse(QString::fromUtf8(f.readAll()));
    return parsed.ok() ? parsed.value() : nullptr;
}

// One 50 ms tick of a shown player page: the runner's step and the page setting what it shows (texts, circle or
// rings, progress); with the second argument 1 also the repaint of what changed, as the event loop does it.
// First argument 0: the breath player; 1: the yoga player.
void BM_PlayerTick(benchmark::State& state)
{
    const YogaData::Ptr data = installed();
    if (!data) {
        state.SkipWithError("no yoga document");
        return;
    }
    StepClock clock;
    PracticeStore store(clock);
    PageHost host;
    host.resize(1000, 800);
    AppContext ctx;
    ctx.clock = &clock;
    ctx.practice = &store;
    ctx.pages = &host;
    PlayerPage* page = nullptr;
    if (state.range(0) == 0) {
        const Json& breath = data->breaths()[0];
        page = new BreathPlayer(ctx, breath, breathTimeline(breath, 15));
    } else {
        const Json& routine = data->routines()[0];
        page = new YogaPlayer(ctx, routine, routineSteps(*data, routine), {});
    }
    host.push(page);
    host.show();
    QApplication::processEvents();
    StepRunner& runner = page->session().runner();
    for (auto _ : state) {
        clock.advance(StepRunner::tickMs);
        runner.tick();
        if (state.range(1) == 1)
            QApplication::processEvents();
    }
    state.counters["finished"] = runner.finished() ? 1 : 0;
}
BENCHMARK(BM_PlayerTick)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(4000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A breathing exercise playing in real time for 30 s, as on screen: the player's own 50 ms ticker, the wall
// clock and every repaint; the counter is the process's CPU time (all threads) over that time, in per cent of
// one core.
void BM_RunningBreathCpu(benchmark::State& state)
{
    const YogaData::Ptr data = installed();
    if (!data) {
        state.SkipWithError("no yoga document");
        return;
    }
    SystemClock clock;
    PracticeStore store(clock);
    for (auto _ : state) {
        PageHost host;
        host.resize(1280, 800);
        AppContext ctx;
        ctx.clock = &clock;
        ctx.practice = &store;
        ctx.pages = &host;
        const Json& breath = data->breaths()[0];
        host.push(new BreathPlayer(ctx, breath, breathTimeline(breath, 15)));
        host.show();
        QApplication::processEvents();
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["cpu_percent"] = 100 * (processCpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_RunningBreathCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
