/*
 * Collects median figures from benchmark runs as they are reported, then prints a table comparing
 * scale 1 with scale 10. ReportRuns fills m_medians, keyed by benchmark name and then scale, and
 * Finalize reads it, so the table covers only what was reported before. Medians exist only as
 * aggregates of repeated runs; without repetitions no table appears.
 */
#include "support/ScaleRatios.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// "scale:10/3" -> 10 and "3"; nullopt-like -1 when the first argument is no scale.
int scaleOf(const std::string& args, std::string* rest)
{
    static const std::string prefix = "scale:";
    if (args.compare(0, prefix.size(), prefix) != 0)
        return -1;
    // The remainder keeps its slash: "scale:10/3" gives 10 and "/3", so both scales of one variant
    // share a key.
    const size_t end = args.find('/');
    *rest = end == std::string::npos ? std::string() : args.substr(end);
    return std::stoi(args.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size()));
}

} // namespace

void ScaleRatios::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Single repetitions and other aggregates such as the mean would overwrite the median
        // under the same key.
        if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
            continue;
        std::string rest;
        const int scale = scaleOf(run.run_name.args, &rest);
        if (scale < 0)
            continue;
        Figures& figures = m_medians[run.run_name.function_name + rest][scale];
        figures.unit = benchmark::GetTimeUnitString(run.time_unit);
        figures.byName["time"] = run.GetAdjustedRealTime();
        for (const auto& [name, counter] : run.counters)
            figures.byName[name] = counter.value;
    }
}

void ScaleRatios::Finalize()
{
    ConsoleReporter::Finalize();
    bool header = false;
    for (const auto& [name, byScale] : m_medians) {
        const auto one = byScale.find(1);
        const auto ten = byScale.find(10);
        // A ratio needs both scales; other scales are stored but not printed.
        if (one == byScale.end() || ten == byScale.end())
            continue;
        if (!header) {
            std::printf("\n%-44s %-10s %12s %12s %8s\n", "medians at scale 1 and 10", "figure", "1x", "10x", "ratio");
            header = true;
        }
        for (const auto& [figure, at1] : one->second.byName) {
            const auto at10 = ten->second.byName.find(figure);
            if (at10 == ten->second.byName.end())
                continue;
            const std::string label = figure == "time" ? "time (" + one->second.unit + ")" : figure;
            // A zero figure at scale 1 prints a ratio of 0.00 instead of dividing by zero.
            std::printf("%-44s %-10s %12.3f %12.3f %8.2f\n", name.c_str(), label.c_str(), at1, at10->second,
                        at1 > 0 ? at10->second / at1 : 0.0);
        }
    }
    std::fflush(stdout);
}
