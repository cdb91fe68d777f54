#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// The console's report, and after it, for every benchmark that takes a "scale" argument (ArgName("scale")) and
// ran at scales 1 and 10, the median of each figure at both and their ratio: the time and every counter.
class ScaleRatios final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Figures
    {
        std::string unit;
        std::map<std::string, double> byName; // "time" and the counters
    };
    // benchmark name without its scale -> scale -> its medians
    std::map<std::string, std::map<int, Figures>> m_medians;
};
