// The main of every benchmark program but the start-up one: an offscreen application in the HUD theme
// (widget benchmarks paint what the application paints), then the registered benchmarks.
#include "widgets/Theme.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyHudTheme(app, buildHudTheme(Brightness::Dark));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
