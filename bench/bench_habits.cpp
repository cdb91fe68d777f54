#include "engine/habits/HabitData.h"
#include "engine/habits/HabitRules.h"
#include "engine/habits/HabitViews.h"
#include "platform/Clock.h"
#include "store/HabitStore.h"
#include "utils/DayKey.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

// A heavy user: 20 habits, each marked every day for three years. Targets: a save (one mark, all three
// keys in one transaction) under 10 ms, every card's rules under 2 ms (medians).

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
} // namespace
