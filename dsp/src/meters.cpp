// Mean and RMS over a fractional index range, and the exponential level meters.
#include "NKDsp1.h"

#include <cmath>

namespace {

double flushed(double v)
{
    return std::fabs(v) < 1e-10 ? 0.0 : v;
}

}  // namespace

// The range holds L = floor(End - Start) samples: the points Start, Start + 1, ..,
// Start + L - 1, each interpolated linearly between its two neighbouring samples. Every point
// weighs one, so the mean of a constant signal is that constant and the RMS is taken about
// the mean. The last point read lies at or below floor(End) <= Limit.
NKDSP1_API int32_t proc_CalcRMS(const double* Samples, int32_t Limit, double Start, double End,
                                double* Rms, double* Mean)
{
    if (!(Start >= 0.0) || !(End <= Limit) || End < Start || Start >= Limit) return 0;
    const double length = std::trunc(End - Start);
    if (length < 1.0) return 0;

    const int count = int(length);
    const int first = int(std::floor(Start));
    const double frac = Start - first;
    double sum = 0.0, sumOfSquares = 0.0;
    for (int k = first; k < first + count; ++k) {
        const double v = frac == 0.0 ? Samples[k]
                                     : Samples[k] + (Samples[k + 1] - Samples[k]) * frac;
        sum += v;
        sumOfSquares += v * v;
    }
    const double variance = sumOfSquares / length - sum * sum / (length * length);
    *Rms = variance > 0.0 ? std::sqrt(variance) : 0.0;
    *Mean = sum / length;
    return -1;
}

NKDSP1_API void SingleLevelMeter(const double* Input, double* Output, double Alpha,
                                 double* State, int32_t Last)
{
    double m = *State;
    for (int i = 0; i <= Last; ++i) {
        m = flushed(Alpha * m + (1.0 - Alpha) * Input[i] * Input[i]);
        Output[i] = m;
    }
    *State = m;
}

NKDSP1_API void DoubleLevelMeter(const double* Input, double* Output, double Alpha,
                                 int32_t Last)
{
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i <= Last; ++i) {
        s1 = Alpha * s1 + (1.0 - Alpha) * Input[i] * Input[i];
        s2 = flushed(Alpha * s2 + (1.0 - Alpha) * s1);
        s1 = flushed(s1);
        Output[i] = s2 > 0.0 ? std::sqrt(s2) : 0.0;
    }
}
