// C31 floating-point words <-> IEEE singles, through the library bound by name.
#include "nkdsp_convert.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

float fromBits(uint32_t bits) { return std::bit_cast<float>(bits); }
uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

std::string hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

struct Pair {
    uint32_t ieee;
    uint32_t c31;
};

// Values whose C31 word is exact in both directions.
const Pair kExact[] = {
    {0x3F800000, 0x00000000}, // 1.0
    {0xBF800000, 0xFF800000}, // -1.0
    {0x3F000000, 0xFF000000}, // 0.5
    {0xBF000000, 0xFE800000}, // -0.5
    {0x3FC00000, 0x00400000}, // 1.5
    {0xBFC00000, 0x00C00000}, // -1.5
    {0x40000000, 0x01000000}, // 2.0
    {0xC0400000, 0x01C00000}, // -3.0
    {0x42C80000, 0x06480000}, // 100.0
    {0xC2C80000, 0x06B80000}, // -100.0
    {0x00000000, 0x80000000}, // 0.0
    {0x7F7FFFFF, 0x7F7FFFFF}, // largest single = largest positive C31 value
    {0xFF7FFFFF, 0x7F800001}, // most negative finite single
    {0x7F000000, 0x7F000000}, // 2^127
    {0xFF000000, 0x7E800000}, // -2^127
    {0x00800000, 0x82000000}, // smallest normal single, 2^-126
    {0x80800000, 0x81800000}, // -2^-126
    {0x00000001, 0x81000001}, // smallest subnormal: exponent -127, fraction kept
    {0x80000001, 0x81FFFFFF}, // its negative: fraction 2^23 - 1
};

TEST(C31, ExactValuesConvertBothWays)
{
    for (const Pair& p : kExact) {
        SCOPED_TRACE("IEEE " + hex(p.ieee) + " <-> C31 " + hex(p.c31));
        const float value = fromBits(p.ieee);
        EXPECT_EQ(hex(nkdsp::cIeeeToC31(value)), hex(p.c31));
        EXPECT_EQ(hex(nkdsp::ConvIEEEtoC31(value)), hex(p.c31));
        EXPECT_EQ(hex(bitsOf(nkdsp::cC31ToIeee(p.c31))), hex(p.ieee));
        EXPECT_EQ(hex(bitsOf(nkdsp::ConvC31toIEEE(p.c31))), hex(p.ieee));
    }
}

TEST(C31, PowersOfTwo)
{
    for (int k = -126; k <= 127; ++k) {
        SCOPED_TRACE("2^" + std::to_string(k));
        const float power = std::ldexp(1.0f, k);
        const uint32_t positive = uint32_t(k & 0xFF) << 24;
        const uint32_t negative = uint32_t((k - 1) & 0xFF) << 24 | 0x00800000; // -2 * 2^(k-1)
        EXPECT_EQ(hex(nkdsp::cIeeeToC31(power)), hex(positive));
        EXPECT_EQ(hex(nkdsp::cIeeeToC31(-power)), hex(negative));
        EXPECT_EQ(nkdsp::cC31ToIeee(positive), power);
        EXPECT_EQ(nkdsp::cC31ToIeee(negative), -power);
    }
}

TEST(C31, ZeroInfinityAndNotANumberToC31)
{
    const Pair cases[] = {
        {0x80000000, 0x80000000}, // -0.0
        {0x7F800000, 0x7F7FFFFF}, // +inf: largest positive C31 value
        {0xFF800000, 0x7F800000}, // -inf: most negative C31 value, -2^128
        {0x7F800001, 0x80000000}, // NaN with a low fraction bit: zero
        {0x7F840000, 0x80000000}, // fraction bit 18 still counts
        {0x7FC00000, 0x7F7FFFFF}, // quiet NaN, bits only in 22..19: taken as +inf
        {0x7F880000, 0x7F7FFFFF}, // bit 19 alone
        {0xFFC00000, 0x7F800000}, // negative quiet NaN: taken as -inf
    };
    for (const Pair& p : cases) {
        SCOPED_TRACE("IEEE " + hex(p.ieee));
        EXPECT_EQ(hex(nkdsp::cIeeeToC31(fromBits(p.ieee))), hex(p.c31));
    }
}

TEST(C31, UnusualWordsToIeee)
{
    const Pair cases[] = {
        {0x00000000, 0x80123456}, // exponent -128 is zero whatever the rest holds
        {0x00000000, 0x80800000}, // ... the sign included: +0.0
        {0x00000000, 0x80FFFFFF},
        {0xFF800000, 0x7F800000}, // -2^128 becomes minus infinity
        {0x7F7FFFFF, 0x7F7FFFFF}, // back from +inf's word: the largest single
        {0xC0000000, 0x00800000}, // -2.0
        {0x00000000, 0x81000000}, // 2^-127 comes back as +0.0 (read as a subnormal)
        {0x00400000, 0x81400000}, // exponent -127: the fraction read as a subnormal
    };
    for (const Pair& p : cases) {
        SCOPED_TRACE("C31 " + hex(p.c31));
        EXPECT_EQ(hex(bitsOf(nkdsp::cC31ToIeee(p.c31))), hex(p.ieee));
    }
}

// The value of a C31 word computed from its definition, for exponents -126..127.
double c31Value(uint32_t word)
{
    const int e = static_cast<int8_t>(word >> 24);
    const double f = (word & 0x007FFFFF) / 8388608.0;
    return std::ldexp((word & 0x00800000) ? -2.0 + f : 1.0 + f, e);
}

TEST(C31, WordsMatchTheirDefinedValue)
{
    for (uint64_t w = 0; w <= 0xFFFFFFFFu; w += 65521) { // a prime stride: every field varies
        const auto word = static_cast<uint32_t>(w);
        const int e = static_cast<int8_t>(word >> 24);
        if (e < -126)
            continue;
        SCOPED_TRACE("C31 " + hex(word));
        ASSERT_EQ(double{nkdsp::cC31ToIeee(word)}, c31Value(word));
    }
}

TEST(C31, EveryFiniteSingleSurvivesTheRoundTrip)
{
    for (uint64_t b = 1; b <= 0xFFFFFFFFu; b += 65519) {
        const auto bits = static_cast<uint32_t>(b);
        if (((bits >> 23) & 0xFF) == 0xFF || (bits & 0x7FFFFFFF) == 0)
            continue;
        SCOPED_TRACE("IEEE " + hex(bits));
        ASSERT_EQ(hex(bitsOf(nkdsp::cC31ToIeee(nkdsp::cIeeeToC31(fromBits(bits))))), hex(bits));
    }
}

TEST(C31, PutAndGetUseBigEndianWords)
{
    uint8_t bytes[7] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    nkdsp::PutC31(-100.0f, bytes, 2);
    const uint8_t expected[7] = {0xEE, 0xEE, 0x06, 0xB8, 0x00, 0x00, 0xEE};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
    EXPECT_EQ(nkdsp::GetC31(bytes, 2), -100.0f);

    const uint8_t unitWord[4] = {0x01, 0xC0, 0x00, 0x00}; // -3.0 as the unit sends it
    EXPECT_EQ(nkdsp::GetC31(unitWord, 0), -3.0f);
}

} // namespace
