#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "engine/habits/HabitData.h"
#include "engine/habits/HabitRules.h"
#include "engine/habits/HabitViews.h"
#include "platform/Clock.h"
#include "platform/VexoContent.h"
#include "screens/habits/HabitsScreen.h"
#include "screens/habits/TodayTab.h"
#include "store/HabitStore.h"
#include "support/HeavyProfile.h"
#include "utils/DayKey.h"
#include "widgets/PageHost.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <ctime>
#include <malloc.h>
#include <map>
#include <memory>

// A heavy user: 20 habits, each marked every day for three years. Targets: a save (one mark, all three
// keys in one transaction) under 10 ms, every card's rules under 2 ms (medians).
//
// The Habits tab over the heavy profile (50 habits marked for two years) and over ten times it: built until
// its first frame (target under 50 ms at 1x, and at most ten times that at 10x), and until every card of the
// Today tab is there; the heap a Today card takes once drawn (target under 50 KiB); the Today tab built again
// while it is on screen, at 50 and 500 habits (linear in the habits: at most ten times as long at 500).

namespace {

const QDate today(2026, 6, 30);
constexpr int habitCount = 20;
constexpr int days = 3 * 365;

class FixedClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(today, QTime(20, 0)); }
    qint64 monotonicMs() const override { return 0; }
};

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    FixedClock clock;
    std::unique_ptr<HabitStore> store;

    Fixture()
    {
        prefs = std::make_unique<Preferences>(dir.path() + QStringLiteral("/preferences.sqlite"));
        // Written as stored texts and read back through init, as a restart would.
        Json habits = Json::array();
        Json log = Json::object();
        const QString start = dayKey(today.addDays(-days));
        for (int i = 0; i < habitCount; ++i) {
            const bool isBreak = i % 3 == 0;
            const Habit h(QStringLiteral("h17000000000000%1").arg(i, 2, 10, QLatin1Char('0')),
                          QStringLiteral("Habit %1").arg(i), QStringLiteral("Health"),
                          isBreak ? QStringLiteral("break") : QStringLiteral("build"), QStringLiteral("Morning"),
                          QStringLiteral("Two minutes of it"), QStringLiteral("I wake up"), QString(), QString(), start,
                          false);
            habits.push_back(h.toJson());
            DayLog marks;
            for (int d = days; d >= 1; --d)
                marks.set(dayKey(today.addDays(-d)), QString::fromLatin1(isBreak ? (d % 9 == 0 ? "slip" : "held")
                                                                                 : (d % 11 == 0 ? "slip" : "done")));
            log[h.id().toStdString()] = marks.toJson();
        }
        prefs->commit(PrefBatch()
                          .setString(HabitStore::habitsKey, json::dump(habits))
                          .setString(HabitStore::logKey, json::dump(log)));
        store = std::make_unique<HabitStore>(*prefs, clock);
        QCoro::waitFor(store->init());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_SaveHabitStore(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString id = f.store->habits().at(1).id();
    bool on = false;
    for (auto _ : state) {
        on = !on;
        const bool ok = QCoro::waitFor(
            f.store->mark(id, today, on ? std::optional<QString>(QStringLiteral("done")) : std::nullopt));
        benchmark::DoNotOptimize(ok);
    }
    state.counters["log_bytes"] = double(f.store->logText().size());
}
BENCHMARK(BM_SaveHabitStore)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AllCardRules(benchmark::State& state)
{
    Fixture& f = fixture();
    QFile doc(QStringLiteral(":/assets/data/habits.json"));
    doc.open(QIODevice::ReadOnly);
    const HabitData data = *HabitData::parse(QString::fromUtf8(doc.readAll()));
    for (auto _ : state) {
        const QList<Habit> active = f.store->active();
        int sum = todayCount(active, f.store->logs(), today).done;
        for (const Habit& h : active) {
            const DayLog& log = f.store->logOf(h.id());
            const HabitCardView card = habitCardView(h, log, today);
            const ProgressView progress = progressView(data, h, log, today);
            sum += card.streak + int(card.alert) + progress.day + progress.kept + progress.rate;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AllCardRules)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A start: the three keys read back (no target; it runs before the first frame's stores are filled).
void BM_LoadHabitStore(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        HabitStore s(*f.prefs, f.clock);
        QCoro::waitFor(s.init());
    }
}
BENCHMARK(BM_LoadHabitStore)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ---------------------------------------------------------------------------------------------------------
// The Habits tab.

struct ScreenFixture
{
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    FixedClock clock;
    std::unique_ptr<ContentFiles> content;
    std::unique_ptr<HabitStore> store;
    AppContext ctx;

    explicit ScreenFixture(int scale)
    {
        prefs = std::make_unique<Preferences>(dir.path() + QStringLiteral("/preferences.sqlite"));
        content = std::make_unique<ContentFiles>(*prefs, dir.path() + QStringLiteral("/content"),
                                                 QStringLiteral("http://127.0.0.1:9"));
        // The shared heavy profile at this scale: its habits and their two years of marks.
        heavy::Profile profile;
        profile.scale = scale;
        profile.today = today;
        prefs->commit(heavy::batch(profile));
        store = std::make_unique<HabitStore>(*prefs, clock);
        QCoro::waitFor(store->init());
        // Kept for the process, as after the tab's first visit.
        QCoro::waitFor(
            [](ContentFiles& c) -> QCoro::Task<bool> { co_return (co_await HabitData::load(c)).ok(); }(*content));
        ctx.prefs = prefs.get();
        ctx.content = content.get();
        ctx.clock = &clock;
        ctx.habits = store.get();
    }
};

ScreenFixture& screenFixture(int scale)
{
    static std::map<int, std::unique_ptr<ScreenFixture>> made;
    // The fixtures' stores and database go while the application still is, not among the process's statics.
    static const bool cleared = [] {
        qAddPostRoutine([] { made.clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    auto& f = made[scale];
    if (!f)
        f = std::make_unique<ScreenFixture>(scale);
    return *f;
}

void settleScreen()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

struct Built
{
    double firstFrameMs = 0; // built and drawn
    double wholeMs = 0;      // until the Today tab holds a card for every active habit
};

Built buildHabitsScreen(ScreenFixture& f)
{
    PageHost host;
    f.ctx.pages = &host;
    host.resize(1280, 800);
    host.show();
    settleScreen();
    QElapsedTimer timer;
    timer.start();
    auto* screen = new HabitsScreen(f.ctx);
    host.setHome(screen);
    while (!screen->isLoaded() && timer.elapsed() < 10'000)
        QCoreApplication::processEvents();
    host.grab();
    Built out;
    out.firstFrameMs = double(timer.nsecsElapsed()) / 1e6;
    const qsizetype all = f.store->active().size();
    while (screen->today()->cards().size() < all && timer.elapsed() < 30'000)
        QCoreApplication::processEvents();
    out.wholeMs = double(timer.nsecsElapsed()) / 1e6;
    f.ctx.pages = nullptr;
    return out;
}

// Each iteration builds the tab at 1x, then at 10x.
void BM_BuildHabitsScreen(benchmark::State& state)
{
    ScreenFixture& small = screenFixture(1);
    ScreenFixture& large = screenFixture(10);
    double frame1 = 0, frame10 = 0, whole1 = 0, whole10 = 0;
    for (auto _ : state) {
        const Built a = buildHabitsScreen(small);
        state.PauseTiming();
        settleScreen();
        state.ResumeTiming();
        const Built b = buildHabitsScreen(large);
        state.PauseTiming();
        settleScreen();
        state.ResumeTiming();
        frame1 += a.firstFrameMs, frame10 += b.firstFrameMs, whole1 += a.wholeMs, whole10 += b.wholeMs;
    }
    const auto avg = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
    state.counters["frame_1x_ms"] = avg(frame1);
    state.counters["frame_10x_ms"] = avg(frame10);
    state.counters["frame_ratio"] = frame1 > 0 ? frame10 / frame1 : 0;
    state.counters["whole_1x_ms"] = avg(whole1);
    state.counters["whole_10x_ms"] = avg(whole10);
    state.counters["whole_ratio"] = whole1 > 0 ? whole10 / whole1 : 0;
}
BENCHMARK(BM_BuildHabitsScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The Today tab on screen, every card there, built again as a change of language builds it: the argument is the
// heavy profile's scale (50 habits at 1, 500 at 10). The counters are the UI thread's CPU time of the rebuild
// itself (rebuild_ms, the turn that asked for it) and until every card is there again and the old ones are gone
// (whole_ms).
void BM_RebuildTodayTab(benchmark::State& state)
{
    ScreenFixture& f = screenFixture(int(state.range(0)));
    QFile file(QStringLiteral(":/assets/data/habits.json"));
    file.open(QIODevice::ReadOnly);
    const HabitData data = *HabitData::parse(QString::fromUtf8(file.readAll()));
    QWidget window;
    window.resize(1280, 800);
    auto* tab = new TodayTab(f.ctx, data, &window);
    tab->resize(window.size());
    window.show();
    const qsizetype all = f.store->active().size();
    const auto untilAll = [&] {
        QElapsedTimer timer;
        timer.start();
        while (tab->cards().size() < all && timer.elapsed() < 30'000)
            QCoreApplication::processEvents();
        settleScreen();
    };
    untilAll();
    double rebuild = 0, whole = 0;
    for (auto _ : state) {
        const double start = threadCpuMs();
        Q_EMIT AppLang::instance().changed(appLang());
        rebuild += threadCpuMs() - start;
        untilAll();
        whole += threadCpuMs() - start;
    }
    const auto avg = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
    state.counters["rebuild_ms"] = avg(rebuild);
    state.counters["whole_ms"] = avg(whole);
    state.counters["cards"] = double(tab->cards().size());
}
BENCHMARK(BM_RebuildTodayTab)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The tab's first visit as the application makes it: built while another tab is in view, every card filled in
// the turns after, then shown. The counters are the UI thread's CPU time of the turn that shows it (show_ms, the
// switch and its layout) and of that turn and the first frame drawn (visit_ms), at the heavy profile's scale
// given (50 habits at 1, 500 at 10).
void BM_FirstVisitHabitsScreen(benchmark::State& state)
{
    ScreenFixture& f = screenFixture(int(state.range(0)));
    double show = 0, visit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settleScreen();
        PageHost host;
        f.ctx.pages = &host;
        host.resize(1280, 800);
        auto* tabs = new QStackedWidget;
        tabs->addWidget(new QWidget);
        auto* screen = new HabitsScreen(f.ctx);
        tabs->addWidget(screen);
        host.setHome(tabs);
        host.show();
        const qsizetype all = f.store->active().size();
        QElapsedTimer timer;
        timer.start();
        while ((!screen->isLoaded() || screen->today()->cards().size() < all) && timer.elapsed() < 30'000)
            QCoreApplication::processEvents();
        settleScreen();
        host.grab();
        state.ResumeTiming();
        const double start = threadCpuMs();
        tabs->setCurrentWidget(screen);
        show += threadCpuMs() - start;
        host.grab();
        visit += threadCpuMs() - start;
        state.PauseTiming();
        f.ctx.pages = nullptr;
        state.ResumeTiming();
    }
    const auto avg = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
    state.counters["show_ms"] = avg(show);
    state.counters["visit_ms"] = avg(visit);
}
BENCHMARK(BM_FirstVisitHabitsScreen)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The heap the Today tab takes for the 1x profile's cards, built and drawn, less the tab without habits, per card.
void BM_HabitCardMemory(benchmark::State& state)
{
    ScreenFixture& none = screenFixture(0);
    ScreenFixture& some = screenFixture(1);
    const auto tabHeap = [](ScreenFixture& f) {
        malloc_trim(0);
        const size_t before = heapInUse();
        PageHost host;
        f.ctx.pages = &host;
        host.resize(1280, 800);
        auto* screen = new HabitsScreen(f.ctx);
        host.setHome(screen);
        host.show();
        QElapsedTimer timer;
        timer.start();
        const qsizetype all = f.store->active().size();
        while ((!screen->isLoaded() || screen->today()->cards().size() < all) && timer.elapsed() < 30'000)
            QCoreApplication::processEvents();
        // Every card drawn once, as scrolling through the tab does.
        for (HabitCard* card : screen->today()->cards())
            card->grab();
        host.grab();
        settleScreen();
        const size_t after = heapInUse();
        f.ctx.pages = nullptr;
        return double(after) - double(before);
    };
    double perCard = 0;
    for (auto _ : state) {
        const double empty = tabHeap(none);
        settleScreen();
        const double full = tabHeap(some);
        settleScreen();
        perCard += (full - empty) / double(some.store->active().size()) / 1024.0;
    }
    state.counters["card_kib"] = benchmark::Counter(perCard, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HabitCardMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
