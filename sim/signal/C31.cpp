/*
 * Encodes a double as a TI C3x single-precision word. Zero and NaN give the reserved zero pattern,
 * and infinities and too-large exponents saturate. Too-small exponents flush to zero, and every
 * other value becomes a mantissa in [1, 2) with its fraction rounded to 23 bits.
 */
#include "C31.h"

#include <cmath>

namespace nksim {
namespace {

constexpr std::uint32_t kZero = 0x80000000u;
constexpr double kFractionScale = 8388608.0; // 2^23

std::uint32_t pack(int exponent, bool negative, std::uint32_t fraction)
{
    return (static_cast<std::uint32_t>(exponent & 0xFF) << 24) | (negative ? 0x800000u : 0u) |
           (fraction & 0x7FFFFFu);
}

} // namespace

std::uint32_t toC31(double value)
{
    if (value == 0.0 || std::isnan(value))
        return kZero;
    if (std::isinf(value))
        return value > 0 ? pack(127, false, 0x7FFFFFu) : pack(127, true, 0);

    int e = 0;
    const double m = 2.0 * std::frexp(std::fabs(value), &e); // |value| = m * 2^(e-1), m in [1, 2)
    int exponent = e - 1;
    std::uint32_t fraction = 0;
    const bool negative = value < 0;
    if (!negative) {
        double f = std::round((m - 1.0) * kFractionScale);
        if (f >= kFractionScale) { // rounded up to the next power of two
            f = 0;
            ++exponent;
        }
        fraction = static_cast<std::uint32_t>(f);
    } else if (m == 1.0) {
        // Example: -1.0 gives m = 1, exponent -1 and fraction 0, packed as 0xFF800000, which is
        // (-2 + 0) * 2^-1.
        --exponent; // -2^e is (-2 + 0) * 2^(e-1)
    } else {
        double f = std::round((2.0 - m) * kFractionScale);
        if (f >= kFractionScale) { // rounded to -2^exponent
            f = 0;
            --exponent;
        }
        fraction = static_cast<std::uint32_t>(f);
    }
    // Exponent -128 is reserved for zero, so anything smaller flushes to it.
    if (exponent < -127)
        return kZero;
    if (exponent > 127)
        return pack(127, negative, negative ? 0 : 0x7FFFFFu);
    return pack(exponent, negative, fraction);
}

} // namespace nksim
