/*
 * Numerical helpers behind the scope's trace and measurements, all treating sample positions as
 * real indices into a vector of volts. InterpolateSample fits a Lagrange polynomial through
 * neighbouring samples, and ConvertWAVSampleRate calls it for every output sample.
 * FindZeroCrossings builds the crossing list from which the frequency and whole-period
 * measurements choose their span. MeasureSignal sends each measurement kind to FindPeaks,
 * ComputeMeanAndRms or the crossing list.
 */
#include "ScopeSignal.h"

#include "lMisc.h"

#include <algorithm>
#include <cmath>

namespace bw::scope {

namespace {

// Half-width of the dead band around zero. A rising crossing counts only after the signal has gone
// to -kHysteresis or below and then reaches +kHysteresis or above, so noise around zero adds no
// crossings.
constexpr double kHysteresis = 0.0001;

// Nearest whole number, halves to the even neighbour.
long roundEven(double v)
{
    return std::lrint(v);
}

// Lagrange polynomial through the points d..e of `y`, evaluated at x.
double lagrange(const std::vector<double>& y, long d, long e, double x)
{
    // Sums each point's value times its basis polynomial, which is 1 at that point and 0 at every
    // other point of d..e. When d equals e no division happens and the single value is returned.
    double sum = 0;
    for (long i = d; i <= e; ++i) {
        double term = y[static_cast<std::size_t>(i)];
        for (long j = d; j <= e; ++j)
            if (j != i)
                term *= (x - static_cast<double>(j)) / static_cast<double>(i - j);
        sum += term;
    }
    return sum;
}

} // namespace

double InterpolateSample(const std::vector<double>& samples, double x, int numPoints)
{
    const long last = static_cast<long>(samples.size()) - 1;
    if (last < 0)
        return 0;
    // Whole positions inside the array skip the polynomial. Whole positions outside it fall
    // through and end at the range checks below.
    if (x == std::floor(x) && x >= 0 && x <= static_cast<double>(last))
        return samples[static_cast<std::size_t>(x)];
    const long m = static_cast<long>(std::floor(x));
    // With the default five points the window is m-2..m+2 around m = floor(x).
    const long half = numPoints / 2;
    long d = m - half;
    long e = m + half;
    // Near the start the window is cut to 0..2m+1, which keeps it even around m+0.5: x = 0.5 uses
    // samples 0..1 and x = 1.5 uses 0..3.
    if (d < 0) {
        d = 0;
        e = 2 * m + 1;
    }
    // Near the end the window is cut to 2m-last..last: with last = 9, x = 8.5 uses samples 7..9.
    // Positions outside the array collapse the window: x = 9.5 gives d = e = 9 and x = -0.5 gives
    // e = -1, and both return 0 below.
    if (e > last) {
        e = last;
        d = 2 * m - last;
    }
    d = std::max(d, 0L);
    if (e - d < 1)
        return 0; // a single point (or none) defines no polynomial
    return lagrange(samples, d, e, x);
}

bool ConvertWAVSampleRate(const std::vector<double>& in, double oldRate, double newRate,
                          std::vector<double>& out, QString& errString)
{
    if (oldRate <= 0) {
        errString = QStringLiteral("Invalid sample rate  OldSampleRate in ConvertWAVSampleRate: ")
                    + lMisc_FormatInvariant(oldRate);
        return false;
    }
    if (newRate <= 0) {
        errString = QStringLiteral("Invalid sample rate NewSampleRate in ConvertWAVSampleRate: ")
                    + lMisc_FormatInvariant(newRate);
        return false;
    }
    // The last output maps to input position N-2, one sample short of the end, so every
    // interpolation stays inside the input. N = 3 with ratio 4 gives lastOut = 4, that is five
    // outputs at input positions 0, 0.25 .. 1.
    const double lastIn = static_cast<double>(in.size()) - 1;
    const long lastOut = static_cast<long>(std::trunc((lastIn - 1) * newRate / oldRate));
    // With ratio 4, fewer than three input samples leave lastOut at 0 or below: N = 2 gives
    // trunc(0 * 4) = 0.
    if (lastOut <= 0)
        return false;
    out.resize(static_cast<std::size_t>(lastOut) + 1);
    for (long i = 0; i <= lastOut; ++i)
        out[static_cast<std::size_t>(i)] = InterpolateSample(in, static_cast<double>(i) * oldRate / newRate, 5);
    return true;
}

std::vector<double> FindZeroCrossings(const std::vector<double>& x)
{
    std::vector<double> crossings(1, 0.0); // entry 0 is never read
    // Because the scan starts in the high state, the first counted crossing needs a dip to
    // -kHysteresis or below before it.
    bool high = true;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (high) {
            if (x[i] <= -kHysteresis)
                high = false;
        } else if (x[i] >= kHysteresis) {
            high = true;
            // The crossing lies where the straight line through samples i-1 and i meets zero:
            // x[i-1] = -0.2 and x[i] = 0.6 give (i-1) + 0.25.
            crossings.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
        }
    }
    return crossings;
}

Peaks FindPeaks(const std::vector<double>& x, int first, int last)
{
    Peaks p;
    // An invalid range returns all three values as 0.
    if (first < 0 || last >= static_cast<int>(x.size()) || last < first)
        return p;
    p.max = p.min = x[static_cast<std::size_t>(first)];
    for (int i = first + 1; i <= last; ++i) {
        p.max = std::max(p.max, x[static_cast<std::size_t>(i)]);
        p.min = std::min(p.min, x[static_cast<std::size_t>(i)]);
    }
    p.peakToPeak = p.max - p.min;
    return p;
}

bool ComputeMeanAndRms(const std::vector<double>& x, double a, double b, double& mean, double& rms)
{
    const double last = static_cast<double>(x.size()) - 1;
    // a and b are real sample positions. The partial samples at each end enter both sums as their
    // interpolated value times the share of the interval they cover.
    if (!(a < b) || a < 0 || b > last)
        return false;
    const auto at = [&](long i) { return x[static_cast<std::size_t>(i)]; };
    const long j = static_cast<long>(std::trunc(a));
    const double fa = a - static_cast<double>(j);
    double w = (at(j) + (at(j + 1) - at(j)) * fa) * (1 - fa);
    double s = w;
    double q = w * w;
    const long k = static_cast<long>(std::trunc(b));
    for (long i = j + 1; i <= k; ++i) {
        s += at(i);
        q += at(i) * at(i);
    }
    // When b lies in the last sample there is no sample k+1 to interpolate towards, so no end
    // share is added.
    if (static_cast<double>(k) < last) {
        const double fb = b - static_cast<double>(k);
        w = (at(k) + (at(k + 1) - at(k)) * fb) * fb;
        s += w;
        q += w * w;
    }
    // The divisor is the span length rounded half to even. Spans of 0.5 samples or less, such as a
    // = 0.2 with b = 0.6, give 0 and the call fails.
    const long n = roundEven(b - a);
    if (n == 0)
        return false;
    mean = s / static_cast<double>(n);
    // Variance about the mean, so rms is the AC part only; a negative result from rounding counts
    // as 0.
    const double variance = q / static_cast<double>(n) - mean * mean;
    rms = variance > 0 ? std::sqrt(variance) : 0.0;
    return true;
}

namespace {

// Crossings e (first after `first`) and d (last after e not beyond `last`), as
// indices into the crossing list; false when there are not two of them.
bool crossingSpan(const std::vector<double>& c, double first, double last, std::size_t& e, std::size_t& d)
{
    e = 0;
    for (std::size_t i = 1; i < c.size(); ++i)
        if (c[i] > first) {
            e = i;
            break;
        }
    if (e == 0)
        return false;
    // Crossing positions rise with their index, so d is the last crossing not beyond `last`. If
    // c[e] already lies beyond `last`, d stays 0.
    d = 0;
    for (std::size_t i = e + 1; i < c.size(); ++i)
        if (c[i] <= last)
            d = i;
    return d != 0;
}

} // namespace

bool MeasureSignal(int kind, const std::vector<double>& x, double sampleRate, double first, double last,
                   double& result)
{
    // Range check shared by every kind. On any false return `result` keeps its old value.
    if (x.empty() || first < 0 || last > static_cast<double>(x.size()) - 1 || last < first)
        return false;
    switch (kind) {
    case Frequency: {
        const auto c = FindZeroCrossings(x);
        std::size_t e = 0, d = 0;
        if (!crossingSpan(c, first, last, e, d) || c[d] == c[e])
            return false;
        // d - e periods lie between the two crossings. Crossings at 10.5 and 110.5 with d - e = 2,
        // at 312500 samples per second, give 2 * 312500 / 100 = 6250 Hz.
        result = static_cast<double>(d - e) * sampleRate / (c[d] - c[e]);
        return true;
    }
    case PeakToPeak:
    case Maximum:
    case Minimum: {
        // The peak range is rounded to whole samples, with halves going to the even neighbour.
        const auto p = FindPeaks(x, static_cast<int>(roundEven(first)), static_cast<int>(roundEven(last)));
        result = kind == PeakToPeak ? p.peakToPeak : kind == Maximum ? p.max : p.min;
        return true;
    }
    case Mean:
    case Rms: {
        double mean = 0, rms = 0;
        if (!ComputeMeanAndRms(x, static_cast<double>(roundEven(first)), static_cast<double>(roundEven(last)),
                               mean, rms))
            return false;
        result = kind == Mean ? mean : rms;
        return true;
    }
    case CycleMean:
    case CycleRms: {
        const auto c = FindZeroCrossings(x);
        std::size_t e = 0, d = 0;
        if (!crossingSpan(c, first, last, e, d))
            return false;
        // f is chosen so that d - f is even, an even number of whole periods: e = 3 and d = 8 give
        // f = 4. With e = 3 and d = 4, f = 4 equals d and the measurement fails, so at least two
        // periods must lie in the range.
        const std::size_t f = (d - e) % 2 == 0 ? e : e + 1;
        if (f >= d)
            return false;
        double mean = 0, rms = 0;
        if (!ComputeMeanAndRms(x, c[f], c[d], mean, rms))
            return false;
        result = kind == CycleMean ? mean : rms;
        return true;
    }
    // Unknown kinds, 0 included, measure nothing.
    default:
        return false;
    }
}

} // namespace bw::scope
