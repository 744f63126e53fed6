// FIR response with a caller-kept circular delay line, and cascades of second-order IIR
// sections (direct form II) whose states live in the caller's section records.
#include "NKDsp1.h"
#include "vector_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

using nkdsp1::Vec8;
using nkdsp1::load8;
using nkdsp1::store8;

// Eight outputs' sums at tap j of a group of eight taps (j = 8q + R): each vector of
// outputs at i + 8v meets the signal from i + 8v - j, the eight values that span the group's
// vectors w[v] and w[v + 1] (w[v] = s(i + 8(v - q) - 8 ..)), shifted by R.
template <int R>
[[gnu::always_inline]] inline void firTap(Vec8 (&acc)[8], const Vec8 (&w)[9], double c)
{
    for (int v = 0; v < 8; ++v) {
        if constexpr (R == 0)
            acc[v] += w[v + 1] * c;
        else
            acc[v] += __builtin_shufflevector(w[v], w[v + 1], 8 - R, 9 - R, 10 - R, 11 - R, 12 - R, 13 - R,
                                              14 - R, 15 - R) * c;
    }
}

// y(i) = the sum of h(j) x s(i - j) over j = 0 .. T-1, for i = from .. to-1, each sum taken
// from 0 in tap order as one output at a time takes it, so results are those of one output at
// a time bit for bit. Outputs are computed 64 at a time, eight independent vectors of sums;
// each group of eight taps reads the signal once as nine vectors (aligned where the signal
// is) and shifts them in registers. s(t) must exist for t = from - T + 1 .. to - 1.
NKDSP1_HOT void firRun(const double* s, const double* h, int taps, double* y, int64_t from, int64_t to)
{
    auto single = [&](int64_t i) {
        double sum = 0.0;
        for (int j = 0; j < taps; ++j) sum += h[j] * s[i - j];
        y[i] = sum;
    };
    auto eight = [&](int64_t i) {
        Vec8 a = {};
        for (int j = 0; j < taps; ++j) a += load8(s + i - j) * h[j];
        store8(y + i, a);
    };
    // A block reads down to s(i - 8 x groups); its first output is also where s + i is aligned.
    const int groups = (taps + 7) / 8;
    int64_t i = from;
    const int64_t firstBlock = from + 8 * groups - taps + 1;
    while (i < to && (i < firstBlock || (reinterpret_cast<uintptr_t>(s + i) & 63) != 0)) {
        if (i + 8 <= to && i + 8 <= firstBlock)
            eight(i), i += 8;
        else
            single(i), i += 1;
    }
    for (; i + 64 <= to; i += 64) {
        Vec8 acc[8] = {};
        for (int q = 0; q < groups; ++q) {
            Vec8 w[9];
            for (int v = 0; v < 9; ++v) w[v] = load8(s + i + 8 * (v - q) - 8);
            const double* c = h + 8 * q;
            firTap<0>(acc, w, c[0]);
            const int inGroup = taps - 8 * q;
            if (inGroup >= 8) {
                firTap<1>(acc, w, c[1]);
                firTap<2>(acc, w, c[2]);
                firTap<3>(acc, w, c[3]);
                firTap<4>(acc, w, c[4]);
                firTap<5>(acc, w, c[5]);
                firTap<6>(acc, w, c[6]);
                firTap<7>(acc, w, c[7]);
                continue;
            }
            // The last group of a tap count that is not a multiple of eight.
            if (inGroup > 1) firTap<1>(acc, w, c[1]);
            if (inGroup > 2) firTap<2>(acc, w, c[2]);
            if (inGroup > 3) firTap<3>(acc, w, c[3]);
            if (inGroup > 4) firTap<4>(acc, w, c[4]);
            if (inGroup > 5) firTap<5>(acc, w, c[5]);
            if (inGroup > 6) firTap<6>(acc, w, c[6]);
        }
        for (int v = 0; v < 8; ++v) store8(y + i + 8 * v, acc[v]);
    }
    for (; i + 8 <= to; i += 8) eight(i);
    for (; i < to; ++i) single(i);
}

// FIRResponse's definition, one sample at a time through the delay line.
void firSampleBySample(const double* x, int count, const double* h, double* d, int taps, double* y,
                       int capacity)
{
    int p = 0;
    for (int i = 0; i < count; ++i) {
        d[p] = x[i];
        if (i >= capacity) return;
        // Tap j meets the sample j steps back: d(p), d(p-1), .., d(0), then d(T-1) downwards.
        double sum = 0.0;
        for (int j = 0; j <= p; ++j) sum += h[j] * d[p - j];
        for (int j = p + 1; j < taps; ++j) sum += h[j] * d[taps + p - j];
        y[i] = sum;
        if (++p == taps) p = 0;
    }
}

// Field offsets of a section record.
enum { A1, A2, B0, B1, B2, W0, W1, W2, RecordSize };

double flushed(double v)
{
    return std::fabs(v) < 1e-10 ? 0.0 : v;
}

void resetStates(double* cascade, int sections)
{
    for (int s = 1; s <= sections; ++s) {
        double* r = cascade + s * RecordSize;
        r[W0] = r[W1] = r[W2] = 0.0;
    }
}

void runCascade(const double* input, double* output, int last, double* cascade, int sections)
{
    for (int i = 0; i <= last; ++i) {
        double v = input[i];
        for (int s = 1; s <= sections; ++s) {
            double* r = cascade + s * RecordSize;
            const double w1 = flushed(r[W0]);
            const double w2 = flushed(r[W1]);
            const double w0 = v - r[A1] * w1 - r[A2] * w2;
            r[W0] = w0;
            r[W1] = w1;
            r[W2] = w2;
            v = r[B0] * w0 + r[B1] * w1 + r[B2] * w2;
        }
        output[i] = v;
    }
}

}  // namespace

NKDSP1_API void FIRResponse(const double* Input, int32_t InputCount, const double* Coeffs,
                            double* DelayLine, int32_t Taps, double* Output,
                            int32_t OutputCapacity)
{
    if (Taps <= 0) {
        // No taps: every output is the empty sum, and there is no delay line to write into.
        for (int i = 0; i < InputCount && i < OutputCapacity; ++i) Output[i] = 0.0;
        return;
    }
    if (InputCount <= 0) return;
    const int64_t taps = Taps;
    // Sample i goes into the delay line and, below the capacity, is filtered: the sample
    // at the capacity is stored but not filtered.
    const int64_t outputs = std::min<int64_t>(InputCount, std::max<int32_t>(OutputCapacity, 0));
    const int64_t stored = std::min<int64_t>(InputCount, outputs + 1);

    // Arrays that overlap (filtering in place) take the samples one at a time, as defined.
    auto overlap = [](const double* a, int64_t na, const double* b, int64_t nb) {
        return a < b + nb && b < a + na;
    };
    if (overlap(Output, outputs, Input, InputCount) || overlap(Output, outputs, Coeffs, taps) ||
        overlap(DelayLine, taps, Input, InputCount) || overlap(DelayLine, taps, Output, outputs)) {
        firSampleBySample(Input, InputCount, Coeffs, DelayLine, Taps, Output, OutputCapacity);
        return;
    }
    const double* x = Input;
    // The first T - 1 outputs reach back into the delay line: they run over a signal of the
    // delay line's older samples (s(t) = d(T + t) for t < 0) followed by the first inputs.
    const int64_t head = std::min(outputs, taps - 1);
    if (head > 0) {
        std::vector<double> heapSignal;
        double stackSignal[1024];
        const int64_t length = taps - 1 + head;
        double* signal = stackSignal;
        if (length > int64_t(std::size(stackSignal))) {
            heapSignal.resize(size_t(length));
            signal = heapSignal.data();
        }
        std::copy(DelayLine + 1, DelayLine + taps, signal);
        std::copy(x, x + head, signal + taps - 1);
        firRun(signal + taps - 1, Coeffs, Taps, Output, 0, head);
    }
    firRun(x, Coeffs, Taps, Output, head, outputs);

    // The delay line ends as sample by sample storing from position 0 leaves it.
    if (stored >= taps) {
        for (int64_t t = stored - taps; t < stored; ++t) DelayLine[t % taps] = x[t];
    } else {
        std::copy(x, x + stored, DelayLine);
    }
}

NKDSP1_API void Filt_IIRResponse(const double* Input, double* Output, int32_t Last,
                                 double* Cascade, int32_t Sections)
{
    resetStates(Cascade, Sections);
    runCascade(Input, Output, Last, Cascade, Sections);
}

NKDSP1_API void Filt_IIRResponse_Region(const double* Input, double* Output, int32_t Offset,
                                        int32_t Last, double* Cascade, int32_t Sections)
{
    resetStates(Cascade, Sections);
    runCascade(Input + Offset, Output, Last, Cascade, Sections);
}

NKDSP1_API void Filt_IIRRespNoInit(const double* Input, double* Output, int32_t Last,
                                   double* Cascade, int32_t Sections)
{
    runCascade(Input, Output, Last, Cascade, Sections);
}
