// NKDsp1 signal routines: FFT_Real on two blocks with magnitude output against FFTW's
// double-precision real-to-complex plan (FFTW_ESTIMATE) on the same two blocks, with the
// ratio printed per size; and ConvertSampleRate, Filt_IIRResponse and FIRResponse in
// samples per second.
#include "NKDsp1.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<double> noise(size_t count)
{
    std::mt19937 gen(1234);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(count);
    for (double& x : v) x = dist(gen);
    return v;
}

int orderOf(int n)
{
    int order = 0;
    while ((1 << order) < n) ++order;
    return order;
}

void BM_FFT_Real(benchmark::State& state)
{
    const int n = int(state.range(0));
    const auto input = noise(2 * size_t(n));
    std::vector<double> out(static_cast<size_t>(n));
    for (auto _ : state) {
        FFT_Real(orderOf(n), 2, input.data(), 2 * n, 0, n, NKDSP1_WIN_HANN, n, out.data(), 0,
                 n / 2, NKDSP1_FFT_MAGNITUDE);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_FFTW_r2c(benchmark::State& state)
{
    const int n = int(state.range(0));
    double* in = fftw_alloc_real(2 * size_t(n));
    fftw_complex* out = fftw_alloc_complex(2 * size_t(n / 2 + 1));
    // Two blocks of n samples, one after the other, with one plan.
    fftw_plan plan = fftw_plan_many_dft_r2c(1, &n, 2, in, nullptr, 1, n, out, nullptr, 1,
                                            n / 2 + 1, FFTW_ESTIMATE);
    const auto input = noise(2 * size_t(n));
    std::copy(input.begin(), input.end(), in);
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
}

void BM_ConvertSampleRate_x4(benchmark::State& state)
{
    const int count = 32768;
    const auto input = noise(count);
    std::vector<double> out(4 * size_t(count));
    for (auto _ : state) {
        ConvertSampleRate(input.data(), count - 1, 78125.0, 312500.0, out.data(), 4 * count);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Filt_IIRResponse_4sections(benchmark::State& state)
{
    const int count = 65536;
    const auto input = noise(count);
    std::vector<double> out(count);
    std::vector<double> cascade(8 * 5, 0.0);
    const double sections[4][5] = {{-1.2, 0.5, 0.3, 0.2, 0.1}, {0.4, 0.2, 1.0, -0.5, 0.25},
                                   {-0.9, 0.81, 0.5, 0.0, -0.5}, {0.1, -0.3, 2.0, 1.0, 0.5}};
    for (int s = 0; s < 4; ++s) std::copy(sections[s], sections[s] + 5, cascade.begin() + 8 * (s + 1));
    for (auto _ : state) {
        Filt_IIRResponse(input.data(), out.data(), count - 1, cascade.data(), 4);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FIRResponse_64taps(benchmark::State& state)
{
    const int count = 65536, taps = 64;
    const auto input = noise(count);
    const auto coeffs = noise(taps);
    std::vector<double> delay(taps, 0.0), out(count);
    for (auto _ : state) {
        FIRResponse(input.data(), count, coeffs.data(), delay.data(), taps, out.data(), count);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

constexpr int kSizes[] = {1024, 2048, 4096, 65536};

// Keeps the median CPU time of each benchmark's repetitions so that the ratios can be
// printed after the run (median and CPU time resist other load on the machine).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                nanoseconds[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv)
{
    for (int n : kSizes) {
        for (auto* b : {benchmark::RegisterBenchmark("FFT_Real_2blocks_mag", BM_FFT_Real),
                        benchmark::RegisterBenchmark("FFTW_r2c_2blocks", BM_FFTW_r2c)})
            b->Arg(n)->Repetitions(7)->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("ConvertSampleRate_x4_32768", BM_ConvertSampleRate_x4);
    benchmark::RegisterBenchmark("Filt_IIRResponse_4sections", BM_Filt_IIRResponse_4sections);
    benchmark::RegisterBenchmark("FIRResponse_64taps", BM_FIRResponse_64taps);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nFFT_Real (two blocks, Hann window, magnitudes) / FFTW r2c (two blocks), medians\n");
    std::printf("%8s %14s %14s %8s %8s\n", "N", "FFT_Real ns", "FFTW ns", "ratio", "target");
    for (int n : kSizes) {
        const std::string arg = "/" + std::to_string(n);
        const auto ours = reporter.nanoseconds.find("FFT_Real_2blocks_mag" + arg);
        const auto theirs = reporter.nanoseconds.find("FFTW_r2c_2blocks" + arg);
        if (ours == reporter.nanoseconds.end() || theirs == reporter.nanoseconds.end()) continue;
        const char* target = n == 2048 ? "<= 2.0" : n == 65536 ? "<= 3.0" : "-";
        std::printf("%8d %14.0f %14.0f %8.2f %8s\n", n, ours->second, theirs->second,
                    ours->second / theirs->second, target);
    }
    benchmark::Shutdown();
    return 0;
}
