// FIR response with a caller-kept circular delay line, and cascades of second-order IIR
// sections (direct form II) whose states live in the caller's section records.
#include "NKDsp1.h"

#include <cmath>

namespace {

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
    int p = 0;
    for (int i = 0; i < InputCount; ++i) {
        DelayLine[p] = Input[i];
        if (i >= OutputCapacity) return;
        // Tap j meets the sample j steps back: d(p), d(p-1), .., d(0), then d(T-1) downwards.
        double sum = 0.0;
        for (int j = 0; j <= p; ++j) sum += Coeffs[j] * DelayLine[p - j];
        for (int j = p + 1; j < Taps; ++j) sum += Coeffs[j] * DelayLine[Taps + p - j];
        Output[i] = sum;
        if (++p == Taps) p = 0;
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
