// Sample-rate conversion: windowed-sinc resampler from a library-wide kernel table,
// Lagrange-polynomial resampler, and the min/max block decimator for drawing.
#include "NKDsp1.h"
#include "vector_kernels.h"
#include "window_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr int kMaxKernelSpan = 8192;  // 2 x L x H

// Kernel of the windowed-sinc resampler: L points per input sample, H taps either side,
// 2 x L x H + 1 entries centred on P = L x H. L = 0 means no kernel yet.
int g_pointsPerSample = 0;
int g_halfTaps = 0;
double g_kernel[kMaxKernelSpan + 1];

double sinc(double y)
{
    return y == 0.0 ? 1.0 : std::sin(y) / y;
}

}  // namespace

NKDSP1_API int32_t SR_Convert_Setup(int32_t L, int32_t Taps, int32_t WindowType)
{
    const int32_t h = Taps / 2;
    // A refused table leaves the previous kernel, L and H in place.
    if (L < 1 || h < 1 || 2 * int64_t(L) * h > kMaxKernelSpan) return 0;
    g_pointsPerSample = L;
    g_halfTaps = h;
    const int p = L * h;
    for (int i = 0; i <= 2 * p; ++i) g_kernel[i] = sinc(3.1415926 / L * (i - p));
    if (WindowType < 0 || WindowType > 4) return 0;  // the plain sinc kernel stays
    const int shape = WindowType + 1;  // the shared shapes are numbered as FFT_Real's types
    for (int i = 0; i <= 2 * p; ++i)
        g_kernel[i] *= nkdsp1::windowValue(shape, double(i) / (2 * p - 1));
    return -1;
}

NKDSP1_API int32_t SR_Convert_Perform(double InputRate, int32_t InputCount, const double* Input,
                                      double OutputRate, int32_t* OutputCount, double* Output)
{
    if (!(InputRate > 0.0) || !(OutputRate > 0.0) || InputCount <= 1) return 0;
    const double wanted = std::trunc(OutputRate * InputCount / InputRate);
    const int32_t m = wanted > std::numeric_limits<int32_t>::max() ? 0 : int32_t(wanted);
    *OutputCount = m;
    if (m <= 0) return 0;

    const int L = g_pointsPerSample, h = g_halfTaps, p = L * h;
    if (L == 0) {
        std::fill(Output, Output + m, 0.0);
        return -1;
    }
    const double fi = InputRate, fo = OutputRate;
    for (int k = 0; k < m; ++k) {
        const double t = k / fo;
        const int64_t l = int64_t(fi * t);  // input sample at or before t
        const int o = std::clamp(int(fi * (t - l / fi) * L), 0, L - 1);
        const int64_t j = std::max<int64_t>(l - h + 1, 0);
        const int64_t e = std::min<int64_t>(l + h, InputCount - 1);
        // Table index of tap m is base + (m - j) x L; s2 reads one table entry earlier.
        const int64_t base = p - (l - j) * L - o;
        double s1 = 0.0, s2 = 0.0;
        for (int64_t tap = j, idx = base; tap <= e; ++tap, idx += L) {
            if (idx < 2 * p) s1 += g_kernel[idx] * Input[tap];
            if (idx >= 1) s2 += g_kernel[idx - 1] * Input[tap];
        }
        const double d = fi * L * (t - (l / fi + o / (fi * L)));
        Output[k] = s1 - d * (s1 - s2);
    }
    return -1;
}

NKDSP1_API double CalcLagrangeInterp(const double* Data, int32_t LastIndex, double X)
{
    const double fl = std::floor(X);
    if (fl == X) {
        // A whole position outside the data has no sample to return.
        return (X >= 0.0 && X <= LastIndex) ? Data[int64_t(X)] : 0.0;
    }
    if (!(fl > -3.0e9 && fl < 3.0e9)) return 0.0;  // far outside any int32 index range
    const int64_t f = int64_t(fl), n = LastIndex;
    int64_t i0 = f - 2, i1 = f + 2;
    if (i0 < 0) {
        i0 = 0;
        i1 = 2 * f + 1;
    }
    if (i1 > n) {
        i0 = n - 2 * (n - f);
        i1 = n;
    }
    const int64_t points = i1 - i0 + 1;
    if (points < 1 || points > 6 || i0 < 0) return 0.0;

    double value = 0.0;
    for (int64_t i = i0; i <= i1; ++i) {
        double numerator = 1.0, denominator = 1.0;  // the denominator is a whole number, exact
        for (int64_t j = i0; j <= i1; ++j) {
            if (j == i) continue;
            numerator *= X - double(j);
            denominator *= double(i - j);
        }
        value += Data[i] * numerator / denominator;
    }
    return value;
}

namespace {

// ConvertSampleRate's outputs, output k being CalcLagrangeInterp of the input at
// x = k x Fi / Fo. Eight outputs at a time: where all eight lie between the third sample and
// the third from the end (2 <= x < last - 1), each is the five-node polynomial with the very
// multiplies, divisions and adds of CalcLagrangeInterp, its node denominators (24, -6, 4, -6,
// 24) constant, or the sample itself at a whole position; elsewhere CalcLagrangeInterp itself.
NKDSP1_HOT void lagrangeRun(const double* d, int32_t last, double fi, double fo, double* out, int32_t count)
{
    using nkdsp1::Vec8;
    typedef int32_t Index8 __attribute__((vector_size(32)));
    const Vec8 lanes = {0, 1, 2, 3, 4, 5, 6, 7};
    const double end = double(last) - 1.0;
    int32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const Vec8 x = (lanes + double(k)) * fi / fo;
        bool inside = true;
        for (int l = 0; l < 8; ++l) inside &= x[l] >= 2.0 && x[l] < end;
        if (!inside) {
            for (int l = 0; l < 8; ++l) out[k + l] = CalcLagrangeInterp(d, last, x[l]);
            continue;
        }
        // x >= 2: its floor is its whole part.
        const Index8 f = __builtin_convertvector(x, Index8);
        const Vec8 fl = __builtin_convertvector(f, Vec8);
        // Node m of output l is sample f(l) - 2 + m: picked from the sixteen samples from
        // f(0) - 2 when the eight outputs lie close together, else read one by one.
        Vec8 p0, p1, p2, p3, p4;
        if (f[7] - f[0] <= 11 && f[0] + 13 <= last) {
            using nkdsp1::pick16;
            const Vec8 low = nkdsp1::load8(d + f[0] - 2), high = nkdsp1::load8(d + f[0] + 6);
            const nkdsp1::Lanes8 node = __builtin_convertvector(f - f[0], nkdsp1::Lanes8);
            p0 = pick16(low, high, node);
            p1 = pick16(low, high, node + 1);
            p2 = pick16(low, high, node + 2);
            p3 = pick16(low, high, node + 3);
            p4 = pick16(low, high, node + 4);
        } else {
            for (int l = 0; l < 8; ++l) {
                const double* p = d + f[l] - 2;
                p0[l] = p[0];
                p1[l] = p[1];
                p2[l] = p[2];
                p3[l] = p[3];
                p4[l] = p[4];
            }
        }
        const Vec8 a0 = x - (fl - 2.0), a1 = x - (fl - 1.0), a2 = x - fl, a3 = x - (fl + 1.0),
                   a4 = x - (fl + 2.0);
        const Vec8 a01 = a0 * a1, a012 = a01 * a2;
        Vec8 value = {};
        value += p0 * (a1 * a2 * a3 * a4) / 24.0;
        value += p1 * (a0 * a2 * a3 * a4) / -6.0;
        value += p2 * (a01 * a3 * a4) / 4.0;
        value += p3 * (a012 * a4) / -6.0;
        value += p4 * (a012 * a3) / 24.0;
        nkdsp1::store8(out + k, x == fl ? p2 : value);
    }
    for (; k < count; ++k) out[k] = CalcLagrangeInterp(d, last, k * fi / fo);
}

}  // namespace

NKDSP1_API int32_t ConvertSampleRate(const double* Input, int32_t LastIndex, double InputRate,
                                     double OutputRate, double* Output, int32_t OutputCount)
{
    if (!(InputRate > 0.0) || !(OutputRate > 0.0) || OutputCount <= 0) return 0;
    lagrangeRun(Input, LastIndex, InputRate, OutputRate, Output, OutputCount);
    return -1;
}

NKDSP1_API int32_t BlockDecimateSamples(const double* Input, int32_t LastIndex, int32_t Start,
                                        int32_t Count, int32_t Factor, double* Output,
                                        int32_t LastOutput)
{
    const int64_t e = LastIndex, s = Start, n = Factor, q = LastOutput;
    if (n <= 0 || s < 0 || e < s) return 0;
    const int64_t count = std::min<int64_t>(Count, e - s + 1);
    if (count <= 0) return 0;

    if (n == 1) {
        // A plain copy, kept within the output's last index.
        const int64_t copied = std::min(count, q + 1);
        if (copied <= 0) return 0;
        std::copy(Input + s, Input + s + copied, Output);
        return int32_t(copied);
    }

    int64_t written = 0;
    double prevMin = 0.0, prevMax = 0.0;
    for (int64_t i = 0; i <= count / n && i <= q; ++i) {
        const int64_t first = s + i * n;
        if (first > e) break;
        const int64_t last = std::min(first + n - 1, e);
        double lo = Input[first], hi = Input[first];
        for (int64_t k = first + 1; k <= last; ++k) {
            lo = std::min(lo, Input[k]);
            hi = std::max(hi, Input[k]);
        }
        if (i == 0) {
            prevMin = lo;
            prevMax = hi;
        }
        Output[i] = (i % 2 == 0) ? std::min(lo, prevMin) : std::max(hi, prevMax);
        prevMin = lo;
        prevMax = hi;
        ++written;
    }
    return int32_t(written);
}
