// Windowed real FFT, its window information, and the magnitude FFT.
#include "NKDsp1.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace {

// Output buffers are filled with this value so that afterwards every slot the transform must not
// write can be checked.
constexpr double kUntouched = 12345.0;
// The twiddles are built from 6.283185307 rather than 2 pi: results differ from an exact DFT
// by up to about 1e-10 of the signal's size.
constexpr double kTol = 2e-10;

// The fields start at -1, so a getter that writes nothing shows up. The defaulted == lets whole
// snapshots be compared.
struct WindowInfo {
    int32_t type = -1, length = -1, size = -1;
    double sumOfSquares = -1.0;
    bool operator==(const WindowInfo&) const = default;
};

// This reads back the library's record of the last window FFT_Real built.
WindowInfo windowInfo()
{
    WindowInfo info;
    FFT_Real_GetWindowInfo(&info.type, &info.length, &info.size, &info.sumOfSquares);
    return info;
}

// The windowed block b as the FFT must see it: out-of-range positions read as 0.
std::vector<double> windowedBlock(const std::vector<double>& input, int start, int hop, int b,
                                  const std::vector<double>& w)
{
    const int n = int(w.size());
    std::vector<double> block(n);
    for (int p = 0; p < n; ++p) {
        // Block b starts hop samples after block b - 1. With start -5, hop 11 and b = 1, p = 0
        // reads input[6]. A negative position or one at or past the end reads as 0.
        const int64_t pos = int64_t(start) + int64_t(b) * hop + p;
        block[p] = (pos >= 0 && pos < int64_t(input.size())) ? input[pos] * w[p] : 0.0;
    }
    return block;
}

struct DftCase {
    int order, blocks, start, hop, type, windowLength;
};

void PrintTo(const DftCase& c, std::ostream* os)
{
    *os << "order " << c.order << ", " << c.blocks << " blocks, window " << c.type << " of " << c.windowLength;
}

class FftRealAgainstDft : public ::testing::TestWithParam<DftCase> {};

// Complex and magnitude output of every block equal a direct DFT of the windowed block, for
// single blocks, pairs, odd block counts and blocks that hang over either end of the input.
TEST_P(FftRealAgainstDft, MatchesDirectTransformOfWindowedBlocks)
{
    const DftCase c = GetParam();
    const int n = 1 << c.order, half = n / 2;
    // The input is sized so that the later blocks run past its end and must be zero-filled, as
    // windowedBlock does.
    const int inputLength = c.hop * (c.blocks - 1) + n / 2 + 7;  // the last blocks run past the end
    const auto input = ref::randomSignal(inputLength, 100u + unsigned(c.order * 7 + c.blocks));
    const auto w = ref::window(c.type, c.windowLength, n);
    // The stride of n + 3 and the output start of 2 leave gaps before the first block and between
    // blocks. The checks below require those gaps to still hold kUntouched.
    const int stride = n + 3, outStart = 2;

    for (int kind : {0, 1}) {
        std::vector<double> out(outStart + stride * c.blocks + 5, kUntouched);
        ASSERT_EQ(-1, FFT_Real(c.order, c.blocks, input.data(), inputLength, c.start, c.hop,
                               c.type, c.windowLength, out.data(), outStart, stride, kind));
        for (int b = 0; b < c.blocks; ++b) {
            const auto x = ref::dft(windowedBlock(input, c.start, c.hop, b, w), half);
            const double* got = out.data() + outStart + b * stride;
            for (int k = 0; k < half; ++k) {
                // Output kind 0 writes per block the real parts of bins 0..half-1, then their
                // imaginary parts. Kind 1 writes half magnitudes.
                if (kind == 0) {
                    ASSERT_NEAR(x[k].real(), got[k], kTol) << "block " << b << " bin " << k;
                    ASSERT_NEAR(x[k].imag(), got[half + k], kTol) << "block " << b << " bin " << k;
                } else {
                    ASSERT_NEAR(std::abs(x[k]), got[k], kTol) << "block " << b << " bin " << k;
                }
            }
            const int written = kind == 0 ? n : half;
            for (int g = written; g < stride; ++g) ASSERT_EQ(kUntouched, got[g]) << "gap " << g;
        }
        ASSERT_EQ(kUntouched, out[0]);
        ASSERT_EQ(kUntouched, out[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FftRealAgainstDft,
    ::testing::Values(DftCase{4, 1, 0, 16, 5, 16},        // single block, rectangular
                      DftCase{4, 2, -5, 11, 2, 16},       // a pair starting before the input
                      DftCase{5, 3, 3, 20, 1, 20},        // odd order, pair + single, M < N
                      DftCase{6, 2, 0, 64, 4, 64},        // Blackman-Nuttall
                      DftCase{7, 4, -100, 90, 3, 100},    // two pairs, overlapping blocks
                      DftCase{9, 2, 10, 300, 6, 512},     // flat top
                      DftCase{10, 1, 500, 1, 2, 700},     // single block past the end
                      DftCase{11, 2, 0, 2048, 1, 2048}));  // the largest checked size

// The large sizes, checked on a spread of bins against the direct sum.
TEST(FftReal, LargeSizesMatchDirectTransformOnSampledBins)
{
    // From order 12 up, a full direct DFT would take N squared terms per block, so only a spread
    // of bins is compared.
    for (int order = 12; order <= 16; ++order) {
        const int n = 1 << order, half = n / 2;
        const auto input = ref::randomSignal(2 * n, unsigned(order));
        const auto w = ref::window(4, n - 5, n);
        std::vector<double> out(2 * n);
        ASSERT_EQ(-1, FFT_Real(order, 2, input.data(), 2 * n, 0, n, 4, n - 5, out.data(), 0, n, 0));
        for (int b = 0; b < 2; ++b) {
            const auto block = windowedBlock(input, 0, n, b, w);
            for (int k : {0, 1, 2, 3, 5, half / 3, half / 2 + 1, half - 2, half - 1}) {
                const std::complex<double> sum = ref::dftBin(block, k);
                ASSERT_NEAR(sum.real(), out[b * n + k], kTol) << "order " << order << " bin " << k;
                ASSERT_NEAR(sum.imag(), out[b * n + half + k], kTol) << "order " << order << " bin " << k;
            }
        }
    }
}

// Against the stage-by-stage transform on the rounded twiddle tables, pair unpacking and
// scaling written out as defined: equal to rounding, for even and odd orders.
TEST(FftReal, EqualsTheStageByStageTransformToRounding)
{
    // Two blocks go in as one complex transform, block 0 as the real part and block 1 as the
    // imaginary part, Z = X1 + j X2.
    for (int order : {4, 5, 8, 11, 14, 16}) {
        const int n = 1 << order, half = n / 2;
        const auto input = ref::randomSignal(2 * n, 60u + unsigned(order));
        const auto w = ref::window(1, n - 3, n);
        std::vector<double> out(2 * n);
        ASSERT_EQ(-1, FFT_Real(order, 2, input.data(), 2 * n, 0, n, 1, n - 3, out.data(), 0, n, 0));
        std::vector<double> zr(n), zi(n);
        for (int p = 0; p < n; ++p) {
            zr[p] = input[p] * w[p];
            zi[p] = input[n + p] * w[p];
        }
        ref::radix2Transform(order, zr, zi);
        const double tol = 1e-15;  // outputs are of the size 1 / sqrt(N)
        // At bin 0, the real part of Z is block 0's DC and the imaginary part is block 1's. The
        // second block's output starts at out[n].
        EXPECT_NEAR(zr[0] / n, out[0], tol);
        EXPECT_NEAR(zi[0] / n, out[n], tol);
        // For real inputs, conj Z(n-k) = X1(k) - j X2(k). So X1(k) = (Z(k) + conj Z(n-k)) / 2 and
        // X2(k) = (Z(k) - conj Z(n-k)) / 2j, and expanding these gives the four lines below. Each
        // is divided by N as the library scales.
        for (int k = 1; k < half; ++k) {
            ASSERT_NEAR((zr[k] + zr[n - k]) / 2 / n, out[k], tol) << "order " << order << " bin " << k;
            ASSERT_NEAR((zi[k] - zi[n - k]) / 2 / n, out[half + k], tol) << "order " << order << " bin " << k;
            ASSERT_NEAR((zi[k] + zi[n - k]) / 2 / n, out[n + k], tol) << "order " << order << " bin " << k;
            ASSERT_NEAR(-(zr[k] - zr[n - k]) / 2 / n, out[n + half + k], tol) << "order " << order << " bin " << k;
        }
    }
}

TEST(FftReal, RejectsBadArgumentsWithoutWritingOrReporting)
{
    std::vector<double> input(64, 1.0);
    std::vector<double> out(200, kUntouched);
    // A valid call first records a window, so that the snapshot taken next has known contents to
    // compare against.
    ASSERT_EQ(-1, FFT_Real(4, 1, input.data(), 64, 0, 16, 2, 16, out.data(), 0, 16, 1));
    const WindowInfo before = windowInfo();
    std::fill(out.begin(), out.end(), kUntouched);

    struct Bad {
        int order, type, windowLength;
    };
    // Each set breaks one range. Order 3 and 17 fall outside 4..16, types 0 and 7 outside 1..6,
    // and M = 1 or M = 33 is out of range for N = 32. Every one must return 0, write nothing and
    // leave the window record as it was.
    for (const Bad bad : {Bad{3, 2, 8}, Bad{17, 2, 16}, Bad{5, 0, 32}, Bad{5, 7, 32},
                          Bad{5, 2, 1}, Bad{5, 2, 33}}) {
        SCOPED_TRACE(::testing::Message() << "order " << bad.order << " type " << bad.type
                                          << " M " << bad.windowLength);
        EXPECT_EQ(0, FFT_Real(bad.order, 2, input.data(), 64, 0, 16, bad.type, bad.windowLength,
                              out.data(), 0, 40, 0));
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == kUntouched; }));
        EXPECT_EQ(before, windowInfo());
    }
}

TEST(FftReal, ConstantInputGivesOnlyDcForSingleBlocksAndPairs)
{
    for (double level : {1.0, -1.0}) {
        for (int blocks : {1, 2}) {
            std::vector<double> input(64, level), out(64, kUntouched);
            // Type 5 is all ones over M = 32 = N, so each block's DC magnitude is |level| x 32 /
            // 32 = 1, whatever the sign.
            ASSERT_EQ(-1, FFT_Real(5, blocks, input.data(), 64, 0, 32, 5, 32, out.data(), 0, 16, 1));
            for (int b = 0; b < blocks; ++b) {
                EXPECT_NEAR(1.0, out[b * 16], 1e-15);
                for (int k = 1; k < 16; ++k) EXPECT_NEAR(0.0, out[b * 16 + k], 1e-15);
            }
        }
    }
}

// A unit sine on an exact bin splits its amplitude between bins k and N - k. After division by N,
// bin 17 holds 0.5, and bin 239 lies outside the half that is output.
TEST(FftReal, UnitSineOnAnExactBinGivesHalf)
{
    const int n = 256, bin = 17;
    std::vector<double> input(2 * n);
    for (int i = 0; i < 2 * n; ++i) input[i] = std::sin(2 * std::numbers::pi * bin * i / n);
    std::vector<double> out(n);
    ASSERT_EQ(-1, FFT_Real(8, 2, input.data(), 2 * n, 0, n, 5, n, out.data(), 0, n / 2, 1));
    for (int b = 0; b < 2; ++b) {
        for (int k = 0; k < n / 2; ++k)
            EXPECT_NEAR(k == bin ? 0.5 : 0.0, out[b * n / 2 + k], 1e-9) << "bin " << k;
    }
}

TEST(FftReal, NoOutputKindOnlyUpdatesWindowInformation)
{
    std::vector<double> input(32, 1.0), out(64, kUntouched);
    // Output kind 2 writes nothing. It still builds the window, here type 3 with M = 20 inside N =
    // 32, and updates the record.
    ASSERT_EQ(-1, FFT_Real(5, 2, input.data(), 32, 0, 32, 3, 20, out.data(), 0, 32, 2));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == kUntouched; }));
    const auto w = ref::window(3, 20, 32);
    double sum = 0.0;
    // Entries from M to N are 0, so summing over all 32 equals summing over the first 20.
    for (double v : w) sum += v * v;
    const WindowInfo info = windowInfo();
    EXPECT_EQ(3, info.type);
    EXPECT_EQ(20, info.length);
    EXPECT_EQ(32, info.size);
    EXPECT_NEAR(sum, info.sumOfSquares, 1e-12);
}

TEST(FftReal, WindowInformationReportsTheLastWindowBuilt)
{
    std::vector<double> input(16, 0.5), out(16);
    ASSERT_EQ(-1, FFT_Real(4, 1, input.data(), 16, 0, 16, 2, 16, out.data(), 0, 16, 1));
    double hannSquares = 0.0;
    for (int i = 0; i < 16; ++i) {
        // This is the type 2 window for M = 16, with x = i / 15 and the rounded constant the
        // library uses.
        const double w = 0.5 - 0.5 * std::cos(6.2831853 * i / 15.0);
        hannSquares += w * w;
    }
    const WindowInfo info = windowInfo();
    EXPECT_EQ(2, info.type);
    EXPECT_EQ(16, info.length);
    EXPECT_EQ(16, info.size);
    EXPECT_DOUBLE_EQ(hannSquares, info.sumOfSquares);
}

// Runs in a fresh process, so that no earlier call has built a window yet.
TEST(FftRealDeathTest, WindowInformationIsZeroBeforeTheFirstCall)
{
    // The threadsafe style runs the child as a fresh process, so no earlier FFT_Real call in this
    // binary can have filled the record.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const WindowInfo info = windowInfo();
            std::exit(info == WindowInfo{0, 0, 0, 0.0} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FftMag, MatchesDirectTransformOverBothHalves)
{
    for (int order = 2; order <= 10; ++order) {
        const int n = 1 << order;
        auto data = ref::randomSignal(n, 7u * unsigned(order));
        const auto x = ref::dft(data, n);
        // FFT_Mag returns 1 and overwrites data in place with |X(k)| / N for all N bins, both
        // halves included.
        ASSERT_EQ(1, FFT_Mag(order, data.data()));
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR(std::abs(x[k]), data[k], kTol) << "order " << order << " bin " << k;
    }
}

TEST(FftMag, LargeSizesMatchDirectTransformOnSampledBins)
{
    for (int order : {12, 15, 16}) {
        const int n = 1 << order;
        const auto input = ref::randomSignal(n, 50u + unsigned(order));
        auto data = input;
        ASSERT_EQ(1, FFT_Mag(order, data.data()));
        for (int k : {0, 1, 7, n / 4 + 3, n / 2 - 1, n / 2, n / 2 + 1, 3 * n / 4, n - 1})
            ASSERT_NEAR(std::abs(ref::dftBin(input, k)), data[k], kTol) << "order " << order << " bin " << k;
    }
}

TEST(FftMag, EqualsTheStageByStageTransformToRounding)
{
    for (int order : {2, 3, 6, 13}) {
        const int n = 1 << order;
        auto data = ref::randomSignal(n, 70u + unsigned(order));
        std::vector<double> zr = data, zi(n, 0.0);
        ref::radix2Transform(order, zr, zi);
        ASSERT_EQ(1, FFT_Mag(order, data.data()));
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR(std::hypot(zr[k], zi[k]) / n, data[k], 1e-15) << "order " << order << " bin " << k;
    }
}

TEST(FftMag, ConstantOfOrderTwoAndRejectedOrders)
{
    std::vector<double> data{1, 1, 1, 1};
    ASSERT_EQ(1, FFT_Mag(2, data.data()));
    EXPECT_EQ((std::vector<double>{1, 0, 0, 0}), data);

    // Orders 1 and 17 return 0 and leave the data as it was.
    for (int order : {1, 17}) {
        std::vector<double> same{1, 2, 3, 4};
        EXPECT_EQ(0, FFT_Mag(order, same.data()));
        EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), same);
    }
}

// FFT_Mag keeps tables of its own: alternating with FFT_Real of another size changes
// neither result.
TEST(FftMag, TablesIndependentOfFftReal)
{
    auto input = ref::randomSignal(64, 3);
    std::vector<double> realOut(32);
    for (int round = 0; round < 2; ++round) {
        auto data = input;
        const auto x = ref::dft(input, 64);
        ASSERT_EQ(1, FFT_Mag(6, data.data()));
        // The FFT_Real call is order 5 with M = 32 = N. It reads only the first 32 samples, so its
        // reference is the DFT of that prefix.
        ASSERT_EQ(-1, FFT_Real(5, 1, input.data(), 64, 0, 32, 5, 32, realOut.data(), 0, 16, 1));
        for (int k = 0; k < 64; ++k) ASSERT_NEAR(std::abs(x[k]), data[k], kTol);
        const auto y = ref::dft(std::vector<double>(input.begin(), input.begin() + 32), 16);
        for (int k = 0; k < 16; ++k) ASSERT_NEAR(std::abs(y[k]), realOut[k], kTol);
    }
}

}  // namespace
