#include "context/AppContext.h"
#include "engine/diet/Intake.h"
#include "engine/diet/VexoFoods.h"
#include "platform/CredentialStore.h"
#include "platform/Preferences.h"
#include "screens/diet/DishesScreen.h"
#include "screens/diet/IntakeScreen.h"
#include "screens/diet/StudyScreen.h"
#include "store/RecordsStore.h"
#include "store/Session.h"

#include <QCoreApplication>
#include <QDate>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>
#include <utility>

// What a person waits for on the intake page: the day totals after each tap (VexoFoods.total over 40 rows of a
// 1,000-food table; target under 50 µs) and the page for a day of 40 foods built and drawn once as it is first
// seen (target under 20 ms). On the progress page: the page built and drawn for a year of logged days (target
// under 20 ms).

namespace {

constexpr int kFoods = 1000;
constexpr int kRows = 40;

// A table shaped as the site's: 33 nutrient keys, every value present.
std::shared_ptr<const VexoFoods> bigTable()
{
    static const std::shared_ptr<const VexoFoods> table = [] {
        Json answer = Json::object();
        Json keys = Json::array();
        for (const MainNutrient& m : mainNutrients())
            keys.push_back(m.key);
        for (const MicroLabel& m : microLabels())
            keys.push_back(m.key);
        Json foods = Json::array();
        for (int i = 0; i < kFoods; ++i) {
            Json n = Json::array();
            for (size_t k = 0; k < keys.size(); ++k)
                n.push_back(double((i * 7 + int(k) * 13) % 400) + 0.25);
            foods.push_back({{"id", 1000 + i},
                             {"name", "Food " + std::to_string(i)},
                             {"category", "Cereals and Millets"},
                             {"n", std::move(n)}});
        }
        answer["keys"] = std::move(keys);
        answer["foods"] = std::move(foods);
        return std::make_shared<const VexoFoods>(std::move(VexoFoods::fromAnswer(answer)).value());
    }();
    return table;
}

std::vector<FoodPortion> portions()
{
    std::vector<FoodPortion> rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back({1000 + (i * 37) % kFoods, 50.0 + i});
    return rows;
}

void BM_FoodsTotal(benchmark::State& state)
{
    const auto table = bigTable();
    const std::vector<FoodPortion> rows = portions();
    for (auto _ : state) {
        NutrientAmounts sum = table->total(rows);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FoodsTotal)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

class NoCredentials final : public CredentialStore
{
public:
    QCoro::Task<Result<std::optional<QString>>> read(QString) override { co_return std::optional<QString>(); }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return true; }
};

// What an intake page is built over: the context it is given and a day's answer of kRows foods.
struct IntakeBench
{
    QTemporaryDir dir;
    Preferences prefs{dir.path() + QStringLiteral("/preferences.sqlite")};
    NoCredentials credentials;
    Session session{prefs, credentials, QStringLiteral("http://127.0.0.1:9")};
    RecordsStore records{session};
    AppContext ctx;
    Json items = Json::array();
    Json target = Json::object();
    int day = 0;

    IntakeBench()
    {
        ctx.prefs = &prefs;
        ctx.session = &session;
        ctx.records = &records;
        for (const FoodPortion& p : portions())
            items.push_back({{"food_id", *p.foodId}, {"grams", p.grams}, {"title", "x"}, {"section", "Lunch"}});
        for (const MainNutrient& m : mainNutrients())
            target[m.key] = 100;
        for (const MicroLabel& m : microLabels())
            target[m.key] = 10;
    }

    // Each answer is for another day, so its rows are made again as a new day's are.
    Json nextAnswer()
    {
        return {{"date", "2026-01-" + std::to_string(1 + day++ % 28)},
                {"items", items},
                {"target", target},
                {"plan", {{"name", "Winter plan"}}}};
    }
};

void BM_BuildIntakePage(benchmark::State& state)
{
    IntakeBench b;
    for (auto _ : state) {
        const Json answer = b.nextAnswer();
        IntakeScreen page(b.ctx);
        page.resize(1000, 800);
        QWidget* body = page.bodyFor(answer, bigTable());
        body->resize(1000, 740);
        body->ensurePolished();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(body);
        state.PauseTiming();
        delete body;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_BuildIntakePage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same page as a person first sees it: built, shown in its window, laid out and drawn once (what is in view
// made for that first frame).
void BM_ShowIntakePage(benchmark::State& state)
{
    IntakeBench b;
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    column->setContentsMargins(0, 0, 0, 0);
    holder.resize(1000, 740);
    holder.show();
    QCoreApplication::processEvents();
    QImage canvas(1000, 740, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const Json answer = b.nextAnswer();
        IntakeScreen page(b.ctx);
        QWidget* body = page.bodyFor(answer, bigTable());
        column->addWidget(body);
        body->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        holder.render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
        state.PauseTiming();
        delete body;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ShowIntakePage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A year of progress as the site answers it: a row for every day, a weight on every third, 53 weeks.
Json yearOfProgress()
{
    Json rows = Json::array();
    Json kcals = Json::array();
    Json weights = Json::array();
    Json weekly = Json::array();
    const QDate first(2025, 3, 2);
    for (int i = 0; i < 365; ++i) {
        const double kcal = 1600 + (i * 37) % 400;
        Json row = {{"id", 10000 + i},
                    {"log_date", first.addDays(i).toString(Qt::ISODate).toStdString()},
                    {"kcal", kcal},
                    {"protein_g", 45 + (i * 7) % 20},
                    {"source", i % 3 == 0   ? "actual"
                               : i % 3 == 1 ? "manual"
                                            : "planned"}};
        kcals.push_back(kcal);
        if (i % 3 == 0) {
            row["weight_kg"] = 72.0 - i * 0.02;
            weights.push_back(72.0 - i * 0.02);
        }
        if (i % 10 == 0)
            row["notes"] = "Festival lunch";
        rows.push_back(std::move(row));
    }
    for (int w = 0; w < 53; ++w)
        weekly.push_back({{"start", first.addDays(w * 7).toString(Qt::ISODate).toStdString()},
                          {"days", 7},
                          {"avg_wt", 72.0 - w * 0.14},
                          {"d_wt", -0.14},
                          {"avg_kcal", 1790},
                          {"avg_prot", 54},
                          {"adh", 97},
                          {"ca", 80},
                          {"fe", 62},
                          {"b12", 41}});
    Json answer = Json::object();
    answer["summary"] = {{"n_days", 365},       {"avg_kcal", 1790.5}, {"avg_protein", 54.2},
                         {"avg_adherence", 97}, {"w_end", 64.7},      {"w_change", -7.3}};
    answer["analysis"] = {{"slope_kg_week", -0.14},
                          {"energy_bal", -154},
                          {"prot_adeq", 98},
                          {"proj", {{"goal", 62}, {"weeks", 19.3}, {"eta", "2026-07-14"}}},
                          {"low", {{"vit_b12_ug", 41}, {"iron_mg", 62}, {"vit_d_ug", 20}, {"calcium_mg", 80}}},
                          {"weekly", std::move(weekly)}};
    answer["rows"] = std::move(rows);
    answer["kcals"] = std::move(kcals);
    answer["weights"] = std::move(weights);
    return answer;
}

void BM_BuildProgressPage(benchmark::State& state)
{
    QTemporaryDir dir;
    Preferences prefs(dir.path() + QStringLiteral("/preferences.sqlite"));
    NoCredentials credentials;
    Session session(prefs, credentials, QStringLiteral("http://127.0.0.1:9"));
    RecordsStore records(session);
    AppContext ctx;
    ctx.prefs = &prefs;
    ctx.session = &session;
    ctx.records = &records;
    const Json answer = yearOfProgress();
    StudyScreen page(ctx);
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // What the page does with an answer: read it, build the body, lay it out and paint it.
        QWidget* body = page.bodyFor(answer);
        body->resize(1280, 800);
        body->ensurePolished();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        body->render(&canvas);
        benchmark::DoNotOptimize(canvas.constBits());
        state.PauseTiming();
        delete body;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["days"] = 365;
}
BENCHMARK(BM_BuildProgressPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

// What a person waits for on the dish list with 500 dishes: one keystroke of the search (the cards kept and the
// count line), and one change of filter once its answer is in (the shown list given the new dishes and laid out);
// target under 5 ms each.
namespace {

Json dishAnswer(int count, int first = 0)
{
    Json dishes = Json::array();
    const char* regions[] = {"North India", "South India", "East India", "West India", "Central India", "Coastal"};
    for (int i = 0; i < count; ++i)
        dishes.push_back({{"id", i + 1},
                          {"name", "Dish " + std::to_string(first + i) + (i % 3 ? " dal" : " paneer")},
                          {"region", regions[i % 6]},
                          {"meal", i % 2 ? "Lunch" : "Dinner"},
                          {"kcal", 180.5 + i % 200},
                          {"protein_g", 4.25 + i % 17},
                          {"prep", "Cooked slowly with whole spices and a little ghee"},
                          {"nature", i % 4 ? "cooling" : "warming"}});
    return {{"dishes", std::move(dishes)},
            {"total", count},
            {"regions", Json::array({"north", "south", "east", "west"})},
            {"meals", Json::array({"Breakfast", "Lunch", "Dinner"})},
            {"seasons", Json::array({"all", "summer", "winter"})},
            {"badges", Json::array({Json{{"key", "heart"}, {"label", "Heart healthy"}}})}};
}

struct DishBench
{
    QTemporaryDir dir;
    Preferences prefs{dir.path() + QStringLiteral("/preferences.sqlite")};
    NoCredentials credentials;
    Session session{prefs, credentials, QStringLiteral("http://127.0.0.1:9")};
    RecordsStore records{session};
    AppContext ctx;

    DishBench()
    {
        ctx.prefs = &prefs;
        ctx.session = &session;
        ctx.records = &records;
    }
};

void BM_DishKeystroke(benchmark::State& state)
{
    DishBench b;
    DishesScreen page(b.ctx);
    page.resize(1000, 800);
    QWidget* body = page.bodyFor(dishAnswer(500));
    body->resize(1000, 740);
    body->show();
    QCoreApplication::processEvents();
    const QString texts[] = {QStringLiteral("d"), QStringLiteral("da"), QStringLiteral("dal"), QStringLiteral("dish 1"),
                             QString()};
    size_t n = 0;
    for (auto _ : state) {
        page.searchField()->setText(texts[n++ % std::size(texts)]);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        body->repaint();
    }
    state.counters["dishes"] = 500;
    delete body;
}
BENCHMARK(BM_DishKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DishFilterChange(benchmark::State& state)
{
    DishBench b;
    DishesScreen page(b.ctx);
    page.setQuery(QStringLiteral("dal"));
    // The body sits in a shown page, as the page's own holder keeps it, so its layout really runs.
    QWidget holder;
    auto* column = new QVBoxLayout(&holder);
    column->setContentsMargins(0, 0, 0, 0);
    holder.resize(1000, 740);
    holder.show();
    QCoreApplication::processEvents();
    // Two filters' answers in turn, so every change shows other dishes.
    const Json answers[] = {dishAnswer(500), dishAnswer(500, 1000)};
    QWidget* shown = nullptr;
    size_t n = 0;
    for (auto _ : state) {
        QWidget* body = page.bodyFor(answers[n++ % 2]);
        QWidget* replaced = nullptr;
        if (body != shown) {
            replaced = std::exchange(shown, body);
            if (replaced)
                replaced->hide();
            column->addWidget(body);
            body->show();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(body);
        if (replaced) {
            state.PauseTiming();
            delete replaced;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            state.ResumeTiming();
        }
    }
    state.counters["dishes"] = 500;
    delete shown;
}
BENCHMARK(BM_DishFilterChange)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
