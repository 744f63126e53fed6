// NKDsp1's signal routines against the best a user could run instead, side by side:
// - FFT_Real on two blocks (Hann window, magnitudes) against FFTW doing the same job: its
//   real-to-complex transform of the two blocks planned with FFTW_MEASURE, the window applied
//   on the way into FFTW's input and the scaled magnitudes taken from its output;
// - FIRResponse (64 taps) and ConvertSampleRate (x4) against their ceiling: the very
//   arithmetic their exact results need, on data in the cache, with enough independent sums
//   (and divisions) in flight to keep the processor's units busy.
// The baselines' own loops are built for the processor as the library's are.
#include "BenchPairs.h"
#include "NKDsp1.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define BENCH_HOT __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define BENCH_HOT
#endif

namespace {

std::vector<double> noise(size_t count, unsigned seed = 1234)
{
    std::mt19937 gen(seed);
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

// ---- FFT_Real against FFTW ----

BENCH_HOT void windowInto(const double* x, const double* w, double* out, int n)
{
    for (int p = 0; p < n; ++p) out[p] = x[p] * w[p];
}

BENCH_HOT void magnitudes(const fftw_complex* z, double* out, int half, double scale)
{
    for (int k = 0; k < half; ++k) out[k] = std::sqrt(z[k][0] * z[k][0] + z[k][1] * z[k][1]) * scale;
}

// FFTW doing FFT_Real's job: two windowed blocks, magnitudes of bins 0 .. N/2-1 scaled by 1/N.
class FftwJob {
public:
    explicit FftwJob(int n) : n_(n)
    {
        in_ = fftw_alloc_real(2 * size_t(n));
        out_ = fftw_alloc_complex(2 * size_t(n / 2 + 1));
        window_.resize(size_t(n));
        for (int i = 0; i < n; ++i) window_[size_t(i)] = 0.5 - 0.5 * std::cos(6.2831853 * i / (n - 1));
        plan_ = fftw_plan_many_dft_r2c(1, &n_, 2, in_, nullptr, 1, n, out_, nullptr, 1, n / 2 + 1,
                                       FFTW_MEASURE);
    }
    ~FftwJob()
    {
        fftw_destroy_plan(plan_);
        fftw_free(out_);
        fftw_free(in_);
    }
    FftwJob(const FftwJob&) = delete;
    FftwJob& operator=(const FftwJob&) = delete;

    void run(const double* input, double* output)
    {
        windowInto(input, window_.data(), in_, n_);
        windowInto(input + n_, window_.data(), in_ + n_, n_);
        fftw_execute(plan_);
        magnitudes(out_, output, n_ / 2, 1.0 / n_);
        magnitudes(out_ + n_ / 2 + 1, output + n_ / 2, n_ / 2, 1.0 / n_);
    }

private:
    int n_;
    double* in_;
    fftw_complex* out_;
    fftw_plan plan_;
    std::vector<double> window_;
};

void BM_FFT_Real_vs_FFTW(benchmark::State& state, int n)
{
    const auto input = noise(2 * size_t(n));
    std::vector<double> ours(static_cast<size_t>(n)), theirs(static_cast<size_t>(n));
    FftwJob fftw(n);
    bwbench::runPaired(
        state, bwbench::Ratio::TimeOverBaseline,
        [&] {
            FFT_Real(orderOf(n), 2, input.data(), 2 * n, 0, n, NKDSP1_WIN_HANN, n, ours.data(), 0, n / 2,
                     NKDSP1_FFT_MAGNITUDE);
            benchmark::DoNotOptimize(ours.data());
            benchmark::ClobberMemory();
        },
        [&] {
            fftw.run(input.data(), theirs.data());
            benchmark::DoNotOptimize(theirs.data());
            benchmark::ClobberMemory();
        });
    // The two must have done the same job.
    for (int k = 0; k < n; ++k) {
        if (std::abs(ours[size_t(k)] - theirs[size_t(k)]) > 1e-9) {
            state.SkipWithError("FFT_Real and FFTW disagree");
            break;
        }
    }
}

// ---- FIRResponse against its ceiling ----

constexpr int kFirTaps = 64, kFirCount = 65536;

// The multiplies and adds of kFirCount outputs of kFirTaps taps, each output's sum kept apart
// and taken in order as FIRResponse must: eight vectors of eight sums at a time over a block
// of 64 signal values that stays in the first-level cache, read whole and aligned.
BENCH_HOT void firCeiling(const double* block, const double* h, double* y)
{
    typedef double Vec8 __attribute__((vector_size(64)));
    const Vec8* v = reinterpret_cast<const Vec8*>(block);
    for (int i = 0; i < kFirCount; i += 64) {
        Vec8 a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {};
        for (int j = 0; j < kFirTaps; ++j) {
            const double c = h[j];
            const Vec8* at = v + (j & 7); // eight blocks of eight vectors in turn: loaded, not kept
            a0 += at[0] * c;
            a1 += at[1] * c;
            a2 += at[2] * c;
            a3 += at[3] * c;
            a4 += at[4] * c;
            a5 += at[5] * c;
            a6 += at[6] * c;
            a7 += at[7] * c;
        }
        Vec8* out = reinterpret_cast<Vec8*>(y + i);
        out[0] = a0;
        out[1] = a1;
        out[2] = a2;
        out[3] = a3;
        out[4] = a4;
        out[5] = a5;
        out[6] = a6;
        out[7] = a7;
    }
}

void BM_FIRResponse_vs_ceiling(benchmark::State& state)
{
    const auto input = noise(kFirCount);
    const auto coeffs = noise(kFirTaps, 99);
    std::vector<double> delay(kFirTaps, 0.0), out(kFirCount);
    alignas(64) static double block[128];
    alignas(64) static double y[kFirCount];
    for (int i = 0; i < 128; ++i) block[i] = input[size_t(i)];
    bwbench::runPaired(
        state, bwbench::Ratio::BaselineOverTime,
        [&] {
            FIRResponse(input.data(), kFirCount, coeffs.data(), delay.data(), kFirTaps, out.data(), kFirCount);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        },
        [&] {
            firCeiling(block, coeffs.data(), y);
            benchmark::DoNotOptimize(y);
            benchmark::ClobberMemory();
        });
}

// ---- ConvertSampleRate against its ceiling ----

constexpr int kSrcInputs = 32768, kSrcOutputs = 4 * kSrcInputs;

// The arithmetic of kSrcOutputs five-node Lagrange values as ConvertSampleRate's exact results
// need it: the position k x Fi / Fo and its whole part, the five distances, the products of
// four distances (sharing what the nodes share), the five terms with their divisions by the
// node denominators, the sum; eight outputs at a time, no output waiting on another, the
// samples read as whole aligned vectors from a block in the first-level cache.
BENCH_HOT void lagrangeCeiling(const double* block, double fi, double fo, double* y)
{
    typedef double Vec8 __attribute__((vector_size(64)));
    typedef int32_t Index8 __attribute__((vector_size(32)));
    const Vec8 lanes = {0, 1, 2, 3, 4, 5, 6, 7};
    const Vec8* v = reinterpret_cast<const Vec8*>(block);
    for (int k = 0; k < kSrcOutputs; k += 8) {
        const Vec8 x = (lanes + double(k)) * fi / fo;
        const Vec8 f = __builtin_convertvector(__builtin_convertvector(x, Index8), Vec8);
        const Vec8* p = v + ((k >> 3) & 7);
        const Vec8 a0 = x - (f - 2.0), a1 = x - (f - 1.0), a2 = x - f, a3 = x - (f + 1.0), a4 = x - (f + 2.0);
        const Vec8 a01 = a0 * a1, a012 = a01 * a2;
        Vec8 value = {};
        value += p[0] * (a1 * a2 * a3 * a4) / 24.0;
        value += p[1] * (a0 * a2 * a3 * a4) / -6.0;
        value += p[2] * (a01 * a3 * a4) / 4.0;
        value += p[3] * (a012 * a4) / -6.0;
        value += p[4] * (a012 * a3) / 24.0;
        *reinterpret_cast<Vec8*>(y + k) = value;
    }
}

void BM_ConvertSampleRate_vs_ceiling(benchmark::State& state)
{
    const auto input = noise(kSrcInputs);
    std::vector<double> out(kSrcOutputs);
    alignas(64) static double ceilingOut[kSrcOutputs];
    alignas(64) static double block[128];
    for (int i = 0; i < 128; ++i) block[i] = input[size_t(i)];
    bwbench::runPaired(
        state, bwbench::Ratio::BaselineOverTime,
        [&] {
            ConvertSampleRate(input.data(), kSrcInputs - 1, 78125.0, 312500.0, out.data(), kSrcOutputs);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        },
        [&] {
            lagrangeCeiling(block, 78125.0, 312500.0, ceilingOut);
            benchmark::DoNotOptimize(ceilingOut);
            benchmark::ClobberMemory();
        });
}

// ---- Filt_IIRResponse: throughput only (each output waits on the one before) ----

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

}  // namespace

int main(int argc, char** argv)
{
    std::vector<bwbench::Row> rows;
    for (int n = 256; n <= 65536; n *= 2) {
        const std::string name = "FFT_Real_vs_FFTW/" + std::to_string(n);
        benchmark::RegisterBenchmark(name.c_str(), BM_FFT_Real_vs_FFTW, n);
        rows.push_back({name, "FFT_Real / FFTW (same job), N = " + std::to_string(n),
                        bwbench::Ratio::TimeOverBaseline, 1.25});
    }
    benchmark::RegisterBenchmark("FIRResponse_vs_ceiling", BM_FIRResponse_vs_ceiling);
    rows.push_back({"FIRResponse_vs_ceiling", "FIRResponse, 64 taps: share of its ceiling",
                    bwbench::Ratio::BaselineOverTime, 0.5});
    benchmark::RegisterBenchmark("ConvertSampleRate_vs_ceiling", BM_ConvertSampleRate_vs_ceiling);
    rows.push_back({"ConvertSampleRate_vs_ceiling", "ConvertSampleRate, x4: share of its ceiling",
                    bwbench::Ratio::BaselineOverTime, 0.5});
    benchmark::RegisterBenchmark("Filt_IIRResponse_4sections", BM_Filt_IIRResponse_4sections);
    return bwbench::runMain(argc, argv, "bench_dsp", rows);
}
