#include "context/AppContext.h"
#include "platform/Clock.h"
#include "screens/clients/ClientsScreen.h"
#include "store/ClientStore.h"
#include "support/HeavyProfile.h"
#include "utils/DayKey.h"
#include "widgets/PageHost.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <utility>

// A busy practitioner: 500 clients with 20 sessions each and a full plan. Targets (medians): a save of the
// whole book after one change under 10 ms; one keystroke in the list's search under 5 ms (with the repaint
// of what it changed, argument 1); the list page built and drawn at 5,000 clients in at most ten times its
// time at 500.

namespace {

const QDate today(2026, 6, 30);
constexpr int clientCount = 500;
constexpr int sessionsEach = 20;

class FixedClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(today, QTime(6, 0), Qt::UTC); }
    qint64 monotonicMs() const override { return 0; }
};

const char* const firstNames[] = {"Asha",   "Ravi",    "Meena", "Gopal", "Farida", "Harpreet", "Irfan",  "Jaya",
                                  "Kavita", "Lakshmi", "Mohan", "Neha",  "Omkar",  "Priya",    "Suresh", "Tara"};
const char* const lastNames[] = {"Rao",   "Shankar", "Iyer",  "Krishnan", "Sheikh", "Kaur",  "Qureshi", "Menon",
                                 "Joshi", "Das",     "Gupta", "Patil",    "Nair",   "Reddy", "Bose",    "Verma"};

Client heavyClient(int i)
{
    Client c;
    c.id = QStringLiteral("1767225600000000%1").arg(i, 3, 10, QLatin1Char('0'));
    c.name = QStringLiteral("%1 %2 %3")
                 .arg(QLatin1String(firstNames[i % 16]), QLatin1String(lastNames[(i / 16) % 16]))
                 .arg(i);
    c.phone = QStringLiteral("98%1").arg(10000000 + i * 7919, 8, 10, QLatin1Char('0'));
    c.age = QString::number(20 + i % 50);
    c.goal = QStringLiteral("Back pain relief, better sleep");
    c.notes = QStringLiteral("Desk job; lower back stiff in the mornings. Walks twice a week.");
    c.next = i % 7 == 0 ? dayKey(today.addDays(i % 14 - 7)) : QString();
    c.cautions = {QStringLiteral("High blood pressure"), QStringLiteral("Back or disc problem")};
    c.planName = QStringLiteral("Gentle back care");
    for (const char* pose : {"cat_cow", "child", "bridge", "lying_twist", "corpse"})
        c.yoga.push_back(Json{{"pose", pose}, {"secs", 45}});
    c.breath.push_back(Json{{"key", "long_exhale"}, {"minutes", 5}});
    c.breath.push_back(Json{{"key", "nadi_shodhana"}, {"minutes", 5}});
    c.habits.push_back(Json{{"name", "Walk after dinner"},
                            {"cue", "After I clear the plates"},
                            {"tiny", "Walk to the gate and back"},
                            {"reward", "A call with my brother"}});
    Json sessions = Json::array();
    for (int s = 0; s < sessionsEach; ++s)
        sessions.push_back(Json{{"date", dayKey(today.addDays(-7 * (s + 1))).toStdString()},
                                {"kind", "Yoga class"},
                                {"minutes", 45},
                                {"feel", 1 + s % 5},
                                {"notes", "Back felt looser after cat-cow; kept the breath slow."},
                                {"homework", "Cat-cow and long exhale every morning"},
                                {"next", ""}});
    c.sessions = SessionList(sessions);
    c.created = dayKey(today.addDays(-400 + i % 300));
    return c;
}

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    FixedClock clock;
    std::unique_ptr<ClientStore> store;

    explicit Fixture(int count = clientCount)
    {
        prefs = std::make_unique<Preferences>(dir.path() + QStringLiteral("/preferences.sqlite"));
        // Written as the stored text and read back through init, as a restart would.
        Json book = Json::array();
        for (int i = 0; i < count; ++i)
            book.push_back(heavyClient(i).toJson());
        prefs->commit(PrefBatch().setString(ClientStore::clientsKey, json::dump(book)));
        store = std::make_unique<ClientStore>(*prefs, clock);
        QCoro::waitFor(store->init());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Argument 0: one save straight after another, so each also meets the background fold of the log left by the
// one before. Argument 1: the previous save's fold has finished, as it has when a person makes the next change.
// CPU is the whole process's, the fold's thread included; ui_cpu_ms is the saving thread's alone.
void BM_SaveClientBook(benchmark::State& state)
{
    Fixture& f = fixture();
    Client c = f.store->clients().at(250);
    const bool settled = state.range(0) == 1;
    bool on = false;
    timespec start{};
    timespec end{};
    double uiCpuMs = 0;
    for (auto _ : state) {
        if (settled) {
            state.PauseTiming();
            f.prefs->waitForCheckpoint();
            state.ResumeTiming();
        }
        on = !on;
        c.notes = on ? QStringLiteral("Moved the class to Thursdays.") : QStringLiteral("Back on Mondays.");
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        const bool ok = QCoro::waitFor(f.store->update(c));
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        uiCpuMs += double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
        if (!ok)
            state.SkipWithError("the book could not be saved");
    }
    state.counters["ui_cpu_ms"] = benchmark::Counter(uiCpuMs, benchmark::Counter::kAvgIterations);
    state.counters["book_bytes"] = double(f.store->clientsText().toUtf8().size());
}
BENCHMARK(BM_SaveClientBook)
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One keystroke after another of a search typed and taken back: "r", "ra", "rav", "ravi", "rav", ... The
// argument 1 also lets the event loop lay out and repaint the list, as the user sees it.
void BM_FilterClientList(benchmark::State& state)
{
    Fixture& f = fixture();
    AppContext ctx;
    ctx.clients = f.store.get();
    ctx.clock = &f.clock;
    PageHost host;
    host.resize(1280, 800);
    auto* screen = new ClientsScreen(ctx);
    host.setHome(screen);
    host.show();
    QApplication::processEvents();
    const QStringList keystrokes = {QStringLiteral("r"),    QStringLiteral("ra"),  QStringLiteral("rav"),
                                    QStringLiteral("ravi"), QStringLiteral("rav"), QStringLiteral("ra")};
    const bool repaint = state.range(0) == 1;
    qsizetype k = 0;
    for (auto _ : state) {
        screen->searchField()->setText(keystrokes[k++ % keystrokes.size()]);
        if (repaint)
            QApplication::processEvents();
    }
    state.counters["shown"] = double(screen->shownCards().size());
}
BENCHMARK(BM_FilterClientList)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The client book of the shared heavy profile at a scale (500 clients at 1x).
struct ProfileFixture
{
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    FixedClock clock;
    std::unique_ptr<ClientStore> store;

    explicit ProfileFixture(int scale)
    {
        prefs = std::make_unique<Preferences>(dir.path() + QStringLiteral("/preferences.sqlite"));
        heavy::Profile profile;
        profile.scale = scale;
        profile.today = today;
        prefs->commit(heavy::batch(profile));
        store = std::make_unique<ClientStore>(*prefs, clock);
        QCoro::waitFor(store->init());
    }
};

// The list page pushed and drawn, its cards and due chips included, over the heavy profile's 500 clients and
// then its 10x's 5,000 in each iteration; the counters are the UI thread's CPU time of each and their ratio, to
// the first frame (cpu_) and until the page has nothing left to do in the turns after it (all_).
void BM_BuildClientList(benchmark::State& state)
{
    static ProfileFixture small(1);
    static ProfileFixture large(10);
    const auto build = [](ProfileFixture& f) {
        AppContext ctx;
        ctx.clients = f.store.get();
        ctx.clock = &f.clock;
        PageHost host;
        host.resize(1280, 800);
        host.setHome(new QWidget);
        host.show();
        QApplication::processEvents();
        const double start = threadCpuMs();
        auto* screen = new ClientsScreen(ctx);
        host.push(screen);
        QApplication::processEvents();
        host.grab();
        const double drawn = threadCpuMs() - start;
        // Then the turns after, until the page has nothing left to do (what it leaves for later is done).
        for (int quiet = 0; quiet < 3;) {
            const double before = threadCpuMs();
            QApplication::processEvents();
            quiet = threadCpuMs() - before < 0.2 ? quiet + 1 : 0;
        }
        benchmark::DoNotOptimize(screen->shownCards().size());
        return std::pair{drawn, threadCpuMs() - start};
    };
    double at500 = 0, at5000 = 0, all500 = 0, all5000 = 0;
    for (auto _ : state) {
        const auto [drawn500, done500] = build(small);
        const auto [drawn5000, done5000] = build(large);
        at500 += drawn500;
        at5000 += drawn5000;
        all500 += done500;
        all5000 += done5000;
    }
    state.counters["cpu_500_ms"] = benchmark::Counter(at500, benchmark::Counter::kAvgIterations);
    state.counters["cpu_5000_ms"] = benchmark::Counter(at5000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = at500 > 0 ? at5000 / at500 : 0;
    state.counters["all_500_ms"] = benchmark::Counter(all500, benchmark::Counter::kAvgIterations);
    state.counters["all_5000_ms"] = benchmark::Counter(all5000, benchmark::Counter::kAvgIterations);
    state.counters["all_ratio"] = all500 > 0 ? all5000 / all500 : 0;
}
BENCHMARK(BM_BuildClientList)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
