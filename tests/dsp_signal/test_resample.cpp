// Windowed-sinc resampler, Lagrange interpolation and resampling, min/max decimation.
#include "NKDsp1.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numbers>

namespace {

// Runs one conversion into a buffer of fo / fi times the input length plus two slots, each filled
// with -99 so unwritten slots stand out, expects the success code -1, and trims the buffer to the
// reported count; 10 samples at 100 to 200 get 22 slots and keep 20.
std::vector<double> perform(double fi, const std::vector<double>& x, double fo, int32_t* count)
{
    std::vector<double> out(size_t(fo / fi * double(x.size())) + 2, -99.0);
    EXPECT_EQ(-1, SR_Convert_Perform(fi, int32_t(x.size()), x.data(), fo, count, out.data()));
    // A negative count is clamped to 0 so the conversion to size_t cannot produce a huge size.
    out.resize(size_t(std::max(*count, 0)));
    return out;
}

// Runs in a fresh process, where no kernel has been set up.
TEST(SrConvertDeathTest, YieldsZerosBeforeAnySetup)
{
    // The threadsafe style runs the death test in a freshly started copy of the binary, so no
    // setup made by another test in this process can reach the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the call succeeds, reports 40 outputs (20 samples at double
    // rate) and writes zeros into every slot.
    EXPECT_EXIT(
        {
            const auto x = ref::randomSignal(20, 1);
            std::vector<double> out(40, 5.0);
            int32_t count = 0;
            const bool ok = SR_Convert_Perform(1.0, 20, x.data(), 2.0, &count, out.data()) == -1 &&
                            count == 40 &&
                            std::all_of(out.begin(), out.end(), [](double v) { return v == 0.0; });
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SrConvert, SetupAcceptsTablesUpTo8192Points)
{
    struct Case {
        int l, taps, window, result;
    };
    // The table size is L times taps: 4096 and 8192 points are accepted, 8448 is refused, and so
    // are a zero or negative L and a single tap.
    for (const Case c : {Case{64, 64, 0, -1}, Case{128, 64, 4, -1}, Case{128, 66, 0, 0},
                         Case{0, 16, 0, 0}, Case{8, 1, 0, 0}, Case{-4, 16, 1, 0}}) {
        EXPECT_EQ(c.result, SR_Convert_Setup(c.l, c.taps, c.window))
            << "L " << c.l << " taps " << c.taps;
    }
}

TEST(SrConvert, RefusedSetupKeepsThePreviousKernel)
{
    const auto x = ref::randomSignal(40, 2);
    int32_t count = 0;
    // A known kernel comes first, so equal outputs after the two refused setups show that neither
    // one replaced it.
    ASSERT_EQ(-1, SR_Convert_Setup(16, 12, 1));
    const auto before = perform(1000.0, x, 1500.0, &count);
    EXPECT_EQ(0, SR_Convert_Setup(128, 66, 0));  // 8448 points: too large
    EXPECT_EQ(0, SR_Convert_Setup(0, 12, 1));
    EXPECT_EQ(before, perform(1000.0, x, 1500.0, &count));
}

TEST(SrConvert, UnknownWindowLeavesThePlainSincKernel)
{
    const auto x = ref::randomSignal(40, 3);
    int32_t count = 0;
    // Type 4 is the setup without a window, so this output is the plain sinc kernel.
    ASSERT_EQ(-1, SR_Convert_Setup(16, 12, 4));
    const auto plain = perform(1000.0, x, 3000.0, &count);
    // A different kernel is put in between, so a match at the end can only come from the window-5
    // setup, which returns 0 yet still builds the plain kernel.
    ASSERT_EQ(-1, SR_Convert_Setup(8, 8, 0));
    EXPECT_EQ(0, SR_Convert_Setup(16, 12, 5));
    EXPECT_EQ(plain, perform(1000.0, x, 3000.0, &count));
}

// Upsampling an impulse by exactly L reads the kernel table back entry by entry: output k is
// entry 2P - k. Each window type of the setup (Blackman, Hann, Hamming, Blackman-Nuttall,
// none) shapes the sinc of the rounded pi as written out here.
TEST(SrConvert, KernelIsTheWindowedSincOfEachType)
{
    // P = 32 here, and the kernel table holds 2P = 64 entries; the impulse sits in the middle of
    // 2h + 1 = 9 samples.
    const int l = 8, h = 4, p = l * h;
    std::vector<double> impulse(2 * h + 1, 0.0);
    impulse[h] = 1.0;
    for (int type = 0; type <= 4; ++type) {
        ASSERT_EQ(-1, SR_Convert_Setup(l, 2 * h, type));
        int32_t count = 0;
        // Rates 1 to 8 upsample by exactly L, giving 8 * 9 = 72 outputs.
        const auto y = perform(1.0, impulse, double(l), &count);
        ASSERT_EQ(l * (2 * h + 1), count);
        // The reference window's type numbers are one above the setup's type numbers.
        const auto w = ref::window(type + 1, 2 * p, 2 * p);  // x = i / (2P - 1)
        // Output 0 would read entry 2P, which lies past the table, so it is skipped.
        for (int k = 1; k < 2 * p; ++k) {
            const int i = 2 * p - k;
            // At i = p the argument is 0, so the centre tap is set to 1 directly rather than
            // dividing by zero.
            const double y0 = 3.1415926 / l * (i - p);
            const double sinc = i == p ? 1.0 : std::sin(y0) / y0;
            ASSERT_NEAR(sinc * w[i], y[k], 1e-15) << "type " << type << " entry " << i;
        }
    }
}

TEST(SrConvert, OutputCountsAndRejectedCalls)
{
    ASSERT_EQ(-1, SR_Convert_Setup(32, 16, 0));
    const auto x = ref::randomSignal(10, 4);
    int32_t count = 0;
    // At a third of the rate, 10 inputs give 3.33 outputs, reported as 3.
    EXPECT_EQ(20u, perform(100.0, x, 200.0, &count).size());
    EXPECT_EQ(3u, perform(300.0, x, 100.0, &count).size());

    std::vector<double> out(30);
    // A zero input rate, a negative output rate and a one-sample input are refused before the
    // count is written; a ratio of 0.05 leaves a count of 0, and 1e9 times 10 inputs exceeds the
    // 32-bit range.
    struct Bad {
        double fi, fo;
        int n;
        int32_t countAfter;  // 77 = not written
    };
    // The last: an output count beyond the 32-bit range is refused, not wrapped.
    for (const Bad b : {Bad{0, 100, 10, 77}, Bad{100, -1, 10, 77}, Bad{100, 100, 1, 77},
                        Bad{100, 5, 10, 0}, Bad{1, 1e9, 10, 0}}) {
        count = 77;
        EXPECT_EQ(0, SR_Convert_Perform(b.fi, b.n, x.data(), b.fo, &count, out.data()));
        EXPECT_EQ(b.countAfter, count);
    }
}

TEST(SrConvert, EqualRatesGiveApproximatelyTheInput)
{
    ASSERT_EQ(-1, SR_Convert_Setup(64, 32, 0));
    const auto x = ref::randomSignal(100, 5);
    int32_t count = 0;
    // With equal rates the count matches the input and each output stays within 1e-5 of its
    // sample.
    const auto y = perform(78125.0, x, 78125.0, &count);
    ASSERT_EQ(100, count);
    for (int i = 0; i < 100; ++i) EXPECT_NEAR(x[i], y[i], 1e-5) << i;
}

// A slow sine upsampled by 2.5 lies on the same sine at the new instants (away from the ends,
// where the kernel runs out of input).
TEST(SrConvert, UpsampledSineFollowsTheSine)
{
    ASSERT_EQ(-1, SR_Convert_Setup(128, 32, 0));
    const double f = 0.04;  // cycles per input sample
    std::vector<double> x(400);
    for (int i = 0; i < 400; ++i) x[i] = std::sin(2 * std::numbers::pi * f * i);
    int32_t count = 0;
    const auto y = perform(1.0, x, 2.5, &count);
    ASSERT_EQ(1000, count);
    // Output k lies at input instant k / 2.5; the first and last 60 outputs (24 input samples at
    // each end) are left out.
    for (int k = 60; k < 940; ++k)
        ASSERT_NEAR(std::sin(2 * std::numbers::pi * f * k / 2.5), y[k], 2e-3) << k;
}

// A polynomial of degree four, so five-node interpolation should reproduce it up to rounding.
double quartic(double x)
{
    return 0.5 - 1.25 * x + 0.75 * x * x + 0.1 * x * x * x - 0.02 * x * x * x * x;
}

TEST(Lagrange, WholeHalfAndPolynomialPositions)
{
    const int n = 20;
    std::vector<double> d(n + 1);
    for (int i = 0; i <= n; ++i) d[i] = quartic(i);
    EXPECT_EQ(d[3], CalcLagrangeInterp(d.data(), n, 3.0));
    // At a half position near the start, the result is the mean of the two neighbouring samples.
    EXPECT_DOUBLE_EQ((d[0] + d[1]) / 2, CalcLagrangeInterp(d.data(), n, 0.5));
    // Five nodes inside: exact for degree four.
    for (double x = 2.0; x <= n - 2; x += 0.37)
        EXPECT_NEAR(quartic(x), CalcLagrangeInterp(d.data(), n, x), 1e-9 * std::abs(quartic(x)) + 1e-12) << x;

    // Fewer nodes near the ends: four (0..3) for 1 < x < 2, three for n-1 < x < n.
    std::vector<double> cubic(n + 1), quadratic(n + 1);
    for (int i = 0; i <= n; ++i) {
        cubic[i] = 1 + i - 0.5 * i * i + 0.25 * i * i * i;
        quadratic[i] = 2 - 3.0 * i + 0.5 * i * i;
    }
    // 1.3 lies in (1, 2), which uses nodes 0 to 3, so a cubic is exact; 19.6 lies in (n-1, n),
    // which uses three nodes, so a quadratic is exact.
    const double xs = 1.3, xe = n - 0.4;
    EXPECT_NEAR(1 + xs - 0.5 * xs * xs + 0.25 * xs * xs * xs, CalcLagrangeInterp(cubic.data(), n, xs), 1e-12);
    EXPECT_NEAR(2 - 3.0 * xe + 0.5 * xe * xe, CalcLagrangeInterp(quadratic.data(), n, xe), 1e-10);
}

TEST(Lagrange, PositionsOutsideTheDataGiveZero)
{
    std::vector<double> d(6, 4.0);  // highest index 5
    // Negative positions and positions at or beyond 6 give 0, while positions between 5 and 6
    // return the last sample.
    for (double x : {-1.0, -0.5, 6.0, 7.5, 40.0}) EXPECT_EQ(0.0, CalcLagrangeInterp(d.data(), 5, x)) << x;
    EXPECT_EQ(4.0, CalcLagrangeInterp(d.data(), 5, 5.5));  // one node left: the last sample
}

TEST(ConvertSampleRate, FourTimesIsExactOnAQuarticInside)
{
    const int n = 40;
    std::vector<double> d(n + 1), out(4 * n + 1, -7.0);
    for (int i = 0; i <= n; ++i) d[i] = quartic(i);
    // 312500 / 78125 = 4, so output k lies at x = k / 4 and 161 outputs cover 0 to n.
    ASSERT_EQ(-1, ConvertSampleRate(d.data(), n, 78125.0, 312500.0, out.data(), 4 * n + 1));
    for (int k = 0; k <= 4 * n; ++k) {
        const double x = k / 4.0;
        // Whole positions must be exact everywhere, but fractional ones only between 2 and n - 2,
        // where five nodes fit.
        if (x == std::floor(x) || (x >= 2 && x <= n - 2))
            ASSERT_NEAR(quartic(x), out[k], 1e-9 * std::abs(quartic(x)) + 1e-12) << k;
    }
    // A zero input rate, a negative output rate and a zero last output index are each refused with
    // 0.
    EXPECT_EQ(0, ConvertSampleRate(d.data(), n, 0.0, 1.0, out.data(), 4));
    EXPECT_EQ(0, ConvertSampleRate(d.data(), n, 1.0, -1.0, out.data(), 4));
    EXPECT_EQ(0, ConvertSampleRate(d.data(), n, 1.0, 1.0, out.data(), 0));
}

TEST(BlockDecimate, EnvelopeOfTheWorkedExample)
{
    const std::vector<double> x{1, 5, 2, 8, 3, 0};
    std::vector<double> out(10, -1.0);
    // The blocks of two are {1,5}, {2,8} and {3,0}; they yield 1, 8 and 0, and out[3] is left
    // alone.
    EXPECT_EQ(3, BlockDecimateSamples(x.data(), 5, 0, 6, 2, out.data(), 100));
    EXPECT_EQ((std::vector<double>{1, 8, 0, -1}), std::vector<double>(out.begin(), out.begin() + 4));

    // The output's last index limits the count.
    std::fill(out.begin(), out.end(), -1.0);
    EXPECT_EQ(2, BlockDecimateSamples(x.data(), 5, 0, 6, 2, out.data(), 1));
    EXPECT_EQ(-1.0, out[2]);
}

TEST(BlockDecimate, BadArgumentsCopyAndShortenedCount)
{
    const std::vector<double> x{1, 2, 3, 4, 5, 6};
    std::vector<double> out(10, -1.0);
    struct Bad {
        int e, s, k, n;
    };
    // The refused cases are a factor of 0, a negative start, an end before the start and a zero
    // count; none of them writes anything.
    for (const Bad b : {Bad{5, 0, 6, 0}, Bad{5, -1, 6, 2}, Bad{2, 3, 6, 2}, Bad{5, 0, 0, 2}})
        EXPECT_EQ(0, BlockDecimateSamples(x.data(), b.e, b.s, b.k, b.n, out.data(), 9));
    EXPECT_EQ(std::vector<double>(10, -1.0), out);

    // With factor 1 the samples are copied, and a count of 50 from start 2 is cut at end index 5,
    // giving 4 values.
    EXPECT_EQ(4, BlockDecimateSamples(x.data(), 5, 2, 50, 1, out.data(), 9));  // count cut at e
    EXPECT_EQ((std::vector<double>{3, 4, 5, 6, -1}), std::vector<double>(out.begin(), out.begin() + 5));
    std::fill(out.begin(), out.end(), -1.0);
    EXPECT_EQ(2, BlockDecimateSamples(x.data(), 5, 0, 6, 1, out.data(), 1));  // copy stays in the output
    EXPECT_EQ((std::vector<double>{1, 2, -1}), std::vector<double>(out.begin(), out.begin() + 3));
}

// A one-sample spike, up or down, anywhere before the last block survives the decimation.
TEST(BlockDecimate, KeepsASingleSampleSpike)
{
    for (int factor : {2, 3, 8, 25}) {
        // The count overshoots whole blocks by factor / 2, so the last block is partial and spikes
        // are only placed before it; for factor 3, count is 61 and the last block starts at 60.
        const int count = 20 * factor + factor / 2;
        auto noise = ref::randomSignal(count, unsigned(factor));
        const int lastBlockStart = (count - 1) / factor * factor;
        for (int pos = 0; pos < lastBlockStart; ++pos) {
            for (double spike : {10.0, -10.0}) {
                auto x = noise;
                x[pos] = spike;
                std::vector<double> out(count);
                const int written = BlockDecimateSamples(x.data(), count - 1, 0, count, factor,
                                                         out.data(), count - 1);
                ASSERT_GT(written, 0);
                const bool kept = std::find(out.begin(), out.begin() + written, spike) != out.begin() + written;
                ASSERT_TRUE(kept) << "factor " << factor << " spike " << spike << " at " << pos;
            }
        }
    }
}

}  // namespace
