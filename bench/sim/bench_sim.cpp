// Load of the simulated unit's measuring side. Each case runs one second of the
// unit's clock per iteration, in steps of 10 ms as the simulator drives it, and
// reports, from the processor time it takes, how many times faster than real
// time it generates and measures the input (realtime_x: samples per second /
// 78125) and the share of one core a unit in that state needs (core_pct). The first case, the bare line with
// neither instrument running, is the baseline of the run; the others also
// report their cost relative to it (x_baseline).

#include "SignalEngine.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 78125.0;
double g_baselineSecondsPerSample = 0;

// Processor time of this thread: what the unit costs one core, whatever else the machine runs.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void set(nksim::SignalEngine& e, const std::string& hop, double v)
{
    double accepted = 0;
    int error = 0;
    e.write(hop, v, accepted, error);
}

void runCase(benchmark::State& state, const std::function<void(nksim::SignalEngine&)>& setup, bool baseline)
{
    nksim::SignalEngine engine;
    setup(engine);
    std::uint64_t nowUs = 0;
    std::vector<nksim::Record> records;
    std::size_t recordCount = 0;
    double busy = 0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        for (int step = 0; step < 100; ++step) {
            nowUs += 10000;
            engine.run(nowUs, records);
            recordCount += records.size();
            records.clear();
        }
        busy += threadSeconds() - t0;
    }
    const double samples = static_cast<double>(engine.samplesTaken());
    const double secondsPerSample = busy / samples;
    state.counters["realtime_x"] = 1.0 / (secondsPerSample * kRate);
    state.counters["core_pct"] = 100.0 * secondsPerSample * kRate;
    state.counters["records_per_s"] = static_cast<double>(recordCount) / (samples / kRate);
    if (baseline)
        g_baselineSecondsPerSample = secondsPerSample;
    else if (g_baselineSecondsPerSample > 0)
        state.counters["x_baseline"] = secondsPerSample / g_baselineSecondsPerSample;
}

void BM_BareLine(benchmark::State& state)
{
    runCase(state, [](nksim::SignalEngine& e) { set(e, "Sim.Scene", 0); }, true);
}

void startScope(nksim::SignalEngine& e)
{
    set(e, "DSO.HSpan", 0.0012); // the shortest span: the most captures
    set(e, "DSO.TriggerMode", 0);
    set(e, "DSO.TriggerLevel", 0.0);
    set(e, "DSO.RunStop", 1);
}

void startSpectrum(nksim::SignalEngine& e, int decRate)
{
    set(e, "Spect.DecRate", decRate);
    set(e, "Spect.CenterFreq", decRate == 1 ? 17500.0 : 1000.0);
    set(e, "Spect.WindowType", 1);
    set(e, "Spect.AverageN", 10);
    set(e, "Spect.Enable", 1);
}

void BM_ScopeFullRate(benchmark::State& state)
{
    runCase(state, [](nksim::SignalEngine& e) { set(e, "Sim.Scene", 7); startScope(e); }, false);
}

void BM_SpectrumFullBand(benchmark::State& state)
{
    runCase(state, [](nksim::SignalEngine& e) { set(e, "Sim.Scene", 2); startSpectrum(e, 1); }, false);
}

void BM_SpectrumNarrowestBand(benchmark::State& state)
{
    runCase(state, [](nksim::SignalEngine& e) { set(e, "Sim.Scene", 2); startSpectrum(e, 625); }, false);
}

// The heaviest state: both instruments, both notches and the C-message filter, DTMF on the line.
void BM_BothInstrumentsFiltered(benchmark::State& state)
{
    runCase(state,
            [](nksim::SignalEngine& e) {
                set(e, "Sim.Scene", 5);
                set(e, "Filter.Reject60", 1);
                set(e, "Filter.Reject50", 1);
                set(e, "Filter.BWType", 12);
                set(e, "Filter.BWLimit", 1);
                startScope(e);
                startSpectrum(e, 2);
            },
            false);
}

} // namespace

BENCHMARK(BM_BareLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScopeFullRate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumFullBand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumNarrowestBand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothInstrumentsFiltered)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
