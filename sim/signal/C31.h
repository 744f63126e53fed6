#pragma once
// The unit's DSP number format (TI C3x single precision): bits 31..24 the
// exponent (two's complement), bit 23 the sign, bits 22..0 the fraction.
// Positive: (1 + f) * 2^e; negative: (-2 + f) * 2^e; zero: exponent -128.

#include <cstdint>

namespace nksim {

std::uint32_t toC31(double value);

} // namespace nksim
