// The main of every benchmark program but the start-up one: an offscreen application in the HUD theme
// (widget benchmarks paint what the application paints), then the registered benchmarks.
#include "support/ScaleRatios.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The theme's images go to a cache of this run, not the user's.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    QApplication app(argc, argv);
    applyHudTheme(app, buildHudTheme(Brightness::Dark));
    benchmark::Initialize(&argc, argv);
    ScaleRatios report; // the console's report, then the ratios of the benchmarks run at scales 1 and 10
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    return 0;
}
