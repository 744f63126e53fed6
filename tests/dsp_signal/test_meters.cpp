// Fractional-range mean and RMS, the level meters, and the FSK discriminator.
#include "NKDsp1.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

namespace {

TEST(CalcRms, RejectsBadOrShortRangesWithoutWriting)
{
    const std::vector<double> v(11, 1.0);
    struct Case {
        double start, end;
    };
    // start < 0, end beyond the limit, end before start, start at the limit, under one sample
    for (const Case c : {Case{-0.5, 4}, Case{0, 10.5}, Case{5, 4}, Case{10, 10}, Case{1.2, 1.9}}) {
        double rms = -1, mean = -1;
        EXPECT_EQ(0, proc_CalcRMS(v.data(), 10, c.start, c.end, &rms, &mean))
            << c.start << ".." << c.end;
        EXPECT_EQ(-1, rms);
        EXPECT_EQ(-1, mean);
    }
}

TEST(CalcRms, ConstantSignalHasItsOwnMeanAndNoRms)
{
    const std::vector<double> v(11, 2.5);
    struct Case {
        double start, end;
    };
    for (const Case c : {Case{0, 4}, Case{0, 10}, Case{1.25, 7.9}, Case{9, 10}}) {
        double rms = -1, mean = -1;
        ASSERT_EQ(-1, proc_CalcRMS(v.data(), 10, c.start, c.end, &rms, &mean));
        EXPECT_NEAR(2.5, mean, 1e-15) << c.start << ".." << c.end;
        EXPECT_NEAR(0.0, rms, 1e-7) << c.start << ".." << c.end;
    }
}

// Whole periods of a sine with an offset: mean = offset, RMS about it = amplitude / sqrt 2.
// The span (over 46340 samples) would overflow a 32-bit square of the length.
TEST(CalcRms, SineOverWholePeriodsOnALongSpan)
{
    const int period = 100, span = 60000;
    std::vector<double> v(span + 1);
    for (int i = 0; i <= span; ++i) v[i] = 0.75 + 2.0 * std::sin(2 * std::numbers::pi * i / period);
    double rms = 0, mean = 0;
    ASSERT_EQ(-1, proc_CalcRMS(v.data(), span, 0.0, double(span), &rms, &mean));
    EXPECT_NEAR(0.75, mean, 1e-9);
    EXPECT_NEAR(2.0 / std::numbers::sqrt2, rms, 1e-9);
}

// On a straight line the mean over any range is the line's value at the range's middle,
// whatever the fractional ends; a range ending at the limit reads nothing beyond it.
TEST(CalcRms, MeanOfALineIsItsValueAtTheMiddleOfTheRange)
{
    std::vector<double> v(11);
    for (int i = 0; i <= 10; ++i) v[i] = 3.0 - 0.5 * i;
    struct Case {
        double start, end;
    };
    for (const Case c : {Case{0, 4}, Case{0.5, 3.0}, Case{1.25, 7.9}, Case{2.0, 9.5},
                         Case{0.1, 10}, Case{6.7, 10}}) {
        double rms = -1, mean = -1;
        ASSERT_EQ(-1, proc_CalcRMS(v.data(), 10, c.start, c.end, &rms, &mean));
        EXPECT_NEAR(3.0 - 0.5 * (c.start + c.end) / 2, mean, 1e-13) << c.start << ".." << c.end;
        EXPECT_GT(rms, 0.0);
    }
}

// Worked by hand on the samples 0, 2, 4, 6 over 0.5 .. 3: the points 0.5, 1, 2, 3 carry the
// values 1, 2, 4, 6 and the trapezoid weights 0.25, 0.75, 1, 0.5 (adding up to 2.5), scaled
// to add up to L = 2. Mean = 8.75 / 2.5 = 3.5; mean square = 37.25 / 2.5 = 14.9.
TEST(CalcRms, FractionalEndsWeighValuesAndSquaresAlike)
{
    const std::vector<double> v{0, 2, 4, 6};
    double rms = 0, mean = 0;
    ASSERT_EQ(-1, proc_CalcRMS(v.data(), 3, 0.5, 3.0, &rms, &mean));
    EXPECT_NEAR(3.5, mean, 1e-14);
    EXPECT_NEAR(std::sqrt(14.9 - 3.5 * 3.5), rms, 1e-14);
}

TEST(SingleLevelMeter, AlphaExtremesAndStateCarriedBetweenCalls)
{
    const std::vector<double> x{1, -2, 3, 0.5};
    std::vector<double> y(4);
    double state = 7.0;
    SingleLevelMeter(x.data(), y.data(), 0.0, &state, 3);
    EXPECT_EQ((std::vector<double>{1, 4, 9, 0.25}), y);
    EXPECT_EQ(0.25, state);

    for (double initial : {7.0, 5e-11}) {
        state = initial;
        SingleLevelMeter(x.data(), y.data(), 1.0, &state, 3);
        const double held = initial < 1e-10 ? 0.0 : initial;
        EXPECT_EQ(std::vector<double>(4, held), y);
    }

    const auto long_ = ref::randomSignal(200, 41);
    std::vector<double> whole(200), parts(200);
    double s1 = 0.3, s2 = 0.3;
    SingleLevelMeter(long_.data(), whole.data(), 0.95, &s1, 199);
    SingleLevelMeter(long_.data(), parts.data(), 0.95, &s2, 79);
    SingleLevelMeter(long_.data() + 80, parts.data() + 80, 0.95, &s2, 119);
    EXPECT_EQ(whole, parts);
    EXPECT_EQ(s1, s2);
}

// A constant c^2 through two one-pole smoothers from rest:
// s2(n) = c^2 (1 - a^(n+1) - (n+1)(1-a) a^(n+1)); the output is its root.
TEST(DoubleLevelMeter, StepResponseOfTwoSmoothers)
{
    for (double alpha : {0.0, 0.5, 0.9}) {
        const std::vector<double> x(50, -1.5);
        std::vector<double> y(50);
        DoubleLevelMeter(x.data(), y.data(), alpha, 49);
        for (int n = 0; n < 50; ++n) {
            const double an = std::pow(alpha, n + 1);
            const double s2 = 2.25 * (1 - an - (n + 1) * (1 - alpha) * an);
            ASSERT_NEAR(std::sqrt(s2), y[n], 1e-12) << "alpha " << alpha << " sample " << n;
        }
    }
}

TEST(FskDemod, SignOfTheOutputTellsTheTone)
{
    const double wa = 0.3, wb = 0.8;  // radians per sample
    const double a = 2 - 2 * std::cos(wa), b = 2 - 2 * std::cos(wb);
    std::vector<double> toneA(200), toneB(200), y(200);
    for (int i = 0; i < 200; ++i) {
        toneA[i] = std::sin(wa * i + 0.2);
        toneB[i] = std::sin(wb * i + 0.2);
    }
    FSKDemod(toneA.data(), y.data(), a, b, 199);
    for (int i = 2; i < 200; ++i) ASSERT_LE(y[i], 1e-12) << i;
    EXPECT_LT(*std::min_element(y.begin() + 2, y.end()), -0.1);
    FSKDemod(toneB.data(), y.data(), a, b, 199);
    for (int i = 2; i < 200; ++i) ASSERT_GE(y[i], -1e-12) << i;
    EXPECT_GT(*std::max_element(y.begin() + 2, y.end()), 0.1);

    // Equal factors cancel; the first sample sees zeros before it.
    FSKDemod(toneB.data(), y.data(), a, a, 199);
    EXPECT_EQ(std::vector<double>(200, 0.0), y);
    // Each call starts from zeros: x(-1) = x(-2) = 0, so output 1 is |g + A x1| - |g + B x1|
    // with g = x(1) - 2 x(0).
    const std::vector<double> two{1.0, 0.5};
    std::vector<double> out(2);
    FSKDemod(two.data(), out.data(), 1.0, 3.0, 1);
    FSKDemod(two.data(), out.data(), 1.0, 3.0, 1);
    EXPECT_EQ((std::vector<double>{0.0, 0.5 - 1.5}), out);
}

}  // namespace
