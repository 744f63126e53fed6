// Mean and RMS over a fractional index range, and the exponential level meters.
#include "NKDsp1.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

double flushed(double v)
{
    return std::fabs(v) < 1e-10 ? 0.0 : v;
}

}  // namespace

// The range is taken over the signal drawn as straight lines between its samples: the
// trapezoid rule over the value interpolated at Start, the whole samples inside the range and
// the value interpolated at End, the same weight for a value and for its square. The weights
// add up to End - Start and are scaled to add up to L = floor(End - Start), the divisor of the
// mean and of the variance: a constant signal has itself as the mean and no RMS, and on whole
// periods the results are those of the samples. Nothing above End <= Limit is read.
NKDSP1_API int32_t proc_CalcRMS(const double* Samples, int32_t Limit, double Start, double End,
                                double* Rms, double* Mean)
{
    if (!(Start >= 0.0) || !(End <= Limit) || End < Start || Start >= Limit) return 0;
    const double span = End - Start;
    const double length = std::trunc(span);
    if (length < 1.0) return 0;

    auto valueAt = [Samples](double x) {
        const int64_t k = int64_t(x);
        const double f = x - double(k);
        return f == 0.0 ? Samples[k] : Samples[k] + (Samples[k + 1] - Samples[k]) * f;
    };
    double sum = 0.0, sumOfSquares = 0.0;
    double x0 = Start, v0 = valueAt(Start);
    while (x0 < End) {
        const double x1 = std::min(std::floor(x0) + 1.0, End);
        const double v1 = valueAt(x1);
        const double halfWidth = 0.5 * (x1 - x0);
        sum += halfWidth * (v0 + v1);
        sumOfSquares += halfWidth * (v0 * v0 + v1 * v1);
        x0 = x1;
        v0 = v1;
    }
    const double scale = length / span;
    sum *= scale;
    sumOfSquares *= scale;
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
