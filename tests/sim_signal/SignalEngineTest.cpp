// The measuring engine of the simulated unit, driven only through its parameter
// interface; its records are decoded as the program decodes them.

#include "RecordDecoding.h"
#include "SignalEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace simsignal;

class SignalEngineTest : public ::testing::Test {
protected:
    double set(const std::string& hop, double value)
    {
        double accepted = 0;
        int error = -1;
        EXPECT_TRUE(engine.write(hop, value, accepted, error)) << hop;
        EXPECT_EQ(error, 0) << hop;
        return accepted;
    }
    double get(const std::string& hop)
    {
        double v = 0;
        EXPECT_TRUE(engine.read(hop, v)) << hop;
        return v;
    }
    // Runs the unit's clock on and keeps the records of the given kind.
    std::vector<nksim::Record> runFor(double seconds, int kind)
    {
        nowUs += static_cast<std::uint64_t>(seconds * 1e6);
        std::vector<nksim::Record> all;
        engine.run(nowUs, all);
        std::vector<nksim::Record> kept;
        for (auto& r : all) {
            if (r.kind == kind)
                kept.push_back(std::move(r));
        }
        return kept;
    }
    std::vector<ScopeRecord> scopeFor(double seconds)
    {
        std::vector<ScopeRecord> out;
        for (const auto& r : runFor(seconds, 0))
            out.push_back(decodeScope(r.payload));
        return out;
    }
    std::vector<SpectrumRecord> spectraFor(double seconds)
    {
        std::vector<SpectrumRecord> out;
        for (const auto& r : runFor(seconds, 1))
            out.push_back(decodeSpectrum(r.payload));
        return out;
    }
    void sine(double hz, double volts)
    {
        set("Sim.Scene", 7);
        set("Sim.Freq", hz);
        set("Sim.Ampl", volts);
    }
    // Starts the scope: display span (the program writes 1.2 times it), mode,
    // slope, level and pre-trigger share.
    void startScope(double displaySpan, int mode, int slope, double level, double position)
    {
        set("DSO.HSpan", 1.2 * displaySpan);
        set("DSO.TriggerMode", mode);
        set("DSO.TriggerSlope", slope);
        set("DSO.TriggerSource", 0);
        set("DSO.TriggerLevel", level);
        set("DSO.TriggerPosition", position);
        EXPECT_EQ(set("DSO.RunStop", 1), 1);
    }

    nksim::SignalEngine engine;
    std::uint64_t nowUs = 0;
};

struct TriggerCase {
    int slope;
    double level;
    double displaySpan;
    int decimation;
};

void PrintTo(const TriggerCase& c, std::ostream* os)
{
    *os << "slope " << c.slope << ", level " << c.level << " V, display " << c.displaySpan << " s";
}

class ScopeTriggerTest : public SignalEngineTest, public ::testing::WithParamInterface<TriggerCase> {};

// A 1 kHz, 1 V sine: the samples follow the sine at the record's rate, their
// amplitude is 1 V, and the trigger index sits at the crossing of the set level
// in the set direction (also through the decimated record of a long span).
TEST_P(ScopeTriggerTest, SineCaptureHasRateAmplitudeAndTrigger)
{
    const TriggerCase c = GetParam();
    sine(1000.0, 1.0);
    const double level = [&] { startScope(c.displaySpan, 1, c.slope, c.level, 0.5); return get("DSO.TriggerLevel"); }();
    EXPECT_NEAR(level, c.level, kVoltsPerCount);

    const auto records = scopeFor(1.5 * 1.2 * c.displaySpan + 0.3);
    ASSERT_FALSE(records.empty());
    const ScopeRecord& r = records.front();
    ASSERT_TRUE(r.newCapture);
    EXPECT_EQ(r.decimation, c.decimation);
    const auto captureSamples = static_cast<std::size_t>(std::ceil(1.2 * c.displaySpan * kRate - 1e-6));
    EXPECT_EQ(r.volts.size(), (captureSamples + r.decimation - 1) / r.decimation);
    EXPECT_LE(r.volts.size(), 2048u);
    // The trigger lies where the program expects it: 0.1 + 0.5 displays from the capture start.
    EXPECT_NEAR(r.trigger, 0.6 * c.displaySpan * kRate, 1.0);

    const auto [lo, hi] = std::minmax_element(r.volts.begin(), r.volts.end());
    EXPECT_NEAR(*hi, 1.0, 0.01);
    EXPECT_NEAR(*lo, -1.0, 0.01);

    // The crossing at the trigger index (the full-rate case has it in the record).
    double t0 = r.trigger;
    if (r.decimation == 1) {
        const double a = r.volts.at(r.trigger - 1), b = r.volts.at(r.trigger);
        const bool rising = a < level && b >= level, falling = a > level && b <= level;
        EXPECT_TRUE(c.slope > 0 ? rising : c.slope < 0 ? falling : rising || falling) << a << " " << b;
        t0 = triggerSamples(r, level);
    }
    // Every sample lies on the sine through the trigger crossing, at 78125 / decimation samples per second.
    const bool risingEdge = c.slope > 0 || (c.slope == 0 && r.volts.at(r.trigger / r.decimation + 1) > level);
    const double phase0 = risingEdge ? std::asin(level) : std::numbers::pi - std::asin(level);
    double worst = 0;
    for (std::size_t i = 0; i < r.volts.size(); ++i) {
        const double t = (double(i) * r.decimation - t0) / kRate;
        worst = std::max(worst, std::fabs(r.volts[i] - std::sin(2 * std::numbers::pi * 1000.0 * t + phase0)));
    }
    EXPECT_LT(worst, c.decimation == 1 ? 0.003 : 0.1);
}

INSTANTIATE_TEST_SUITE_P(Slopes, ScopeTriggerTest,
                         ::testing::Values(TriggerCase{1, 0.5, 0.01, 1}, TriggerCase{-1, -0.3, 0.01, 1},
                                           TriggerCase{0, 0.2, 0.005, 1}, TriggerCase{1, 0.0, 0.5, 23}));

// Single mode: one capture, then the unit stops by itself; a window request over
// the kept capture returns exactly the asked part of it, with its start read back.
TEST_F(SignalEngineTest, SingleCaptureStopsAndAnswersWindowRequests)
{
    sine(1000.0, 1.0);
    startScope(0.01, 2, 1, 0.25, 0.2);
    const auto captures = scopeFor(1.0);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(get("DSO.RunStop"), 0);
    EXPECT_EQ(get("DSO.State"), 0);
    const ScopeRecord& full = captures.front();
    EXPECT_NEAR(get("DSO.TriggerTime"), full.trigger / kRate, 1e-9);
    EXPECT_NEAR(get("DSO.CaptureWidth"), full.volts.size() / kRate, 1e-9);

    set("DSO.WindowStart", get("DSO.TriggerTime") + 0.002);
    set("DSO.WindowWidth", 0.003);
    const auto windows = scopeFor(0.05);
    ASSERT_EQ(windows.size(), 1u);
    const ScopeRecord& w = windows.front();
    EXPECT_FALSE(w.newCapture);
    EXPECT_EQ(w.decimation, 1);
    const auto start = static_cast<std::size_t>(std::llround(get("DSO.WindowStart") * kRate));
    EXPECT_NEAR(double(start), full.trigger + 0.002 * kRate, 1.0);
    ASSERT_EQ(w.volts.size(), static_cast<std::size_t>(std::ceil(0.003 * kRate)));
    EXPECT_TRUE(std::equal(w.volts.begin(), w.volts.end(), full.volts.begin() + static_cast<std::ptrdiff_t>(start)));
    EXPECT_EQ(w.trigger, full.trigger - static_cast<std::int32_t>(start));

    // A window wider than the packet size comes decimated, within DSO.NumPts samples.
    set("DSO.NumPts", 100);
    set("DSO.WindowStart", 0);
    set("DSO.WindowWidth", 1.0);
    const auto wide = scopeFor(0.05);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide.front().decimation, 10); // the whole 938-sample capture
    EXPECT_EQ(wide.front().volts.size(), 94u);
    EXPECT_EQ(wide.front().volts[5], full.volts[50]);

    // After DSO.Clear nothing is kept to answer from.
    set("DSO.Clear", 1);
    set("DSO.WindowStart", 0);
    set("DSO.WindowWidth", 0.001);
    EXPECT_TRUE(scopeFor(0.05).empty());
}

// Normal mode waits for a level the signal never reaches; Auto mode captures anyway.
// Before arming, the unit fills the pre-trigger buffer and says how long that still takes.
TEST_F(SignalEngineTest, StatesOfNormalAndAutoModes)
{
    sine(1000.0, 1.0);
    startScope(1.0, 1, 1, 2.0, 1.0); // pre-trigger: 1.1 s
    EXPECT_EQ(get("DSO.State"), 1);
    EXPECT_NEAR(get("DSO.PreTrig"), 1.1, 0.001);
    EXPECT_TRUE(scopeFor(0.6).empty());
    EXPECT_EQ(get("DSO.State"), 1);
    EXPECT_NEAR(get("DSO.PreTrig"), 0.5, 0.02);
    EXPECT_TRUE(scopeFor(1.0).empty());
    EXPECT_EQ(get("DSO.State"), 2);
    EXPECT_EQ(get("DSO.RunStop"), 1);

    set("DSO.TriggerMode", 0);
    const auto captures = scopeFor(1.0);
    ASSERT_FALSE(captures.empty());
    EXPECT_TRUE(captures.front().newCapture);
    EXPECT_EQ(get("DSO.RunStop"), 1);

    set("DSO.RunStop", 0);
    EXPECT_EQ(get("DSO.State"), 0);
    EXPECT_TRUE(scopeFor(1.0).empty());
}

// Digital input A follows the ringing voltage: a trigger on its rising edge puts
// the start of a ring at the trigger index.
TEST_F(SignalEngineTest, DigitalInputATriggersOnRingStart)
{
    set("Sim.Scene", 3);
    set("DSO.TriggerSource", 1);
    set("DSO.TriggerSlope", 1);
    set("DSO.TriggerMode", 2);
    set("DSO.HSpan", 1.2 * 0.5);
    set("DSO.TriggerPosition", 0.4);
    set("DSO.RunStop", 1);
    const auto captures = scopeFor(7.0);
    ASSERT_EQ(captures.size(), 1u);
    const ScopeRecord& r = captures.front();
    const std::size_t k = static_cast<std::size_t>(r.trigger / r.decimation);
    double before = 0, after = 0;
    for (std::size_t i = 0; i < r.volts.size(); ++i)
        (i < k ? before : after) = std::max(i < k ? before : after, std::fabs(r.volts[i]));
    EXPECT_LT(before, 0.2);
    EXPECT_GT(after, 4.5);
}

class SpectrumWindowTest : public SignalEngineTest, public ::testing::WithParamInterface<int> {};

// A 1 V sine on a bin reads -3 dBV there in every window type, the strongest
// bin is the tone's, and far from the tone the level is low.
TEST_P(SpectrumWindowTest, OneVoltSineReadsMinusThreeDbv)
{
    const int window = GetParam();
    const double center = 10000.0;
    const double binWidth = 78125.0 / (2048.0 * 8);
    sine(center + 40 * binWidth, 1.0);
    set("Spect.DecRate", 8);
    EXPECT_EQ(set("Spect.CenterFreq", center), center);
    set("Spect.WindowType", window);
    set("Spect.AverageN", 1);
    set("Spect.Enable", 1);
    const auto spectra = spectraFor(0.5);
    ASSERT_FALSE(spectra.empty());
    const SpectrumRecord& s = spectra.back();
    EXPECT_EQ(s.window, window);
    EXPECT_EQ(s.decimation, 8);
    EXPECT_EQ(s.center, center);
    ASSERT_EQ(s.dbv.size(), 1024u);
    const auto peak = static_cast<std::size_t>(std::max_element(s.dbv.begin(), s.dbv.end()) - s.dbv.begin());
    EXPECT_EQ(peak, 512u + 40u);
    EXPECT_NEAR(s.frequency(peak), center + 40 * binWidth, 1e-6);
    EXPECT_NEAR(s.dbv[peak], -3.0103, 0.1);
    if (window != 0) // the tapered windows keep their leakage near the tone
        EXPECT_LT(s.dbv[peak + 30], -60.0);
}

INSTANTIATE_TEST_SUITE_P(Windows, SpectrumWindowTest, ::testing::Values(0, 1, 2));

// The full band (rate 1) mixes nothing away: a tone off the centre lands on its bin too.
TEST_F(SignalEngineTest, FullRateSpectrumPlacesToneOnItsBin)
{
    const double binWidth = 78125.0 / 2048.0;
    sine(17500.0 - 300 * binWidth, 0.5);
    set("Spect.DecRate", 1);
    set("Spect.CenterFreq", 17500.0);
    set("Spect.WindowType", 2);
    set("Spect.Enable", 1);
    const auto spectra = spectraFor(0.3);
    ASSERT_FALSE(spectra.empty());
    const SpectrumRecord& s = spectra.back();
    const auto peak = static_cast<std::size_t>(std::max_element(s.dbv.begin(), s.dbv.end()) - s.dbv.begin());
    EXPECT_EQ(peak, 512u - 300u);
    EXPECT_NEAR(s.dbv[peak], 20 * std::log10(0.5 / std::sqrt(2.0)), 0.1);
}

double spread(const std::vector<double>& v)
{
    double mean = 0, sq = 0;
    for (double x : v)
        mean += x;
    mean /= double(v.size());
    for (double x : v)
        sq += (x - mean) * (x - mean);
    return std::sqrt(sq / double(v.size()));
}

// Averaging smooths a noise floor; peak hold keeps a level that went away until
// Spect.ClearPeak.
TEST_F(SignalEngineTest, AveragingAndPeakHold)
{
    set("Sim.Scene", 0);
    set("Sim.Hum", 0);
    set("Sim.Noise", 0.1);
    set("Spect.DecRate", 1);
    set("Spect.CenterFreq", 17500.0);
    set("Spect.WindowType", 1);
    set("Spect.Enable", 1);
    const double single = spread(spectraFor(0.5).back().dbv);
    set("Spect.AverageN", 16);
    const double averaged = spread(spectraFor(2.5).back().dbv);
    EXPECT_GT(single, 4.0);
    EXPECT_LT(averaged, single / 3);

    set("Spect.AverageN", 1);
    sine(17500.0, 1.0);
    set("Spect.PeakHold", 1);
    ASSERT_NEAR(spectraFor(0.5).back().dbv[512], -3.01, 0.1);
    set("Sim.Ampl", 0.1);
    EXPECT_NEAR(spectraFor(0.5).back().dbv[512], -3.01, 0.1);
    set("Spect.ClearPeak", 1);
    EXPECT_NEAR(spectraFor(0.5).back().dbv[512], -23.01, 0.1);
    set("Spect.PeakHold", 0);
    set("Sim.Ampl", 0.5);
    EXPECT_NEAR(spectraFor(0.5).back().dbv[512], -9.03, 0.1);
}

struct FilterCase {
    const char* enable;
    double typeOrZero;
    double lowF, highF;
    double toneHz;
    double maxGain, minGain;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.enable << " type " << c.typeOrZero << ", tone " << c.toneHz << " Hz";
}

class InputFilterTest : public SignalEngineTest, public ::testing::WithParamInterface<FilterCase> {};

// A filter acts on what the scope records: the amplitude of a 1 V tone after it.
TEST_P(InputFilterTest, FilterShapesTheTone)
{
    const FilterCase c = GetParam();
    sine(c.toneHz, 1.0);
    if (c.typeOrZero > 0) {
        set("Filter.BWType", c.typeOrZero);
        set("Filter.BWLowF", c.lowF);
        set("Filter.BWHighF", c.highF);
    }
    EXPECT_EQ(set(c.enable, 1), 1);
    startScope(0.1, 0, 1, 0.0, 0.5);
    scopeFor(1.5); // the filter settles
    const auto captures = scopeFor(0.3);
    ASSERT_FALSE(captures.empty());
    const auto& v = captures.back().volts;
    const double amplitude = *std::max_element(v.begin(), v.end());
    EXPECT_LE(amplitude, c.maxGain);
    EXPECT_GE(amplitude, c.minGain);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, InputFilterTest,
    ::testing::Values(FilterCase{"Filter.Reject60", 0, 0, 0, 60.0, 0.01, 0.0},
                      FilterCase{"Filter.Reject50", 0, 0, 0, 50.0, 0.01, 0.0},
                      FilterCase{"Filter.Reject60", 0, 0, 0, 1000.0, 1.01, 0.98},
                      FilterCase{"Filter.BWLimit", 1, 1000.0, 0, 5000.0, 0.01, 0.0},
                      FilterCase{"Filter.BWLimit", 2, 0, 1000.0, 5000.0, 1.01, 0.98},
                      FilterCase{"Filter.BWLimit", 8, 2000.0, 0, 2000.0, 0.01, 0.0},
                      FilterCase{"Filter.BWLimit", 10, 0, 0, 1336.0, 0.01, 0.0},
                      FilterCase{"Filter.BWLimit", 10, 0, 0, 941.0, 1.01, 0.9},
                      FilterCase{"Filter.BWLimit", 12, 0, 0, 1000.0, 1.01, 0.98},
                      FilterCase{"Filter.BWLimit", 12, 0, 0, 100.0, 0.02, 0.0}));

// Frequencies come back as the unit keeps them: whole hertz within its range.
TEST_F(SignalEngineTest, FilterFrequenciesReadBackAsAccepted)
{
    EXPECT_EQ(set("Filter.BWLowF", 1234.4), 1234.0);
    EXPECT_EQ(get("Filter.BWLowF"), 1234.0);
    EXPECT_EQ(set("Filter.BWHighF", 5.0), 10.0);
    EXPECT_EQ(set("Filter.BWHighF", 50000.0), 35000.0);
    EXPECT_EQ(set("Filter.BWType", 13), 12);
    EXPECT_EQ(set("Spect.CenterFreq", 10.0), 31.25);
    EXPECT_EQ(set("DSO.HSpan", 60.0), 6.0);
    EXPECT_EQ(set("DSO.TriggerPosition", 1.5), 1.0);
}

// The overload scene clips the input and Inst.Clip says so; a 1 V sine does not.
TEST_F(SignalEngineTest, ClipSceneSetsClipIndicator)
{
    sine(1000.0, 1.0);
    runFor(1.0, 0);
    EXPECT_EQ(get("Inst.Clip"), 0);
    set("Sim.Scene", 8);
    runFor(0.1, 0);
    EXPECT_EQ(get("Inst.Clip"), 1);
    sine(1000.0, 1.0);
    runFor(1.0, 0);
    EXPECT_EQ(get("Inst.Clip"), 0);

    double accepted = 0;
    int error = 0;
    EXPECT_TRUE(engine.write("Inst.Clip", 1, accepted, error));
    EXPECT_NE(error, 0);
}

} // namespace
