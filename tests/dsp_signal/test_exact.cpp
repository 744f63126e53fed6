// Results pinned bit for bit: FIRResponse, CalcLagrangeInterp and ConvertSampleRate against
// their defining loops written out plainly (every sum in its own order, separate multiplies
// and adds), on varied sizes, positions and values. This file is built without contraction
// into fused multiply-adds, as the library's filters and resamplers are.
#include "NKDsp1.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Equal bit for bit; any NaN equals any NaN (payloads are not part of a result).
bool sameBits(double a, double b)
{
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

::testing::AssertionResult sameBits(const std::vector<double>& expected, const std::vector<double>& got)
{
    if (expected.size() != got.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (size_t i = 0; i < expected.size(); ++i) {
        if (!sameBits(expected[i], got[i]))
            return ::testing::AssertionFailure() << "at " << i << ": expected " << expected[i] << " got "
                                                 << got[i];
    }
    return ::testing::AssertionSuccess();
}

// FIRResponse as defined: p starts at 0; d(p) = x(i); stop at i = Q; y(i) = the sum of h(j) x
// d(p - j), j = 0 .. T-1 in order, positions wrapping below 0 to T - 1.
void firDefinition(const double* x, int count, const double* h, double* d, int taps, double* y, int capacity)
{
    int p = 0;
    for (int i = 0; i < count; ++i) {
        d[p] = x[i];
        if (i >= capacity) return;
        double sum = 0.0;
        for (int j = 0; j < taps; ++j) sum += h[j] * d[(p - j + taps) % taps];
        y[i] = sum;
        if (++p == taps) p = 0;
    }
}

// A signal with the values that sums round differently on: wide magnitudes, signed zeros,
// subnormals, and (when asked) infinities and NaN.
std::vector<double> awkward(int count, unsigned seed, bool nonFinite)
{
    auto v = ref::randomSignal(count, seed);
    for (int i = 0; i < count; ++i) {
        switch (i % 13) {
        case 3: v[i] *= 1e12; break;
        case 5: v[i] = -0.0; break;
        case 7: v[i] *= 1e-300; break;
        case 8: v[i] = std::numeric_limits<double>::denorm_min() * (i % 5); break;
        case 11: v[i] *= 1e-9; break;
        default: break;
        }
    }
    if (nonFinite && count > 40) {
        v[count / 2] = std::numeric_limits<double>::infinity();
        v[count / 3] = std::numeric_limits<double>::quiet_NaN();
    }
    return v;
}

TEST(ExactFir, EqualsTheDefiningSumBitForBit)
{
    struct Case {
        int taps, count, capacity;
    };
    // Tap counts around the vector widths, counts shorter and longer than the delay line,
    // capacities that stop early.
    const Case cases[] = {{1, 50, 50},     {2, 7, 7},       {3, 100, 100},   {7, 200, 150},
                          {8, 64, 64},     {9, 300, 300},   {15, 15, 15},    {16, 17, 17},
                          {17, 1000, 999}, {31, 513, 513},  {63, 64, 64},    {64, 64, 64},
                          {64, 4096, 4096}, {65, 700, 0},   {100, 99, 99},   {129, 2000, 1200},
                          {257, 600, 600}, {1500, 3100, 3100}, {64, 1, 1}};
    for (const Case& c : cases) {
        for (bool nonFinite : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.taps << " taps, " << c.count << " samples, capacity "
                                              << c.capacity << (nonFinite ? ", with inf and NaN" : ""));
            const auto h = awkward(c.taps, unsigned(c.taps), false);
            const auto x = awkward(c.count, unsigned(c.count + 7), nonFinite);
            auto delayWant = ref::randomSignal(c.taps, 5);
            auto delayGot = delayWant;
            std::vector<double> want(c.count + 3, 0.25), got(c.count + 3, 0.25);
            // Two calls in a row: the second starts from the delay line the first left.
            for (int call = 0; call < 2; ++call) {
                firDefinition(x.data(), c.count, h.data(), delayWant.data(), c.taps, want.data(), c.capacity);
                FIRResponse(x.data(), c.count, h.data(), delayGot.data(), c.taps, got.data(), c.capacity);
                ASSERT_TRUE(sameBits(want, got)) << "call " << call;
                ASSERT_TRUE(sameBits(delayWant, delayGot)) << "delay line after call " << call;
            }
        }
    }
}

// Filtering in place (output over input) gives what filtering into another array gives.
TEST(ExactFir, InPlaceEqualsSeparateOutput)
{
    const int taps = 24, count = 500;
    const auto h = ref::randomSignal(taps, 1);
    auto x = ref::randomSignal(count, 2);
    std::vector<double> delay1(taps, 0.5), delay2(taps, 0.5), y(count);
    FIRResponse(x.data(), count, h.data(), delay1.data(), taps, y.data(), count);
    FIRResponse(x.data(), count, h.data(), delay2.data(), taps, x.data(), count);
    EXPECT_TRUE(sameBits(y, x));
    EXPECT_TRUE(sameBits(delay1, delay2));
}

// The Lagrange polynomial as defined: nodes i0 .. i1 around floor(x), each term d(i) times the
// product of (x - j) over the other nodes in order, divided by the product of (i - j).
double lagrangeDefinition(const double* d, int64_t last, double x)
{
    const double fl = std::floor(x);
    if (fl == x) return (x >= 0.0 && x <= double(last)) ? d[int64_t(x)] : 0.0;
    if (!(fl > -3.0e9 && fl < 3.0e9)) return 0.0;
    const int64_t f = int64_t(fl);
    int64_t i0 = f - 2, i1 = f + 2;
    if (i0 < 0) {
        i0 = 0;
        i1 = 2 * f + 1;
    }
    if (i1 > last) {
        i0 = last - 2 * (last - f);
        i1 = last;
    }
    if (i1 - i0 + 1 < 1 || i1 - i0 + 1 > 6 || i0 < 0) return 0.0;
    double value = 0.0;
    for (int64_t i = i0; i <= i1; ++i) {
        double numerator = 1.0, denominator = 1.0;
        for (int64_t j = i0; j <= i1; ++j) {
            if (j == i) continue;
            numerator *= x - double(j);
            denominator *= double(i - j);
        }
        value += d[i] * numerator / denominator;
    }
    return value;
}

TEST(ExactLagrange, InterpolationAndResamplingEqualTheDefinitionBitForBit)
{
    struct Case {
        int last;
        double inputRate, outputRate;
        int outputs;
    };
    // Up and down by whole and odd ratios, counts that run past the data, the ends.
    const Case cases[] = {{32767, 78125.0, 312500.0, 4 * 32768}, {1000, 3.0, 7.0, 2400},
                          {1000, 7.0, 3.0, 500},                 {200, 1.0, 1.0, 210},
                          {5, 1.0, 10.0, 70},                    {2, 1.0, 3.3, 12},
                          {300, 44100.0, 48000.0, 333},          {4095, 1.0, 2.0 / 3.0, 2731},
                          {100, 0.1, 1.7, 1700},                 {0, 1.0, 4.0, 9}};
    for (const Case& c : cases) {
        for (bool nonFinite : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "last " << c.last << ", " << c.inputRate << " to "
                                              << c.outputRate << (nonFinite ? ", with inf and NaN" : ""));
            const auto d = awkward(c.last + 1, unsigned(c.last), nonFinite);
            std::vector<double> want(c.outputs), got(c.outputs, 0.5), single(c.outputs);
            for (int k = 0; k < c.outputs; ++k) {
                const double x = k * c.inputRate / c.outputRate;
                want[k] = lagrangeDefinition(d.data(), c.last, x);
                single[k] = CalcLagrangeInterp(d.data(), c.last, x);
            }
            ASSERT_EQ(-1, ConvertSampleRate(d.data(), c.last, c.inputRate, c.outputRate, got.data(), c.outputs));
            ASSERT_TRUE(sameBits(want, single)) << "CalcLagrangeInterp";
            ASSERT_TRUE(sameBits(want, got)) << "ConvertSampleRate";
        }
    }
}

}  // namespace
