// Real FFT with windows (FFT_Real) and unwindowed magnitude FFT (FFT_Mag).
//
// Both run a complex radix-4 decimation-in-time transform (with one radix-2 stage first for
// odd orders) on split real/imaginary arrays loaded in bit-reversed order. Its twiddles are
// the radix-2 tables cos/sin(i x 6.283185307 / N), i < N/2, extended by W^(i+N/2) = -W^i,
// so each radix-4 stage computes exactly two radix-2 stages of the same tables. FFT_Real
// packs two real blocks into one complex transform. Tables are library-wide and rebuilt
// only when the size (or the window) changes; nothing is allocated per call.
#include "NKDsp1.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kMaxOrder = 16;
constexpr int kMaxN = 1 << kMaxOrder;
constexpr double kTwiddleTwoPi = 6.283185307;

// One transform size's tables and working arrays.
struct FftTables {
    int order = 0;
    int n = 0;  // 0 until first built
    int32_t bitrev[kMaxN];
    double cosTable[kMaxN / 2];
    double sinTable[kMaxN / 2];
    // Twiddles of the radix-4 stages, per stage six runs of h values:
    // cos and sin of W^k, W^2k and W^3k (W the stage's 4h-th root).
    alignas(64) double stageTwiddles[2 * kMaxN];
    alignas(64) double re[kMaxN];
    alignas(64) double im[kMaxN];

    void build(int newOrder)
    {
        if (newOrder == order && n != 0) return;
        order = newOrder;
        n = 1 << newOrder;
        const int half = n / 2;
        for (int i = 0; i < n; ++i) {
            int r = 0;
            for (int b = 0; b < order; ++b) r |= ((i >> b) & 1) << (order - 1 - b);
            bitrev[i] = r;
        }
        for (int i = 0; i < half; ++i) {
            const double theta = i * kTwiddleTwoPi / n;
            cosTable[i] = std::cos(theta);
            sinTable[i] = std::sin(theta);
        }
        // W_N^i = cos - j sin for i < N/2, and -W_N^(i-N/2) above.
        auto twiddle = [&](int i, double& c, double& s) {
            const double sign = i < half ? 1.0 : -1.0;
            const int j = i < half ? i : i - half;
            c = sign * cosTable[j];
            s = sign * sinTable[j];
        };
        double* tw = stageTwiddles;
        for (int h = firstRadix4Quarter(); h < n; h *= 4) {
            const int step = n / (4 * h);
            for (int k = 0; k < h; ++k) {
                twiddle(k * step, tw[k], tw[h + k]);
                twiddle(2 * k * step, tw[2 * h + k], tw[3 * h + k]);
                twiddle(3 * k * step, tw[4 * h + k], tw[5 * h + k]);
            }
            tw += 6 * h;
        }
    }

    // Quarter size of the first radix-4 stage that needs twiddles.
    int firstRadix4Quarter() const { return (order & 1) ? 2 : 4; }

    // In-place transform of re/im, which hold the input in bit-reversed order.
    void transform();
};

// Radix-4 stage over groups of 4h: x0..x3 at k, k+h, k+2h, k+3h of each group.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void radix4Stage(double* re, double* im, int n, int h, const double* tw)
{
    const double* c1 = tw;
    const double* s1 = tw + h;
    const double* c2 = tw + 2 * h;
    const double* s2 = tw + 3 * h;
    const double* c3 = tw + 4 * h;
    const double* s3 = tw + 5 * h;
    for (int g = 0; g < n; g += 4 * h) {
        double* __restrict r0 = re + g;
        double* __restrict r1 = r0 + h;
        double* __restrict r2 = r0 + 2 * h;
        double* __restrict r3 = r0 + 3 * h;
        double* __restrict i0 = im + g;
        double* __restrict i1 = i0 + h;
        double* __restrict i2 = i0 + 2 * h;
        double* __restrict i3 = i0 + 3 * h;
        for (int k = 0; k < h; ++k) {
            // Two radix-2 stages in one: x1 takes W^2k, x2 W^k and x3 W^3k.
            const double t1r = r1[k] * c2[k] + i1[k] * s2[k];
            const double t1i = i1[k] * c2[k] - r1[k] * s2[k];
            const double t2r = r2[k] * c1[k] + i2[k] * s1[k];
            const double t2i = i2[k] * c1[k] - r2[k] * s1[k];
            const double t3r = r3[k] * c3[k] + i3[k] * s3[k];
            const double t3i = i3[k] * c3[k] - r3[k] * s3[k];
            const double u0r = r0[k] + t1r, u0i = i0[k] + t1i;
            const double u1r = r0[k] - t1r, u1i = i0[k] - t1i;
            const double vr = t2r + t3r, vi = t2i + t3i;
            const double wr = t2r - t3r, wi = t2i - t3i;
            r0[k] = u0r + vr;
            i0[k] = u0i + vi;
            r2[k] = u0r - vr;
            i2[k] = u0i - vi;
            r1[k] = u1r + wi;  // u1 - j w
            i1[k] = u1i - wr;
            r3[k] = u1r - wi;  // u1 + j w
            i3[k] = u1i + wr;
        }
    }
}

void FftTables::transform()
{
    if (order & 1) {
        // One radix-2 stage of pairs (twiddle 1).
        for (int g = 0; g < n; g += 2) {
            const double ar = re[g], ai = im[g], br = re[g + 1], bi = im[g + 1];
            re[g] = ar + br;
            im[g] = ai + bi;
            re[g + 1] = ar - br;
            im[g + 1] = ai - bi;
        }
    } else {
        // First radix-4 stage on groups of four (all twiddles 1).
        for (int g = 0; g < n; g += 4) {
            const double u0r = re[g] + re[g + 1], u0i = im[g] + im[g + 1];
            const double u1r = re[g] - re[g + 1], u1i = im[g] - im[g + 1];
            const double vr = re[g + 2] + re[g + 3], vi = im[g + 2] + im[g + 3];
            const double wr = re[g + 2] - re[g + 3], wi = im[g + 2] - im[g + 3];
            re[g] = u0r + vr;
            im[g] = u0i + vi;
            re[g + 2] = u0r - vr;
            im[g + 2] = u0i - vi;
            re[g + 1] = u1r + wi;
            im[g + 1] = u1i - wr;
            re[g + 3] = u1r - wi;
            im[g + 3] = u1i + wr;
        }
    }
    const double* tw = stageTwiddles;
    for (int h = firstRadix4Quarter(); h < n; h *= 4) {
        radix4Stage(re, im, n, h, tw);
        tw += 6 * h;
    }
}

// ---- FFT_Real state ----

FftTables g_realTables;
double g_window[kMaxN];
int g_windowType = 0;
int g_windowLength = 0;
int g_windowSize = 0;
double g_windowSumOfSquares = 0.0;

struct WindowInfo {
    int32_t type = 0, length = 0, size = 0;
    double sumOfSquares = 0.0;
} g_windowInfo;

double windowValue(int type, double x)
{
    switch (type) {
    case 1: return 0.42 - 0.5 * std::cos(6.2831853 * x) + 0.08 * std::cos(12.566371 * x);
    case 2: return 0.5 - 0.5 * std::cos(6.2831853 * x);
    case 3: return 0.54 - 0.46 * std::cos(6.2831853 * x);
    case 4:
        return 0.3635819 - 0.4891775 * std::cos(6.2831853 * x) +
               0.1365995 * std::cos(12.566371 * x) - 0.0106411 * std::cos(18.849556 * x);
    case 5: return 1.0;
    default:
        return 0.2810639 - 0.5208972 * std::cos(6.2831853 * x) +
               0.1980399 * std::cos(12.566371 * x);
    }
}

void buildWindow(int type, int length, int n)
{
    if (type == g_windowType && length == g_windowLength && n == g_windowSize) return;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double w = i < length ? windowValue(type, double(i) / (length - 1)) : 0.0;
        g_window[i] = w;
        sum += w * w;
    }
    g_windowType = type;
    g_windowLength = length;
    g_windowSize = n;
    g_windowSumOfSquares = sum;
}

// Loads the windowed block starting at input position `first` into `dest` in bit-reversed
// order; positions outside the input read as 0.
void loadBlock(double* __restrict dest, const double* input, int64_t inputLength, int64_t first)
{
    const FftTables& t = g_realTables;
    const int n = t.n;
    if (first >= 0 && first + n <= inputLength) {
        const double* x = input + first;
        for (int i = 0; i < n; ++i) {
            const int p = t.bitrev[i];
            dest[i] = x[p] * g_window[p];
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const int p = t.bitrev[i];
            const int64_t pos = first + p;
            dest[i] = (pos >= 0 && pos < inputLength) ? input[pos] * g_window[p] : 0.0;
        }
    }
}

void clear(double* dest, int n)
{
    for (int i = 0; i < n; ++i) dest[i] = 0.0;
}

// Writes bins 0..N/2-1 of the two real blocks packed in one complex result.
void writePair(double* out1, double* out2, bool magnitude)
{
    const FftTables& t = g_realTables;
    const int n = t.n, half = n / 2;
    const double* re = t.re;
    const double* im = t.im;
    const double scale = 1.0 / n;
    const double halfScale = 0.5 * scale;
    if (magnitude) {
        out1[0] = std::fabs(re[0]) * scale;
        out2[0] = std::fabs(im[0]) * scale;
        for (int k = 1; k < half; ++k) {
            const double a = re[k], b = im[k], c = re[n - k], d = im[n - k];
            out1[k] = std::sqrt((a + c) * (a + c) + (b - d) * (b - d)) * halfScale;
            out2[k] = std::sqrt((b + d) * (b + d) + (a - c) * (a - c)) * halfScale;
        }
    } else {
        out1[0] = re[0] * scale;
        out1[half] = 0.0;
        out2[0] = im[0] * scale;
        out2[half] = 0.0;
        for (int k = 1; k < half; ++k) {
            const double a = re[k], b = im[k], c = re[n - k], d = im[n - k];
            out1[k] = (a + c) * halfScale;
            out1[half + k] = (b - d) * halfScale;
            out2[k] = (b + d) * halfScale;
            out2[half + k] = (c - a) * halfScale;
        }
    }
}

// Writes bins 0..N/2-1 of a single block transformed with zero imaginary input.
void writeSingle(double* out, bool magnitude)
{
    const FftTables& t = g_realTables;
    const int half = t.n / 2;
    const double scale = 1.0 / t.n;
    for (int k = 0; k < half; ++k) {
        if (magnitude) {
            out[k] = std::sqrt(t.re[k] * t.re[k] + t.im[k] * t.im[k]) * scale;
        } else {
            out[k] = t.re[k] * scale;
            out[half + k] = t.im[k] * scale;
        }
    }
}

// ---- FFT_Mag state (separate tables) ----

FftTables g_magTables;

}  // namespace

NKDSP1_API int32_t FFT_Real(int32_t Order, int32_t NumBlocks, const double* Input,
                            int32_t InputLength, int32_t Start, int32_t Hop,
                            int32_t WindowType, int32_t WindowLength, double* Output,
                            int32_t OutStart, int32_t OutStride, int32_t OutKind)
{
    if (Order < 4 || Order > kMaxOrder) return 0;
    if (WindowType < 1 || WindowType > 6) return 0;
    const int n = 1 << Order;
    // A one-sample window has no defined shape, and a block holds only N samples.
    if (WindowLength == 1 || WindowLength > n) return 0;

    FftTables& t = g_realTables;
    t.build(Order);
    buildWindow(WindowType, WindowLength, n);
    g_windowInfo = {WindowType, WindowLength, n, g_windowSumOfSquares};
    if (OutKind == NKDSP1_FFT_NO_OUTPUT) return -1;

    const bool magnitude = OutKind == NKDSP1_FFT_MAGNITUDE;
    int64_t outPos = OutStart;
    for (int64_t b = 0; b < NumBlocks;) {
        const int64_t first = Start + b * int64_t(Hop);
        loadBlock(t.re, Input, InputLength, first);
        if (NumBlocks - b >= 2) {
            loadBlock(t.im, Input, InputLength, first + Hop);
            t.transform();
            writePair(Output + outPos, Output + outPos + OutStride, magnitude);
            outPos += 2 * int64_t(OutStride);
            b += 2;
        } else {
            clear(t.im, n);
            t.transform();
            writeSingle(Output + outPos, magnitude);
            outPos += OutStride;
            b += 1;
        }
    }
    return -1;
}

NKDSP1_API void FFT_Real_GetWindowInfo(int32_t* WindowType, int32_t* WindowLength,
                                       int32_t* Size, double* SumOfSquares)
{
    *WindowType = g_windowInfo.type;
    *WindowLength = g_windowInfo.length;
    *Size = g_windowInfo.size;
    *SumOfSquares = g_windowInfo.sumOfSquares;
}

NKDSP1_API int32_t FFT_Mag(int32_t Order, double* Data)
{
    if (Order < 2 || Order > kMaxOrder) return 0;
    FftTables& t = g_magTables;
    t.build(Order);
    const int n = t.n;
    for (int i = 0; i < n; ++i) {
        t.re[i] = Data[t.bitrev[i]];
        t.im[i] = 0.0;
    }
    t.transform();
    const double scale = 1.0 / n;
    for (int k = 0; k < n; ++k) Data[k] = std::sqrt(t.re[k] * t.re[k] + t.im[k] * t.im[k]) * scale;
    return 1;
}
