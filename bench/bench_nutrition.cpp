#include "engine/nutrition/Foods.h"
#include "engine/nutrition/HealthData.h"
#include "engine/nutrition/Nutrition.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

QString asset(const char* name)
{
    QFile f(QStringLiteral(":/assets/data/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Once per redraw of the Nutrition screen; the target is under 20 µs.
void BM_ComputeNutrition(benchmark::State& state)
{
    NutritionInput in;
    in.stage = QStringLiteral("senior");
    in.environment = QStringLiteral("outdoor");
    for (auto _ : state) {
        in.weight = in.weight == 65 ? 66 : 65;
        NutritionResult r = computeNutrition(in);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ComputeNutrition)->Unit(benchmark::kMicrosecond);

// Reading and checking the three installed documents, as the first load does; the target is under 40 ms.
void BM_LoadDocuments(benchmark::State& state)
{
    for (auto _ : state) {
        Result<HealthData> r =
            HealthData::parse(asset("foods.json"), asset("nutrients.json"), asset("conditions.json"));
        if (!r)
            state.SkipWithError("the installed documents do not load");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LoadDocuments)->Unit(benchmark::kMillisecond);

// One keystroke in the Foods tab's search over the whole list; the target is under 5 ms.
void BM_FilterFoods(benchmark::State& state)
{
    Result<HealthData> r = HealthData::parse(asset("foods.json"), asset("nutrients.json"), asset("conditions.json"));
    if (!r) {
        state.SkipWithError("the installed documents do not load");
        return;
    }
    const FoodIndex index(*r, [](const QString& s) { return s; });
    const QString searches[] = {QStringLiteral("r"), QStringLiteral("ri"), QStringLiteral("ric"),
                                QStringLiteral("rice")};
    size_t i = 0;
    for (auto _ : state) {
        std::vector<int> listed = index.filter(searches[i++ % 4], QString());
        benchmark::DoNotOptimize(listed);
    }
}
BENCHMARK(BM_FilterFoods)->Unit(benchmark::kMillisecond);

} // namespace
