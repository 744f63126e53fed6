// Window shapes shared by the FFT and the resampler's kernel, numbered as FFT_Real's window
// types (the resampler's types are one lower: its 0 is Blackman, its 4 no window). 2 pi,
// 4 pi and 6 pi are taken as 6.2831853, 12.566371 and 18.849556, so that the tables are the
// unit's own.
#ifndef NKDSP1_WINDOW_SHAPES_H
#define NKDSP1_WINDOW_SHAPES_H

#include <cmath>

namespace nkdsp1 {

// w(x) for x = i / (M - 1), type 1 Blackman, 2 Hann, 3 Hamming, 4 Blackman-Nuttall,
// 5 rectangular, 6 three-term flat top.
inline double windowValue(int type, double x)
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

}  // namespace nkdsp1

#endif
