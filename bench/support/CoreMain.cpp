// The main of the benchmarks of the core alone (stores, preferences): an event loop without widgets, then the
// registered benchmarks, their report followed by the ratios of those run at scales 1 and 10.
#include "support/ScaleRatios.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ScaleRatios report;
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    return 0;
}
