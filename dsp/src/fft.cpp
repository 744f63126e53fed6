// Real FFT with windows (FFT_Real) and unwindowed magnitude FFT (FFT_Mag).
//
// Both run the radix-2 decimation-in-time transform on the tables cos/sin(i x 6.283185307 / N),
// i < N/2, on split real/imaginary arrays loaded in bit-reversed order, but two stages at a
// time: the first two while loading, then radix-4 passes, and one radix-2 stage last for odd
// orders. Each pass uses the very twiddles of the two stages it stands for, so the results are
// those of the stage-by-stage transform to rounding. FFT_Real packs two real blocks into one
// complex transform. Tables are library-wide and rebuilt only when the size (or the window)
// changes; nothing is allocated per call. Reordering the loops (tiles, cache blocks) leaves
// every butterfly's operands and operations as they are, so results do not change with it.
#include "NKDsp1.h"
#include "vector_kernels.h"
#include "window_shapes.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kMaxOrder = 16;
constexpr int kMaxN = 1 << kMaxOrder;
constexpr double kTwiddleTwoPi = 6.283185307;

// Two radix-2 stages (half-sizes h and 2h) over one group of 4h points, as one pass: x0..x3
// are the runs at k, k+h, k+2h, k+3h. The first stage pairs x0 with x1 and x2 with x3 under
// the twiddle T1 = W^(2k); the second pairs (k, k+2h) under T2 = W^k and (k+h, k+3h) under
// T3 = W^(k+N/4), W^i = cos - j sin from the tables at the stage's step. Using the tables'
// own T3 rather than -j W^k keeps the results those of the radix-2 stages to rounding.
[[gnu::always_inline]] inline void radix4Group(
    double* __restrict r0, double* __restrict r1, double* __restrict r2, double* __restrict r3,
    double* __restrict i0, double* __restrict i1, double* __restrict i2, double* __restrict i3,
    const double* __restrict ck, const double* __restrict sk, const double* __restrict c2k,
    const double* __restrict s2k, const double* __restrict cq, const double* __restrict sq, int h)
{
    for (int k = 0; k < h; ++k) {
        const double t1r = r1[k] * c2k[k] + i1[k] * s2k[k];
        const double t1i = i1[k] * c2k[k] - r1[k] * s2k[k];
        const double t3r = r3[k] * c2k[k] + i3[k] * s2k[k];
        const double t3i = i3[k] * c2k[k] - r3[k] * s2k[k];
        const double ar = r0[k] + t1r, ai = i0[k] + t1i;
        const double br = r0[k] - t1r, bi = i0[k] - t1i;
        const double cr = r2[k] + t3r, ci = i2[k] + t3i;
        const double dr = r2[k] - t3r, di = i2[k] - t3i;
        const double t2r = cr * ck[k] + ci * sk[k];
        const double t2i = ci * ck[k] - cr * sk[k];
        const double t4r = dr * cq[k] + di * sq[k];
        const double t4i = di * cq[k] - dr * sq[k];
        r0[k] = ar + t2r;
        i0[k] = ai + t2i;
        r2[k] = ar - t2r;
        i2[k] = ai - t2i;
        r1[k] = br + t4r;
        i1[k] = bi + t4i;
        r3[k] = br - t4r;
        i3[k] = bi - t4i;
    }
}

NKDSP1_HOT void radix4Stage(double* re, double* im, int n, int h, const double* tw)
{
    auto groups = [&](int h) {
        for (int g = 0; g < n; g += 4 * h) {
            radix4Group(re + g, re + g + h, re + g + 2 * h, re + g + 3 * h, im + g, im + g + h,
                        im + g + 2 * h, im + g + 3 * h, tw, tw + h, tw + 2 * h, tw + 3 * h,
                        tw + 4 * h, tw + 5 * h, h);
        }
    };
    if (h == 4)
        groups(4);  // the shortest runs, unrolled with their length known
    else
        groups(h);
}

// The last stage of an odd order: radix-2 over the two halves with W_N^k from the tables.
NKDSP1_HOT void radix2LastStage(double* __restrict re, double* __restrict im, int n,
                                const double* __restrict c, const double* __restrict s)
{
    const int h = n / 2;
    double* __restrict r1 = re + h;
    double* __restrict i1 = im + h;
    for (int k = 0; k < h; ++k) {
        const double tr = r1[k] * c[k] + i1[k] * s[k];
        const double ti = i1[k] * c[k] - r1[k] * s[k];
        const double ar = re[k], ai = im[k];
        re[k] = ar + tr;
        im[k] = ai + ti;
        r1[k] = ar - tr;
        i1[k] = ai - ti;
    }
}

// The first two radix-2 stages of the inputs at block positions p, p + N/2, p + N/4 and
// p + 3N/4, written to four consecutive places of the bit-reversed arrays. All twiddles are
// W^0 = 1 except the last pair's, the tables' W^(N/4) = cq - j sq.
[[gnu::always_inline]] inline void firstStageButterfly(double a0r, double a0i, double a1r,
                                                       double a1i, double a2r, double a2i,
                                                       double a3r, double a3i, double cq,
                                                       double sq, double* r, double* i)
{
    const double ar = a0r + a1r, ai = a0i + a1i, br = a0r - a1r, bi = a0i - a1i;
    const double cr = a2r + a3r, ci = a2i + a3i, dr = a2r - a3r, di = a2i - a3i;
    const double tr = dr * cq + di * sq, ti = di * cq - dr * sq;
    r[0] = ar + cr;
    i[0] = ai + ci;
    r[1] = br + tr;
    i[1] = bi + ti;
    r[2] = ar - cr;
    i[2] = ai - ci;
    r[3] = br - tr;
    i[3] = bi - ti;
}

// The first stage of a pair of windowed blocks lying wholly inside the input (the common
// case of FFT_Real), as FftTables::loadFirstStage does it, but tile by tile so that both the
// reads and the writes run along cache lines: with the input position split into its top
// three bits a, middle bits m and bottom three bits b, a tile holds the 64 positions of one m,
// read as eight runs (one per a) of eight consecutive samples, and its outputs, at
// bitrev(b) + bitrev(8m) + 0..7, are eight runs of eight as well. Output group g (0, 1) of the
// run for b takes the inputs a = g, g + 4, g + 2, g + 6: the positions p, p + N/2, p + N/4 and
// p + 3N/4 of the first stage. Sizes below 64 points go position by position.
NKDSP1_HOT void loadPairFirstStage(const double* __restrict x1, const double* __restrict x2,
                                   const double* __restrict w, const int32_t* __restrict bitrev,
                                   double* __restrict re, double* __restrict im, int n,
                                   double cq, double sq)
{
    if (n < 64) {
        const int quarter = n / 4;
        for (int p = 0; p < quarter; ++p) {
            const int p1 = p + 2 * quarter, p2 = p + quarter, p3 = p + 3 * quarter;
            const double a0r = x1[p] * w[p], a1r = x1[p1] * w[p1], a2r = x1[p2] * w[p2],
                         a3r = x1[p3] * w[p3];
            const double a0i = x2[p] * w[p], a1i = x2[p1] * w[p1], a2i = x2[p2] * w[p2],
                         a3i = x2[p3] * w[p3];
            firstStageButterfly(a0r, a0i, a1r, a1i, a2r, a2i, a3r, a3i, cq, sq, re + bitrev[p],
                                im + bitrev[p]);
        }
        return;
    }
    // The window's products are formed next to the sums that take them and in the same order
    // as position by position, so that processors with fused multiply-add fuse them alike.
    const int eighth = n / 8;
    for (int m = 0; m < eighth / 8; ++m) {
        double u[8][8], v[8][8], c[8][8];
        for (int a = 0; a < 8; ++a) {
            const int from = a * eighth + 8 * m;
            for (int b = 0; b < 8; ++b) {
                u[a][b] = x1[from + b];
                v[a][b] = x2[from + b];
                c[a][b] = w[from + b];
            }
        }
        const int middle = bitrev[8 * m];
        for (int b = 0; b < 8; ++b) {
            const int to = bitrev[b] + middle;
            for (int g = 0; g < 2; ++g) {
                const double a0r = u[g][b] * c[g][b], a1r = u[g + 4][b] * c[g + 4][b],
                             a2r = u[g + 2][b] * c[g + 2][b], a3r = u[g + 6][b] * c[g + 6][b];
                const double a0i = v[g][b] * c[g][b], a1i = v[g + 4][b] * c[g + 4][b],
                             a2i = v[g + 2][b] * c[g + 2][b], a3i = v[g + 6][b] * c[g + 6][b];
                firstStageButterfly(a0r, a0i, a1r, a1i, a2r, a2i, a3r, a3i, cq, sq, re + to + 4 * g,
                                    im + to + 4 * g);
            }
        }
    }
}

// One transform size's tables and working arrays.
struct FftTables {
    int order = 0;
    int n = 0;  // 0 until first built
    int32_t bitrev[kMaxN];
    double cosTable[kMaxN / 2];
    double sinTable[kMaxN / 2];
    // Twiddles of the radix-4 passes (h = 4, 16, ..), per pass six runs of h values taken
    // from the tables at the step N / 4h: cos and sin of W^k, W^2k and W^(k+N/4).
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
        double* tw = stageTwiddles;
        for (int h = 4; 4 * h <= n; h *= 4) {
            const int step = n / (4 * h);
            for (int k = 0; k < h; ++k) {
                tw[k] = cosTable[k * step];
                tw[h + k] = sinTable[k * step];
                tw[2 * h + k] = cosTable[2 * k * step];
                tw[3 * h + k] = sinTable[2 * k * step];
                tw[4 * h + k] = cosTable[k * step + n / 4];
                tw[5 * h + k] = sinTable[k * step + n / 4];
            }
            tw += 6 * h;
        }
    }

    // Loads the input in bit-reversed order and runs the first two stages on the way: the four
    // inputs of output group q sit at bitrev(4q) + 0, N/2, N/4, 3N/4.
    // xr(p) and xi(p) give the real and imaginary input at block position p.
    template <typename Real, typename Imag>
    void loadFirstStage(Real xr, Imag xi)
    {
        const int quarter = n / 4;
        for (int q = 0; q < quarter; ++q) {
            const int p = bitrev[4 * q];
            const double a0r = xr(p), a1r = xr(p + 2 * quarter), a2r = xr(p + quarter),
                         a3r = xr(p + 3 * quarter);
            const double a0i = xi(p), a1i = xi(p + 2 * quarter), a2i = xi(p + quarter),
                         a3i = xi(p + 3 * quarter);
            firstStageButterfly(a0r, a0i, a1r, a1i, a2r, a2i, a3r, a3i, cosTable[quarter],
                                sinTable[quarter], re + 4 * q, im + 4 * q);
        }
    }

    // The stages after the first: radix-4 while they fit, then radix-2 for odd orders. The
    // stages on groups of up to 1024 points (16 KB of data) run block by block in the
    // first-level cache, those on groups of up to 16384 points (256 KB) block by block in the
    // second-level cache, the rest over the whole arrays.
    void finishTransform()
    {
        static constexpr int kCacheBlocks[] = {1024, 16384};
        const double* tw = stageTwiddles;
        int h = 4;
        for (const int cacheBlock : kCacheBlocks) {
            const int block = n < cacheBlock ? n : cacheBlock;
            const int first = h;
            const double* firstTw = tw;
            for (; 4 * h <= block; h *= 4) tw += 6 * h;
            for (int start = 0; start < n; start += block) {
                const double* stageTw = firstTw;
                for (int size = first; size < h; size *= 4) {
                    radix4Stage(re + start, im + start, block, size, stageTw);
                    stageTw += 6 * size;
                }
            }
        }
        for (; 4 * h <= n; h *= 4) {
            radix4Stage(re, im, n, h, tw);
            tw += 6 * h;
        }
        if (h < n) radix2LastStage(re, im, n, cosTable, sinTable);
    }
};

// ---- FFT_Real state ----

FftTables g_realTables;
// The window table and what it was built for; FFT_Real_GetWindowInfo reports these, as every
// call that passes the argument checks builds (or keeps) the window of its own arguments.
alignas(64) double g_window[kMaxN];
int32_t g_windowType = 0;
int32_t g_windowLength = 0;
int32_t g_windowSize = 0;
double g_windowSumOfSquares = 0.0;

void buildWindow(int type, int length, int n)
{
    if (type == g_windowType && length == g_windowLength && n == g_windowSize) return;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double w = i < length ? nkdsp1::windowValue(type, double(i) / (length - 1)) : 0.0;
        g_window[i] = w;
        sum += w * w;
    }
    g_windowType = type;
    g_windowLength = length;
    g_windowSize = n;
    g_windowSumOfSquares = sum;
}

// Readers of block samples for FFT_Real: windowed sample p of a block lying wholly inside
// the input, or of one that may reach outside it (where it reads 0).
auto windowed(const double* block)
{
    return [block](int p) { return block[p] * g_window[p]; };
}

auto clipped(const double* input, int64_t inputLength, int64_t first)
{
    return [=](int p) {
        const int64_t pos = first + p;
        return (pos >= 0 && pos < inputLength) ? input[pos] * g_window[p] : 0.0;
    };
}

double zero(int)
{
    return 0.0;
}

// Writes bins 0..N/2-1 of the two real blocks packed in one complex result Z:
// X1(k) = (Z(k) + conj Z(N-k)) / 2, X2(k) = (Z(k) - conj Z(N-k)) / 2j, both scaled by 1/N.
NKDSP1_HOT void writePair(const double* __restrict re, const double* __restrict im, int n,
                          double* out1, double* out2, bool magnitude)
{
    const int half = n / 2;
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

// Writes bins 0..N/2-1 of a single block (transformed with zero imaginary input), scaled.
void writeSingle(const double* re, const double* im, int n, double* out, bool magnitude)
{
    const int half = n / 2;
    const double scale = 1.0 / n;
    for (int k = 0; k < half; ++k) {
        if (magnitude) {
            out[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]) * scale;
        } else {
            out[k] = re[k] * scale;
            out[half + k] = im[k] * scale;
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
    if (OutKind == NKDSP1_FFT_NO_OUTPUT) return -1;

    const bool magnitude = OutKind == NKDSP1_FFT_MAGNITUDE;
    auto inside = [&](int64_t first) { return first >= 0 && first + n <= InputLength; };
    int64_t outPos = OutStart;
    for (int64_t b = 0; b < NumBlocks;) {
        const int64_t first = Start + b * int64_t(Hop);
        if (NumBlocks - b >= 2) {
            // Block b is the real part, block b + 1 the imaginary part of one transform.
            const int64_t second = first + Hop;
            if (inside(first) && inside(second))
                loadPairFirstStage(Input + first, Input + second, g_window, t.bitrev, t.re, t.im, n,
                                   t.cosTable[n / 4], t.sinTable[n / 4]);
            else
                t.loadFirstStage(clipped(Input, InputLength, first), clipped(Input, InputLength, second));
            t.finishTransform();
            writePair(t.re, t.im, n, Output + outPos, Output + outPos + OutStride, magnitude);
            outPos += 2 * int64_t(OutStride);
            b += 2;
        } else {
            if (inside(first))
                t.loadFirstStage(windowed(Input + first), zero);
            else
                t.loadFirstStage(clipped(Input, InputLength, first), zero);
            t.finishTransform();
            writeSingle(t.re, t.im, n, Output + outPos, magnitude);
            outPos += OutStride;
            b += 1;
        }
    }
    return -1;
}

NKDSP1_API void FFT_Real_GetWindowInfo(int32_t* WindowType, int32_t* WindowLength,
                                       int32_t* Size, double* SumOfSquares)
{
    *WindowType = g_windowType;
    *WindowLength = g_windowLength;
    *Size = g_windowSize;
    *SumOfSquares = g_windowSumOfSquares;
}

NKDSP1_API int32_t FFT_Mag(int32_t Order, double* Data)
{
    if (Order < 2 || Order > kMaxOrder) return 0;
    FftTables& t = g_magTables;
    t.build(Order);
    const int n = t.n;
    t.loadFirstStage([Data](int p) { return Data[p]; }, zero);
    t.finishTransform();
    const double scale = 1.0 / n;
    for (int k = 0; k < n; ++k) Data[k] = std::sqrt(t.re[k] * t.re[k] + t.im[k] * t.im[k]) * scale;
    return 1;
}
