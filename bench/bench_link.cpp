#include "context/AppContext.h"
#include "link/VexoHelp.h"
#include "link/VexoLink.h"
#include "link/VexoRegistry.h"
#include "platform/Preferences.h"
#include "screens/link/VexoAppsPage.h"
#include "screens/link/VexoHelpPage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

// What a user waits for on the companion-app pages: the apps page opened until it is drawn with its tiles
// and the shared file's details, one keystroke in the help centre's search with its repaint, and Connect's
// write of the shared file. Targets (medians): opening under 50 ms, a keystroke under 16 ms, a write under
// 10 ms. The site is a closed local port, so every fetch fails at once and nothing waits on a network.

namespace {

struct World
{
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<VexoRegistry> registry;
    std::unique_ptr<VexoHelp> help;
    AppContext ctx;

    World()
    {
        qputenv("APPDATA", (dir.path() + QStringLiteral("/appdata")).toUtf8());
        prefs = std::make_unique<Preferences>(dir.path() + QStringLiteral("/preferences.sqlite"));
        const QString site = QStringLiteral("http://127.0.0.1:9");
        registry = std::make_unique<VexoRegistry>(*prefs, nullptr, site);
        help = std::make_unique<VexoHelp>(*prefs, site);
        ctx.prefs = prefs.get();
        ctx.registry = registry.get();
        ctx.help = help.get();
        Fields details{{QStringLiteral("name"), QStringLiteral("Asha Rao")},
                       {QStringLiteral("dob"), QStringLiteral("1990-04-02")},
                       {QStringLiteral("mobile"), QStringLiteral("98450 12345")},
                       {QStringLiteral("plot_l"), QStringLiteral("40")},
                       {QStringLiteral("plot_b"), QStringLiteral("60")},
                       {QStringLiteral("facing"), QStringLiteral("East")}};
        writeVexoProfile(vexoProfilePath(), details, 0);
    }
};

World& world()
{
    static World w;
    return w;
}

void until(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_OpenAppsPage(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        VexoAppsPage page(w.ctx);
        page.resize(1280, 800);
        until([&] { return page.isLoaded(); });
        const QPixmap frame = page.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        state.PauseTiming();
        until([&] { return !page.isChecking(); }); // the refetch of each opening, not waited for by the user
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAppsPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HelpSearchKeystroke(benchmark::State& state)
{
    World& w = world();
    VexoHelpPage page(w.ctx);
    page.resize(1280, 800);
    until([&] { return page.hasRefreshed(); });
    const QString typed = QStringLiteral("breathing");
    int n = 0;
    for (auto _ : state) {
        // Typing the word one letter at a time, then clearing it.
        const int len = n++ % (typed.size() + 1);
        page.searchField()->setText(typed.left(len));
        const QPixmap frame = page.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
    }
    state.counters["topics"] = double(page.topics().size());
}
BENCHMARK(BM_HelpSearchKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ShareProfile(benchmark::State& state)
{
    World& w = world();
    const Fields details{{QStringLiteral("name"), QStringLiteral("Asha Rao")},
                         {QStringLiteral("dob"), QStringLiteral("1990-04-02")},
                         {QStringLiteral("business"), QStringLiteral("Rao Organic Stores")}};
    for (auto _ : state) {
        const int count = QCoro::waitFor(shareVexoProfile(*w.registry, details));
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_ShareProfile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
