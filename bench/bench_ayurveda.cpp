#include "engine/ayurveda/Ayurveda.h"
#include "store/AyurStore.h"
#include "utils/DayKey.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

// Targets (medians): loading and checking one knowledge document under 30 ms; one full scoring of the quiz
// (the constitution, the season, the day's card and the prone conditions its result view shows) under 50 µs;
// a save of the Ayurveda store holding a year of daily routine ticks and 200 examinations under 10 ms.

namespace {

const QDate today(2026, 6, 30);

QString installedText(const char* lang)
{
    QFile f(QStringLiteral(":/assets/data/ayurveda_%1.json").arg(QLatin1String(lang)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Argument 0: the English document; 1: the Hindi one.
void BM_LoadAyurvedaDocument(benchmark::State& state)
{
    const char* lang = state.range(0) == 0 ? "en" : "hi";
    const QString text = installedText(lang);
    for (auto _ : state) {
        auto doc = Ayurveda::parse(text, QLatin1String(lang));
        if (!doc.ok())
            state.SkipWithError(doc.error().toStdString().c_str());
        benchmark::DoNotOptimize(doc);
    }
    state.counters["bytes"] = double(text.toUtf8().size());
}
BENCHMARK(BM_LoadAyurvedaDocument)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ScoreQuiz(benchmark::State& state)
{
    const auto doc = Ayurveda::parse(installedText("en"), QStringLiteral("en"));
    const Ayurveda& ay = **doc;
    QMap<QString, QString> answers;
    int i = 0;
    for (const Json& q : ay.questions())
        answers.insert(json::str(q, "id"), doshaNames()[(i++ / 2) % 3]);
    for (auto _ : state) {
        const Json result = ay.prakriti(answers);
        const Json ritu = ay.currentRitu(today);
        const Json card = ay.dailyCard(json::str(result, "dominant"), today);
        const Json prone = ay.proneDiseases(json::stringList(result, "primary"), json::stringList(ritu, "rise"));
        benchmark::DoNotOptimize(card);
        benchmark::DoNotOptimize(prone);
    }
}
BENCHMARK(BM_ScoreQuiz)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

struct StoreFixture
{
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<AyurStore> store;

    StoreFixture()
    {
        prefs = std::make_unique<Preferences>(dir.path() + QStringLiteral("/preferences.sqlite"));
        // Written as stored texts and read back through init, as a restart would.
        Json dina = Json::object();
        for (int d = 1; d <= 365; ++d) {
            Json steps = Json::array();
            for (int s = 0; s < 16; ++s)
                if ((s + d) % 5 != 0)
                    steps.push_back(s);
            dina[dayKey(today.addDays(-d)).toStdString()] = std::move(steps);
        }
        Json history = Json::array();
        for (int d = 0; d < AyurStore::maxHistory; ++d)
            history.push_back(
                Json::parse(QStringLiteral(R"({"date":"%1","pct":{"Vata":%2,"Pitta":38,"Kapha":12},"main":"Vata"})")
                                .arg(dayKey(today.addDays(-d)))
                                .arg(40 + d)
                                .toStdString()));
        Json exams = Json::array();
        const char* keys[] = {"nadi", "mutra", "mala", "jihva", "shabda", "sparsha", "drik", "akriti"};
        for (int e = 0; e < 200; ++e) {
            ExamRecord r(QStringLiteral("1760000000000%1").arg(e, 3, 10, QLatin1Char('0')), dayKey(today.addDays(-e)),
                         QStringLiteral("Person %1").arg(e),
                         QStringLiteral("Seen after meals; slept badly the night before; follow up in two weeks."));
            for (int k = 0; k < 8; ++k) {
                r.findings.insert(QLatin1String(keys[k]), doshaNames()[(e + k) % 3]);
                r.remarks.insert(QLatin1String(keys[k]), QStringLiteral("remark %1").arg(k));
            }
            exams.push_back(r.toJson());
        }
        prefs->commit(PrefBatch()
                          .setString(AyurStore::vikritiKey, QStringLiteral(R"({"vata-dry":2,"pitta-acid":1})"))
                          .setString(AyurStore::historyKey, json::dump(history))
                          .setString(AyurStore::dinaKey, json::dump(dina))
                          .setString(AyurStore::remindersKey, QStringLiteral(R"({"on":true,"times":{"dawn":"05:00"}})"))
                          .setString(AyurStore::examsKey, json::dump(exams)));
        store = std::make_unique<AyurStore>(*prefs);
        QCoro::waitFor(store->init());
    }
};

StoreFixture& storeFixture()
{
    static StoreFixture f;
    return f;
}

void BM_SaveAyurStore(benchmark::State& state)
{
    StoreFixture& f = storeFixture();
    bool on = false;
    for (auto _ : state) {
        on = !on;
        const bool ok = QCoro::waitFor(f.store->tick(today, 3, on));
        benchmark::DoNotOptimize(ok);
    }
    state.counters["dina_bytes"] = double(f.store->ticksText().size());
    state.counters["exam_bytes"] = double(f.store->examsText().size());
}
BENCHMARK(BM_SaveAyurStore)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A start: the five keys read back (no target; the first frame does not wait for it).
void BM_LoadAyurStore(benchmark::State& state)
{
    StoreFixture& f = storeFixture();
    for (auto _ : state) {
        AyurStore s(*f.prefs);
        QCoro::waitFor(s.init());
    }
}
BENCHMARK(BM_LoadAyurStore)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
