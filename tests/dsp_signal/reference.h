// Independent references for the signal-routine tests: a direct DFT and the windows
// written out from their defining formulas.
#ifndef DSP_SIGNAL_REFERENCE_H
#define DSP_SIGNAL_REFERENCE_H

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace ref {

// The window table the FFT uses: w(i) for i < m with x = i / (m - 1), 0 beyond, the angles
// taken with the rounded constants 6.2831853, 12.566371 and 18.849556.
inline std::vector<double> window(int type, int m, int n)
{
    std::vector<double> w(n, 0.0);
    for (int i = 0; i < m && i < n; ++i) {
        const double x = double(i) / (m - 1);
        const double c1 = std::cos(6.2831853 * x), c2 = std::cos(12.566371 * x),
                     c3 = std::cos(18.849556 * x);
        switch (type) {
        case 1: w[i] = 0.42 - 0.5 * c1 + 0.08 * c2; break;
        case 2: w[i] = 0.5 - 0.5 * c1; break;
        case 3: w[i] = 0.54 - 0.46 * c1; break;
        case 4: w[i] = 0.3635819 - 0.4891775 * c1 + 0.1365995 * c2 - 0.0106411 * c3; break;
        case 5: w[i] = 1.0; break;
        case 6: w[i] = 0.2810639 - 0.5208972 * c1 + 0.1980399 * c2; break;
        }
    }
    return w;
}

// Bin k of the forward DFT, X(k) = sum x(p) e^(-j 2 pi k p / N), divided by N.
inline std::complex<double> dftBin(const std::vector<double>& x, int k)
{
    const int n = int(x.size());
    std::complex<double> sum = 0.0;
    for (int p = 0; p < n; ++p) {
        const double angle = -2.0 * std::numbers::pi * double((int64_t(k) * p) % n) / n;
        sum += x[p] * std::complex<double>(std::cos(angle), std::sin(angle));
    }
    return sum / double(n);
}

// Bins 0 .. bins-1 of the forward DFT, divided by N.
inline std::vector<std::complex<double>> dft(const std::vector<double>& x, int bins)
{
    std::vector<std::complex<double>> out(bins);
    for (int k = 0; k < bins; ++k) out[k] = dftBin(x, k);
    return out;
}

// The radix-2 decimation-in-time transform stage by stage, on the twiddle tables
// cos/sin(i x 6.283185307 / N), i < N/2: the transform as the library defines it, rounded
// constant included. Transforms re + j im in place (N = 2^order entries each), unscaled.
inline void radix2Transform(int order, std::vector<double>& re, std::vector<double>& im)
{
    const int n = 1 << order;
    std::vector<double> c(n / 2), s(n / 2), r(n), m(n);
    for (int i = 0; i < n / 2; ++i) {
        c[i] = std::cos(i * 6.283185307 / n);
        s[i] = std::sin(i * 6.283185307 / n);
    }
    for (int i = 0; i < n; ++i) {
        int reversed = 0;
        for (int b = 0; b < order; ++b) reversed |= ((i >> b) & 1) << (order - 1 - b);
        r[reversed] = re[i];
        m[reversed] = im[i];
    }
    for (int h = 1; h < n; h *= 2) {
        const int step = n / (2 * h);
        for (int g = 0; g < n; g += 2 * h) {
            for (int k = 0; k < h; ++k) {
                const int top = g + k, bottom = g + k + h;
                const double wr = c[k * step], wi = -s[k * step];  // W = cos - j sin
                const double tr = r[bottom] * wr - m[bottom] * wi;
                const double ti = r[bottom] * wi + m[bottom] * wr;
                r[bottom] = r[top] - tr;
                m[bottom] = m[top] - ti;
                r[top] += tr;
                m[top] += ti;
            }
        }
    }
    re = r;
    im = m;
}

inline std::vector<double> randomSignal(int count, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(count);
    for (double& x : v) x = dist(gen);
    return v;
}

}  // namespace ref

#endif
