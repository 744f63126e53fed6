// Two-tone FSK discriminator: the difference of two second-order notch magnitudes.
#include "NKDsp1.h"

#include <cmath>

NKDSP1_API void FSKDemod(const double* Input, double* Output, double FactorA, double FactorB,
                         int32_t Last)
{
    double x1 = 0.0, x2 = 0.0;  // the two previous samples, 0 before the first
    for (int i = 0; i <= Last; ++i) {
        const double x0 = Input[i];
        const double g = x2 - 2.0 * x1 + x0;
        Output[i] = std::fabs(g + FactorA * x1) - std::fabs(g + FactorB * x1);
        x2 = x1;
        x1 = x0;
    }
}
