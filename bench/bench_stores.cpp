// Each local store's load and save on the heavy profiles of scale 1 and 10 (argument "scale"; see
// support/HeavyProfile.h), as the user meets them: the time until the store has loaded, or until a change is on
// disk, and beside it what the UI thread spent of it ("ui_ms", that thread's own CPU time). A figure that grows
// in step with the data grows ten times from 1 to 10; the table after the runs gives each ratio.
//
// Targets: every ratio at most 12; a save keeps the UI thread at most 16 ms at scale 10, the first save after a
// load included. Beside the client book's load and first save, the heap it then holds per byte of its stored
// text ("heap_per_byte"), measured after a load and save before it, so the file's pages are already cached.
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "store/AyurStore.h"
#include "store/ClientStore.h"
#include "store/HabitStore.h"
#include "store/PracticeStore.h"
#include "support/HeavyProfile.h"
#include "utils/DayKey.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <malloc.h>
#include <map>
#include <memory>

namespace {

// Every thread takes its memory from the main arena, so that mallinfo2() counts what the pool's threads decode.
[[maybe_unused]] const int g_oneArena = mallopt(M_ARENA_MAX, 1);

// The profile of a scale, written once per run of the program.
const QString& profileFile(int scale)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    auto it = files.find(scale);
    if (it == files.end()) {
        const QString file = dir.filePath(QStringLiteral("scale-%1.sqlite").arg(scale));
        heavy::Profile profile;
        profile.scale = scale;
        if (!heavy::write(profile, file))
            qFatal("could not write the profile");
        it = files.emplace(scale, file).first;
    }
    return it->second;
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double wallMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Runs the task `start` makes to its end on this (the UI) thread, from the call that makes it (which may do part
// or all of the work before it answers); the wall time goes to the benchmark, this thread's CPU time to `uiMs`.
template <typename Start> void timed(benchmark::State& state, Start start, double& uiMs)
{
    const double wall = wallMs();
    const double cpu = threadCpuMs();
    QCoro::waitFor(start());
    uiMs += threadCpuMs() - cpu;
    state.SetIterationTime((wallMs() - wall) / 1e3);
}

void report(benchmark::State& state, double uiMs)
{
    state.counters["ui_ms"] = benchmark::Counter(uiMs, benchmark::Counter::kAvgIterations);
}

// The file opened and checked, outside the figures.
std::unique_ptr<Preferences> opened(int scale)
{
    auto prefs = std::make_unique<Preferences>(profileFile(scale));
    if (!prefs->isPersistent())
        qFatal("the profile could not be opened");
    return prefs;
}

SystemClock g_clock;

// A store's load over a connection opened for it: `load` makes the store and times its load.
template <typename Load> void measureLoad(benchmark::State& state, Load load)
{
    double ui = 0;
    for (auto _ : state) {
        auto prefs = opened(int(state.range(0)));
        load(*prefs, ui);
    }
    report(state, ui);
}

void BM_LoadPractice(benchmark::State& state)
{
    measureLoad(state, [&](Preferences& prefs, double& ui) {
        PracticeStore store(g_clock);
        timed(state, [&] { return store.init(&prefs); }, ui);
        benchmark::DoNotOptimize(store.sadhana().size());
    });
}

void BM_LoadHabits(benchmark::State& state)
{
    measureLoad(state, [&](Preferences& prefs, double& ui) {
        HabitStore store(prefs, g_clock);
        timed(state, [&] { return store.init(); }, ui);
        benchmark::DoNotOptimize(store.habits().size());
    });
}

void BM_LoadAyurveda(benchmark::State& state)
{
    measureLoad(state, [&](Preferences& prefs, double& ui) {
        AyurStore store(prefs);
        timed(state, [&] { return store.init(); }, ui);
        benchmark::DoNotOptimize(store.ticks().size());
    });
}

// The heap taken since it was made, per byte of the book's stored text. A load and a first edit run before,
// outside the figures: what SQLite keeps cached of the file is not the book's memory.
class BookHeap
{
public:
    explicit BookHeap(Preferences& prefs)
    {
        const auto stored = prefs.string(ClientStore::clientsKey);
        m_bytes = stored ? double(stored->toUtf8().size()) : 1.0;
        {
            ClientStore store(prefs, g_clock);
            QCoro::waitFor(store.init());
            Client c = store.clients().front();
            c.notes += QStringLiteral(".");
            QCoro::waitFor(store.update(std::move(c)));
        }
        malloc_trim(0);
        m_before = inUse();
    }
    double perByte() const
    {
        malloc_trim(0);
        return (double(inUse()) - double(m_before)) / m_bytes;
    }

private:
    // The heap's chunks in use and the large blocks mapped apart from it, which the heap's figure leaves out.
    static size_t inUse()
    {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }

    double m_bytes = 1.0;
    size_t m_before = 0;
};

// Also the heap the loaded book holds, per byte of its stored text.
void BM_LoadClients(benchmark::State& state)
{
    double ui = 0;
    double heapPerByte = 0;
    for (auto _ : state) {
        auto prefs = opened(int(state.range(0)));
        const BookHeap heap(*prefs);
        ClientStore store(*prefs, g_clock);
        timed(state, [&] { return store.init(); }, ui);
        heapPerByte += heap.perByte();
        benchmark::DoNotOptimize(store.clients().size());
    }
    report(state, ui);
    state.counters["heap_per_byte"] = benchmark::Counter(heapPerByte, benchmark::Counter::kAvgIterations);
}

// One session and a sadhana record, as the Sadhana tab saves them.
void BM_SavePractice(benchmark::State& state)
{
    auto prefs = opened(int(state.range(0)));
    PracticeStore store(g_clock);
    QCoro::waitFor(store.init(prefs.get()));
    double ui = 0;
    bool done = false;
    for (auto _ : state) {
        done = !done;
        Json record = store.today();
        record["focus_done"] = done;
        timed(state, [&] { return store.setSadhana(std::move(record)); }, ui);
    }
    report(state, ui);
}

// One habit marked done or unmarked, as the habit card does.
void BM_SaveHabitMark(benchmark::State& state)
{
    auto prefs = opened(int(state.range(0)));
    HabitStore store(*prefs, g_clock);
    QCoro::waitFor(store.init());
    const QString id = store.habits().front().id();
    double ui = 0;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        const auto status = on ? std::optional<QString>(QStringLiteral("done")) : std::nullopt;
        timed(state, [&] { return store.mark(id, QDate::currentDate(), status); }, ui);
    }
    report(state, ui);
}

// One step of today's routine ticked or unticked.
void BM_AyurvedaTick(benchmark::State& state)
{
    auto prefs = opened(int(state.range(0)));
    AyurStore store(*prefs);
    QCoro::waitFor(store.init());
    double ui = 0;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        timed(state, [&] { return store.tick(QDate::currentDate(), 15, on); }, ui);
    }
    report(state, ui);
}

// One client's notes edited.
void BM_SaveClientEdit(benchmark::State& state)
{
    auto prefs = opened(int(state.range(0)));
    ClientStore store(*prefs, g_clock);
    QCoro::waitFor(store.init());
    double ui = 0;
    int n = 0;
    for (auto _ : state) {
        Client c = store.clients().at(store.clients().size() / 2);
        c.notes = QStringLiteral("Edited %1").arg(++n);
        timed(state, [&] { return store.update(std::move(c)); }, ui);
    }
    report(state, ui);
}

// The first edit after a load, which may have to encode what the load read; and the heap the book then holds,
// per byte of its stored text.
void BM_SaveClientFirstEdit(benchmark::State& state)
{
    double ui = 0;
    double heapPerByte = 0;
    for (auto _ : state) {
        auto prefs = opened(int(state.range(0)));
        const BookHeap heap(*prefs);
        ClientStore store(*prefs, g_clock);
        QCoro::waitFor(store.init());
        Client c = store.clients().front();
        c.notes += QStringLiteral(".");
        timed(state, [&] { return store.update(std::move(c)); }, ui);
        heapPerByte += heap.perByte();
    }
    report(state, ui);
    state.counters["heap_per_byte"] = benchmark::Counter(heapPerByte, benchmark::Counter::kAvgIterations);
}

// Scales 1 and 10; with HEALTH_BENCH_SCALE_100 set, also 100 (its profile takes some hundred megabytes).
void scales(benchmark::internal::Benchmark* b)
{
    b->ArgName("scale")->Arg(1)->Arg(10);
    if (qEnvironmentVariableIsSet("HEALTH_BENCH_SCALE_100"))
        b->Arg(100);
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_LoadPractice)->Apply(scales);
BENCHMARK(BM_LoadHabits)->Apply(scales);
BENCHMARK(BM_LoadAyurveda)->Apply(scales);
BENCHMARK(BM_LoadClients)->Apply(scales);
BENCHMARK(BM_SavePractice)->Apply(scales);
BENCHMARK(BM_SaveHabitMark)->Apply(scales);
BENCHMARK(BM_AyurvedaTick)->Apply(scales);
BENCHMARK(BM_SaveClientEdit)->Apply(scales);
BENCHMARK(BM_SaveClientFirstEdit)->Apply(scales);
