// FIR response with its circular delay line, and the IIR section cascades.
#include "NKDsp1.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(FirResponse, UnitTapsCopyOrDelayTheInput)
{
    const std::vector<double> input{1, 2, 3, 4, 5, 6};
    struct Case {
        std::array<double, 3> taps;
        std::vector<double> expected;
    };
    // The delay line holds 7, 8, 9 from an earlier call; tap 1 reaches back to its last entry.
    for (const Case& c : {Case{{1, 0, 0}, {1, 2, 3, 4, 5, 6}}, Case{{0, 1, 0}, {9, 1, 2, 3, 4, 5}},
                          Case{{0, 0, 1}, {8, 9, 1, 2, 3, 4}}}) {
        std::array<double, 3> delay{7, 8, 9};
        std::vector<double> out(6, -1.0);
        FIRResponse(input.data(), 6, c.taps.data(), delay.data(), 3, out.data(), 6);
        EXPECT_EQ(c.expected, out);
        EXPECT_EQ((std::array<double, 3>{4, 5, 6}), delay);
    }
}

TEST(FirResponse, CapacityStopsOutputButStoresTheNextSample)
{
    const std::vector<double> input{1, 2, 3, 4, 5, 6};
    const std::array<double, 3> taps{1, 1, 1};
    std::array<double, 3> delay{0, 0, 0};
    std::vector<double> out(6, -1.0);
    FIRResponse(input.data(), 6, taps.data(), delay.data(), 3, out.data(), 4);
    EXPECT_EQ((std::vector<double>{1, 3, 6, 9, -1, -1}), out);
    EXPECT_EQ((std::array<double, 3>{4, 5, 3}), delay);  // input 4 went in, unfiltered
}

// Without taps there is no delay line to touch: the outputs are the empty sum, 0.
TEST(FirResponse, NoTapsGiveZerosAndLeaveTheDelayLineAlone)
{
    const std::vector<double> input{1, 2, 3, 4};
    const double coeff = 5.0;
    for (int taps : {0, -2}) {
        double delay = 7.0;
        std::vector<double> out(4, -1.0);
        FIRResponse(input.data(), 4, &coeff, &delay, taps, out.data(), 3);
        EXPECT_EQ((std::vector<double>{0, 0, 0, -1}), out) << taps << " taps";
        EXPECT_EQ(7.0, delay);
    }
}

// A long signal filtered in calls whose counts are multiples of the tap count equals a
// direct convolution of the whole signal.
TEST(FirResponse, BlockwiseCallsEqualDirectConvolution)
{
    const int taps = 64, blocks = 5, total = taps * blocks * 3;
    const auto h = ref::randomSignal(taps, 11);
    const auto x = ref::randomSignal(total, 12);
    std::vector<double> delay(taps, 0.0), y(total);
    for (int offset = 0; offset < total; offset += 3 * taps)
        FIRResponse(x.data() + offset, 3 * taps, h.data(), delay.data(), taps, y.data() + offset, 3 * taps);
    for (int i = 0; i < total; ++i) {
        double expected = 0.0;
        for (int j = 0; j < taps && j <= i; ++j) expected += h[j] * x[i - j];
        ASSERT_NEAR(expected, y[i], 1e-12) << "sample " << i;
    }
}

// Section records: eight doubles, record 0 unused.
std::vector<double> cascade(const std::vector<std::array<double, 5>>& sections)
{
    std::vector<double> c(8 * (sections.size() + 1), 0.0);
    std::fill(c.begin(), c.begin() + 8, 777.0);  // record 0 must stay untouched
    for (size_t s = 0; s < sections.size(); ++s)
        std::copy(sections[s].begin(), sections[s].end(), c.begin() + 8 * (s + 1));
    return c;
}

// Four stable sections (poles inside the unit circle): a1, a2, b0, b1, b2.
const std::vector<std::array<double, 5>> kFourSections{{-1.2, 0.5, 0.3, 0.2, 0.1},
                                                       {0.4, 0.2, 1.0, -0.5, 0.25},
                                                       {-0.9, 0.81, 0.5, 0.0, -0.5},
                                                       {0.1, -0.3, 2.0, 1.0, 0.5}};

// The cascade's transfer function as difference equations, section by section.
std::vector<double> directFormOne(const std::vector<double>& x,
                                  const std::vector<std::array<double, 5>>& sections)
{
    std::vector<double> signal = x;
    for (const auto& s : sections) {
        std::vector<double> y(signal.size());
        for (size_t n = 0; n < signal.size(); ++n) {
            auto at = [](const std::vector<double>& v, size_t n, size_t back) {
                return n >= back ? v[n - back] : 0.0;
            };
            y[n] = s[2] * signal[n] + s[3] * at(signal, n, 1) + s[4] * at(signal, n, 2) -
                   s[0] * at(y, n, 1) - s[1] * at(y, n, 2);
        }
        signal = y;
    }
    return signal;
}

TEST(IirResponse, CascadeEqualsDifferenceEquationsAndSparesRecordZero)
{
    const auto x = ref::randomSignal(500, 21);
    auto c = cascade(kFourSections);
    c[8 + 5] = 3.0;  // stale states are reset first
    std::vector<double> y(500);
    Filt_IIRResponse(x.data(), y.data(), 499, c.data(), 4);
    const auto expected = directFormOne(x, kFourSections);
    for (int i = 0; i < 500; ++i) ASSERT_NEAR(expected[i], y[i], 1e-9) << "sample " << i;
    for (int f = 0; f < 8; ++f) EXPECT_EQ(777.0, c[f]);
}

TEST(IirResponse, SplitOverTwoCallsEqualsOneCall)
{
    const auto x = ref::randomSignal(1001, 22);
    auto whole = cascade(kFourSections);
    std::vector<double> one(1001), two(1001);
    Filt_IIRResponse(x.data(), one.data(), 1000, whole.data(), 4);

    auto split = cascade(kFourSections);
    Filt_IIRResponse(x.data(), two.data(), 400, split.data(), 4);
    Filt_IIRRespNoInit(x.data() + 401, two.data() + 401, 599, split.data(), 4);
    EXPECT_EQ(one, two);
    EXPECT_EQ(whole, split);
}

TEST(IirResponse, RegionFiltersFromTheOffsetAfterAReset)
{
    const auto x = ref::randomSignal(300, 23);
    auto c = cascade(kFourSections);
    std::vector<double> warm(300), region(200), plain(200);
    Filt_IIRResponse(x.data(), warm.data(), 299, c.data(), 4);  // leaves states behind
    Filt_IIRResponse_Region(x.data(), region.data(), 100, 199, c.data(), 4);
    auto fresh = cascade(kFourSections);
    Filt_IIRResponse(x.data() + 100, plain.data(), 199, fresh.data(), 4);
    EXPECT_EQ(plain, region);
}

TEST(IirResponse, PassThroughSectionAndLastIndexZero)
{
    auto c = cascade({{0, 0, 1, 0, 0}});
    const std::vector<double> x{3.5, -2.0, 7.0};
    std::vector<double> y(3, -9.0);
    Filt_IIRResponse(x.data(), y.data(), 0, c.data(), 1);
    EXPECT_EQ((std::vector<double>{3.5, -9.0, -9.0}), y);
    Filt_IIRResponse(x.data(), y.data(), 2, c.data(), 1);
    EXPECT_EQ(x, y);
}

// States below 1e-10 in magnitude are flushed to 0 before use; 1e-10 itself stays.
TEST(IirResponse, TinyStatesAreFlushedBeforeUse)
{
    struct Case {
        double state, expectedOutput;
    };
    for (const Case c : {Case{1e-11, 0.0}, Case{-1e-11, 0.0}, Case{1e-10, 1e-10}, Case{-1e-10, -1e-10}}) {
        auto sections = cascade({{0, 0, 0, 1, 0}});  // output = w(n-1)
        sections[8 + 5] = c.state;                    // w0, which becomes w(n-1)
        const double x = 0.0;
        double y = -1.0;
        Filt_IIRRespNoInit(&x, &y, 0, sections.data(), 1);
        EXPECT_EQ(c.expectedOutput, y) << "state " << c.state;
    }
}

}  // namespace
