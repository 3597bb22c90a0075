#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench
{
// The console table as usual, keeping each benchmark's median over the repeats (or its only run, when
// it ran once) for a summary after the run, by the benchmark's name and arguments.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (median || single)
                medians.insert_or_assign (run.run_name.str(), run);
        }
    }

protected:
    std::map<std::string, Run> medians;
};

// Runs the registered benchmarks, nine repeats each reported as their aggregates, unless the command
// line says otherwise. The repeats of all benchmarks run in random order, so that a load that comes and
// goes on the machine spreads over all of them instead of falling on a few.
inline int runWithRepeats (int argc, char** argv, benchmark::BenchmarkReporter& reporter)
{
    std::string repeats = "--benchmark_repetitions=9";
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments { argv[0], repeats.data(), aggregatesOnly.data(), interleaved.data() };
    arguments.insert (arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int> (arguments.size());

    benchmark::Initialize (&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
} // namespace bench
