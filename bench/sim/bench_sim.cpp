// Load of the simulated unit's measuring side. Each case runs the unit in steps of 10 ms of
// its clock, as the simulator drives it, side by side with the bare line of the same scene
// (neither instrument running, no filter engaged): the ratio is the case's processor time over
// the bare line's, and the counters tell how many times faster than real time the case runs
// (realtime_x) and the share of one core a unit in that state needs (core_pct).

#include "BenchPairs.h"
#include "SignalEngine.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kStepSeconds = 0.01;

void set(nksim::SignalEngine& e, const std::string& hop, double v)
{
    double accepted = 0;
    int error = 0;
    e.write(hop, v, accepted, error);
}

// One unit and its clock.
struct Unit {
    nksim::SignalEngine engine;
    std::uint64_t nowUs = 0;
    std::vector<nksim::Record> records;

    void step()
    {
        nowUs += 10000;
        engine.run(nowUs, records);
        benchmark::DoNotOptimize(records.size());
        records.clear();
    }
};

void runCase(benchmark::State& state, int scene, const std::function<void(nksim::SignalEngine&)>& setup)
{
    Unit unit, bare;
    set(unit.engine, "Sim.Scene", scene);
    set(bare.engine, "Sim.Scene", scene);
    setup(unit.engine);
    bwbench::runPaired(state, bwbench::Ratio::TimeOverBaseline, [&] { unit.step(); }, [&] { bare.step(); });
    const double stepSeconds = 1e-6 * state.counters["job_us"].value;
    state.counters["realtime_x"] = kStepSeconds / stepSeconds;
    state.counters["core_pct"] = 100.0 * stepSeconds / kStepSeconds;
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
    runCase(state, 7, [](nksim::SignalEngine& e) { startScope(e); });
}

void BM_SpectrumFullBand(benchmark::State& state)
{
    runCase(state, 2, [](nksim::SignalEngine& e) { startSpectrum(e, 1); });
}

void BM_SpectrumNarrowestBand(benchmark::State& state)
{
    runCase(state, 2, [](nksim::SignalEngine& e) { startSpectrum(e, 625); });
}

// The heaviest state: both instruments, both notches and the C-message filter, DTMF on the line.
void BM_BothInstrumentsFiltered(benchmark::State& state)
{
    runCase(state, 5, [](nksim::SignalEngine& e) {
        set(e, "Filter.Reject60", 1);
        set(e, "Filter.Reject50", 1);
        set(e, "Filter.BWType", 12);
        set(e, "Filter.BWLimit", 1);
        startScope(e);
        startSpectrum(e, 2);
    });
}

} // namespace

int main(int argc, char** argv)
{
    const struct {
        const char* name;
        void (*run)(benchmark::State&);
        const char* what;
    } cases[] = {
        {"ScopeFullRate", BM_ScopeFullRate, "scope at full rate (sine) / bare line"},
        {"SpectrumFullBand", BM_SpectrumFullBand, "spectrum, full band (dial tone) / bare line"},
        {"SpectrumNarrowestBand", BM_SpectrumNarrowestBand, "spectrum, narrowest band (dial tone) / bare line"},
        {"BothInstrumentsFiltered", BM_BothInstrumentsFiltered, "both instruments, all filters (DTMF) / bare line"},
    };
    std::vector<bwbench::Row> rows;
    for (const auto& c : cases) {
        benchmark::RegisterBenchmark(c.name, c.run)->Unit(benchmark::kMillisecond);
        rows.push_back({c.name, c.what, bwbench::Ratio::TimeOverBaseline, std::nan("")});
    }
    return bwbench::runMain(argc, argv, "bench_sim", rows);
}
