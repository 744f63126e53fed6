/*
 * Decodes the unit's scope and spectrum payloads into volts and dBV, and refines a trigger
 * position between two samples. A scope payload has a big-endian decimation in bytes 0–1, a
 * capture flag in byte 2 and a little-endian trigger index in bytes 3–6. After that come
 * big-endian 16-bit counts, each scaled by kVoltsPerCount. A spectrum payload has a window byte, a
 * little-endian decimation, the centre in hundredths of a hertz, and then 32-bit C31 words.
 */
#include "RecordDecoding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace simsignal {
namespace {

std::int32_t littleEndian32(const std::vector<std::uint8_t>& p, std::size_t at)
{
    return static_cast<std::int32_t>(std::uint32_t(p.at(at)) | std::uint32_t(p.at(at + 1)) << 8 |
                                     std::uint32_t(p.at(at + 2)) << 16 | std::uint32_t(p.at(at + 3)) << 24);
}

// The top byte is a signed exponent, and -128 reads as zero. Bit 23 picks the mantissa -2+f or
// 1+f, where f is the low 23 bits over 2^23. For example, 0x01000000 gives e=1 and f=0, so the
// result is 1.0·2 = 2.0.
double fromC31(std::uint32_t w)
{
    const auto e = static_cast<std::int8_t>(w >> 24);
    if (e == -128)
        return 0.0;
    const double f = (w & 0x7FFFFF) / 8388608.0;
    return std::ldexp((w & 0x800000) ? -2.0 + f : 1.0 + f, e);
}

} // namespace

ScopeRecord decodeScope(const std::vector<std::uint8_t>& p)
{
    ScopeRecord r;
    r.decimation = p.at(0) * 256 + p.at(1);
    r.newCapture = p.at(2) != 0;
    r.trigger = littleEndian32(p, 3);
    EXPECT_EQ((p.size() - 7) % 2, 0u);
    for (std::size_t i = 7; i + 1 < p.size(); i += 2)
        r.volts.push_back(static_cast<std::int16_t>(p[i] << 8 | p[i + 1]) * kVoltsPerCount);
    return r;
}

SpectrumRecord decodeSpectrum(const std::vector<std::uint8_t>& p)
{
    static constexpr double amplitudeFactor[3] = {1.0, 2.3810977116233, 2.0};
    SpectrumRecord r;
    r.window = p.at(0);
    r.decimation = p.at(1) + 256 * p.at(2);
    r.center = littleEndian32(p, 3) / 100.0;
    EXPECT_EQ((p.size() - 7) % 4, 0u);
    for (std::size_t i = 7; i + 3 < p.size(); i += 4) {
        const double v = fromC31(static_cast<std::uint32_t>(littleEndian32(p, i)));
        // Turns the power v into an amplitude with sqrt(v/2), scales it by the window's factor,
        // and writes it as 20·log10. A non-positive v is floored at -250 dBV.
        r.dbv.push_back(v > 0 ? 20.0 * std::log10(amplitudeFactor[r.window] * std::sqrt(v / 2.0)) : -250.0);
    }
    return r;
}

double triggerSamples(const ScopeRecord& r, double level)
{
    const int k = r.trigger;
    const double a = r.volts.at(k - 1), b = r.volts.at(k);
    // Interpolates linearly when the level lies between the two samples. For example, a=0.4,
    // b=0.6, level 0.5 and k=10 give 9.5. Otherwise it returns k itself.
    return (b - level) * (a - level) <= 0 && a != b ? k - 1 + (level - a) / (b - a) : k;
}

} // namespace simsignal
