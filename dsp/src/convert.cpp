// Number formats of the unit: C31 floating-point words and big-endian byte arrays.
#include "NKDsp1.h"

#include <bit>

namespace {

// The top byte 0x80 is exponent -128, which cC31ToIeee reads as zero whatever the low 24 bits
// hold.
constexpr uint32_t kC31Zero = 0x80000000u;
constexpr uint32_t kC31Largest = 0x7F7FFFFFu;     // largest positive C31 value
constexpr uint32_t kC31MostNegative = 0x7F800000u; // -2^128
constexpr uint32_t kC31Sign = 0x00800000u;

// Each byte is shifted in from the low end, so bytes[0] ends most significant; for example {0x12,
// 0x34} with count 2 gives 0x1234.
uint32_t readBigEndian(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Fills from the last byte backwards with the low byte of value, so bits above count x 8 are
// dropped; for example 0x1234 with count 2 gives {0x12, 0x34}.
void writeBigEndian(uint32_t value, uint8_t* bytes, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        bytes[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

} // namespace

NKDSP1_API int32_t cIeeeToC31(float value)
{
    const uint32_t x = std::bit_cast<uint32_t>(value);
    const bool negative = (x >> 31) != 0;
    const uint32_t exponent = (x >> 23) & 0xFFu;
    const uint32_t fraction = x & 0x007FFFFFu;

    // Both +0 and -0 give the C31 zero word.
    if ((x & 0x7FFFFFFFu) == 0)
        return static_cast<int32_t>(kC31Zero);
    if (exponent == 255) {
        // Only the low 19 fraction bits make a not-a-number here; a quiet NaN such as
        // 0x7FC00000 is taken as the infinity of its sign.
        if (x & 0x0007FFFFu)
            return static_cast<int32_t>(kC31Zero);
        return static_cast<int32_t>(negative ? kC31MostNegative : kC31Largest);
    }
    uint32_t word;
    // The C31 word holds the unbiased exponent as a signed top byte and the IEEE fraction below
    // it; for example 1.0f (exponent 127, fraction 0) gives 0x00000000.
    if (!negative)
        word = ((exponent - 127) & 0xFFu) << 24 | fraction;
    else if (fraction == 0)
        word = ((exponent - 128) & 0xFFu) << 24 | kC31Sign; // -2^(E-127) = -2 * 2^(E-128)
    else
        word = ((exponent - 127) & 0xFFu) << 24 | kC31Sign | (0x00800000u - fraction);
    return static_cast<int32_t>(word);
}

NKDSP1_API int32_t ConvIEEEtoC31(float value)
{
    return cIeeeToC31(value);
}

NKDSP1_API float cC31ToIeee(int32_t word)
{
    const uint32_t a = static_cast<uint32_t>(word);
    // The signed top byte is the exponent, so 0xFF means -1.
    const int exponent = static_cast<int8_t>(a >> 24);
    if (exponent == -128)
        return 0.0f;
    // Rebiases to the IEEE exponent field; for example 0xFF800000 gives field 126 << 23, and the
    // carry from adding 0x800000 yields 0xBF800000, which is -1.0f.
    const uint32_t field = static_cast<uint32_t>(exponent + 127) << 23;
    const uint32_t fraction = a & 0x007FFFFFu;
    uint32_t pattern;
    if (!(a & kC31Sign))
        pattern = field + fraction;
    else // magnitude (2 - f/2^23) * 2^e; for f = 0 the carry raises the exponent field
        pattern = 0x80000000u | (field + (0x00800000u - fraction));
    return std::bit_cast<float>(pattern);
}

NKDSP1_API float ConvC31toIEEE(int32_t word)
{
    return cC31ToIeee(word);
}

NKDSP1_API void PutLong(int32_t value, uint8_t* bytes, int32_t pos)
{
    writeBigEndian(static_cast<uint32_t>(value), bytes + pos, 4);
}

NKDSP1_API void PutFloat(float value, uint8_t* bytes, int32_t pos)
{
    writeBigEndian(std::bit_cast<uint32_t>(value), bytes + pos, 4);
}

NKDSP1_API void PutShort(int16_t value, uint8_t* bytes, int32_t pos)
{
    // The uint16_t cast keeps the 16 bits, and only these two bytes are written.
    writeBigEndian(static_cast<uint16_t>(value), bytes + pos, 2);
}

NKDSP1_API void PutC31(float value, uint8_t* bytes, int32_t pos)
{
    writeBigEndian(static_cast<uint32_t>(cIeeeToC31(value)), bytes + pos, 4);
}

NKDSP1_API int32_t GetLong(const uint8_t* bytes, int32_t pos)
{
    return static_cast<int32_t>(readBigEndian(bytes + pos, 4));
}

NKDSP1_API float GetFloat(const uint8_t* bytes, int32_t pos)
{
    return std::bit_cast<float>(readBigEndian(bytes + pos, 4));
}

NKDSP1_API int16_t GetShort(const uint8_t* bytes, int32_t pos)
{
    // The two bytes land in the low 16 bits, and the int16_t cast restores the sign; for example
    // {0xFF, 0xFE} gives -2.
    return static_cast<int16_t>(readBigEndian(bytes + pos, 2));
}

NKDSP1_API float GetC31(const uint8_t* bytes, int32_t pos)
{
    return cC31ToIeee(static_cast<int32_t>(readBigEndian(bytes + pos, 4)));
}

NKDSP1_API int32_t cByteWord(const uint8_t* bytes, int32_t pos)
{
    const uint8_t* b = bytes + pos;
    // Unlike GetLong, b[0] is least significant here; for example {0x01, 0x02, 0x03, 0x04} gives
    // 0x04030201.
    return static_cast<int32_t>(uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]);
}

NKDSP1_API void CopyData(const void* source, void* destination, int32_t count)
{
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    // Copies forward one byte at a time, so a count of zero or less copies nothing.
    for (int32_t i = 0; i < count; ++i)
        to[i] = from[i];
}
