#include "platform/Preferences.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One 1 KB value, as a small store saves after a tick.
void BM_SaveOneKey(benchmark::State& state)
{
    QTemporaryDir dir;
    Preferences prefs(dir.path() + QStringLiteral("/preferences.sqlite"));
    const QString value(1024, QLatin1Char('x'));
    qint64 n = 0;
    for (auto _ : state) {
        const bool ok = prefs.commit(PrefBatch().setString(QStringLiteral("yb.log"), value + QString::number(++n)));
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_SaveOneKey)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A store that rewrites all of its keys: four values of 256 KB each, one transaction.
void BM_SaveFourKeyBatch(benchmark::State& state)
{
    QTemporaryDir dir;
    Preferences prefs(dir.path() + QStringLiteral("/preferences.sqlite"));
    const QString value(256 * 1024, QLatin1Char('y'));
    qint64 n = 0;
    for (auto _ : state) {
        ++n;
        PrefBatch batch;
        for (const char* key : {"hb.habits", "hb.log", "hb.scorecard", "hb.extra"})
            batch.setString(QLatin1String(key), value + QString::number(n));
        const bool ok = prefs.commit(batch);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_SaveFourKeyBatch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
