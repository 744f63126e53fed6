// Hexadecimal text to bytes and back, and the escaping of control characters in text.
#include "NKDsp1.h"

namespace {

// "0"-"9" and upper-case "A"-"F"; anything else counts as 0.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

uint8_t digitPair(char high, char low)
{
    return static_cast<uint8_t>(digitValue(high) << 4 | digitValue(low));
}

} // namespace

NKDSP1_API uint8_t cHexByte(const char* text, int32_t pos)
{
    // pos indexes the low digit and the high digit sits before it; for example "3F" with pos 1
    // gives 0x3F.
    return digitPair(text[pos - 1], text[pos]);
}

NKDSP1_API void cStringByte(const char* text, uint8_t* bytes, int32_t start, int32_t count)
{
    // Digit pairs start at text[1], so text[0] is never read; byte k comes from text[1 + 2k] and
    // text[2 + 2k].
    for (int32_t k = 0; k < count; ++k)
        bytes[start + k] = digitPair(text[1 + 2 * k], text[2 + 2 * k]);
}

NKDSP1_API void cByteString(const uint8_t* bytes, int32_t count, char* text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Writes two upper-case digits per byte from text[0] onwards and adds no terminator, so text
    // needs 2 x count chars.
    for (int32_t k = 0; k < count; ++k) {
        text[2 * k] = kDigits[bytes[k] >> 4];
        text[2 * k + 1] = kDigits[bytes[k] & 0x0F];
    }
}

NKDSP1_API void cStringXform(char* text, int32_t length)
{
    // Codes 28 to 31 that are already in the text are left alone here, but cStringReform turns
    // them into these characters.
    for (int32_t i = 0; i < length; ++i) {
        switch (text[i]) {
        case '\t': text[i] = 30; break;
        case '\n': text[i] = 29; break;
        case '\r': text[i] = 28; break;
        case '"': text[i] = 31; break;
        default: break;
        }
    }
}

NKDSP1_API void cStringReform(char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        switch (text[i]) {
        case 28: text[i] = '\r'; break;
        case 29: text[i] = '\n'; break;
        case 30: text[i] = '\t'; break;
        case 31: text[i] = '"'; break;
        default: break;
        }
    }
}
