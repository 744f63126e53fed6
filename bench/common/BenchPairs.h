#pragma once
// A job and its baseline timed side by side: each iteration runs a batch of the job, then a
// batch of the baseline, on the thread's processor-time clock (what other load on the machine
// costs the thread is not counted), and the benchmark reports both times and their ratio as
// counters. Google Benchmark gives every counter its median over the repetitions, so the
// ratio printed is the median of the repetitions' ratios whatever the reporting options
// (--benchmark_report_aggregates_only included).
//
// runMain() runs the benchmarks (five repetitions unless --benchmark_repetitions says
// otherwise) and prints the table of ratios against their bars; when BW_BENCH_RATIOS names a
// file it also appends the rows there, for scripts/bench.sh's table of all programs.

#include "BenchRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace bwbench {

inline double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// How the ratio is formed and read against its bar.
enum class Ratio {
    TimeOverBaseline, // job time / baseline time: at most the bar
    BaselineOverTime, // baseline time / job time (the share of the baseline's speed): at least the bar
};

// Runs job() and baseline() in alternating batches of `batch` calls each (batch 0: as many
// calls as take about 200 us, found from a first call of each) and sets the counters
// job_us and base_us (one call's processor time) and ratio.
template <typename Job, typename Baseline>
void runPaired(benchmark::State& state, Ratio ratio, Job job, Baseline baseline, int batch = 0)
{
    if (batch <= 0) {
        job();
        baseline();
        const double t0 = threadSeconds();
        job();
        const double t1 = threadSeconds();
        baseline();
        const double t2 = threadSeconds();
        const double slower = std::max(std::min(t1 - t0, t2 - t1), 1e-9);
        batch = static_cast<int>(std::clamp(std::ceil(200e-6 / slower), 1.0, 1e6));
    }
    double jobSeconds = 0, baseSeconds = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        for (int i = 0; i < batch; ++i)
            job();
        const double t1 = threadSeconds();
        for (int i = 0; i < batch; ++i)
            baseline();
        const double t2 = threadSeconds();
        jobSeconds += t1 - t0;
        baseSeconds += t2 - t1;
    }
    const double calls = static_cast<double>(state.iterations()) * batch;
    state.counters["job_us"] = 1e6 * jobSeconds / calls;
    state.counters["base_us"] = 1e6 * baseSeconds / calls;
    state.counters["ratio"] = ratio == Ratio::TimeOverBaseline ? jobSeconds / baseSeconds : baseSeconds / jobSeconds;
}

// One line of the table: the benchmark (its registered name) whose ratio it shows.
struct Row {
    std::string benchmark;
    std::string what;    // the ratio in words, e.g. "FFT_Real / FFTW, N = 256"
    Ratio kind;
    double bar;          // NaN: no bar (the ratio is shown for information)
};

// Keeps each benchmark's ratio: the median over its repetitions, or the one run's ratio when
// there is a single repetition.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto counter = run.counters.find("ratio");
            if (run.error_occurred || counter == run.counters.end())
                continue;
            const std::string name = run.run_name.function_name +
                                     (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = counter->second.value;
            else if (run.run_type == Run::RT_Iteration)
                singles[name] = counter->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    bool ratio(const std::string& name, double& value) const
    {
        if (auto m = medians.find(name); m != medians.end()) {
            value = m->second;
            return true;
        }
        if (auto s = singles.find(name); s != singles.end()) {
            value = s->second;
            return true;
        }
        return false;
    }

private:
    std::map<std::string, double> medians, singles;
};

inline bool meets(const Row& row, double value)
{
    if (std::isnan(row.bar))
        return true;
    return row.kind == Ratio::TimeOverBaseline ? value <= row.bar : value >= row.bar;
}

inline std::string barText(const Row& row)
{
    if (std::isnan(row.bar))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%s %.2f", row.kind == Ratio::TimeOverBaseline ? "<=" : ">=", row.bar);
    return text;
}

// Runs the registered benchmarks and prints the rows measured; returns 0.
inline int runMain(int argc, char** argv, const std::string& program, const std::vector<Row>& rows)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a) { return std::strncmp(a, "--benchmark_repetitions", 23) == 0; }))
        args.insert(args.begin() + 1, repetitions.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-52s %10s %10s  %s\n", "ratio (median over the repetitions)", "measured", "bar", "");
    for (const Row& row : rows) {
        double value = 0;
        if (!reporter.ratio(row.benchmark, value))
            continue;
        const char* verdict = std::isnan(row.bar) ? "" : meets(row, value) ? "met" : "MISSED";
        std::printf("%-52s %10.3f %10s  %s\n", row.what.c_str(), value, barText(row).c_str(), verdict);
        appendRatioRow(program, row.what, value, barText(row), verdict);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace bwbench
