#include "context/AppContext.h"
#include "engine/ayurveda/Ayurveda.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/VexoContent.h"
#include "screens/ayurveda/AyurvedaScreen.h"
#include "screens/ayurveda/ReferenceTabs.h"
#include "store/AyurStore.h"
#include "support/HeavyProfile.h"
#include "widgets/PageHost.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

// Over the heavy profile (support/HeavyProfile.h). Targets (medians): building the Ayurveda tab over a loaded
// document, up to its first frame, under 20 ms; one keystroke in the condition search, with the list filtered and
// laid out again, under 5 ms.

namespace {

class FixedClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 5), QTime(3, 0), Qt::UTC); }
    qint64 monotonicMs() const override { return 0; }
};

struct Tab
{
    QTemporaryDir dir;
    FixedClock clock;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<ContentFiles> content;
    std::unique_ptr<AyurStore> store;
    AppContext ctx;

    Tab()
    {
        prefs = std::make_unique<Preferences>(dir.path() + QStringLiteral("/p.sqlite"));
        // The heavy profile: a year of routine ticks and 200 examinations.
        heavy::Profile profile;
        profile.today = clock.now().date();
        prefs->commit(heavy::batch(profile));
        content = std::make_unique<ContentFiles>(*prefs, dir.path() + QStringLiteral("/content"),
                                                 QStringLiteral("http://127.0.0.1:9"));
        store = std::make_unique<AyurStore>(*prefs);
        QCoro::waitFor(store->init());
        QCoro::waitFor(Ayurveda::load(*content, QStringLiteral("en"))); // kept for the process
        ctx.prefs = prefs.get();
        ctx.content = content.get();
        ctx.clock = &clock;
        ctx.ayur = store.get();
    }
};

void waitReady(AyurvedaScreen& screen)
{
    QElapsedTimer t;
    t.start();
    while (screen.state() != AyurvedaScreen::State::Ready && t.elapsed() < 2000)
        QCoreApplication::processEvents();
}

void BM_BuildAyurvedaTab(benchmark::State& state)
{
    Tab tab;
    for (auto _ : state) {
        auto host = std::make_unique<PageHost>();
        tab.ctx.pages = host.get();
        host->resize(1280, 800);
        auto* screen = new AyurvedaScreen(tab.ctx);
        host->setHome(screen);
        host->show();
        waitReady(*screen);
        // The first frame: layout and paint of what is on screen.
        host->grab();
        // Closing the tab is not part of building it.
        state.PauseTiming();
        tab.ctx.pages = nullptr;
        host.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildAyurvedaTab)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SearchConditionsKeystroke(benchmark::State& state)
{
    Tab tab;
    PageHost host;
    tab.ctx.pages = &host;
    host.resize(1280, 800);
    auto* screen = new AyurvedaScreen(tab.ctx);
    host.setHome(screen);
    host.show();
    waitReady(*screen);
    screen->setCurrentTab(AyurvedaScreen::Conditions);
    QLineEdit* field = screen->conditionsTab()->searchField();
    const QString queries[] = {QStringLiteral("v"), QStringLiteral("va"), QStringLiteral("vat"), QString()};
    int i = 0;
    for (auto _ : state) {
        field->setText(queries[i++ % 4]);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SearchConditionsKeystroke)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
