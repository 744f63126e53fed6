// Hexadecimal text and text escaping, through the library bound by name.
#include "nkdsp_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Passing position 1 makes the pair's first character the high digit and its second the low digit.
// Any character outside 0-9 and A-F reads as 0, so "3f" gives 0x30 and "G1" gives 0x01.
uint8_t hexByte(const std::string& pair)
{
    return nkdsp::cHexByte(pair.c_str(), 1);
}

TEST(HexText, DigitPairs)
{
    struct Case {
        const char* pair;
        uint8_t byte;
    };
    const Case cases[] = {
        {"00", 0x00}, {"3F", 0x3F}, {"A0", 0xA0}, {"FF", 0xFF}, {"9A", 0x9A},
        {"3f", 0x30}, // lower case is not a digit: counts as 0
        {"f3", 0x03}, {"ff", 0x00},
        {"G1", 0x01}, {"/1", 0x01}, {":1", 0x01}, {"@1", 0x01}, // just outside 0-9 and A-F
        {" 1", 0x01}, {"\xB1\x31", 0x01},                        // space, 8-bit character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("pair '") + c.pair + "'");
        EXPECT_EQ(int{hexByte(c.pair)}, int{c.byte});
    }
}

// cHexByte takes its high digit from text[pos - 1] and its low digit from text[pos]. Position 2 on
// "12AB" reads '2' and 'A', giving 0x2A.
TEST(HexText, CHexBytePosNamesTheLowDigit)
{
    const char text[] = "12AB";
    EXPECT_EQ(nkdsp::cHexByte(text, 1), 0x12);
    EXPECT_EQ(nkdsp::cHexByte(text, 2), 0x2A);
    EXPECT_EQ(nkdsp::cHexByte(text, 3), 0xAB);
}

// The digit pairs start at text index 1, and the third argument is the first output index. With
// start 1, "#FFe0" writes 0xFF to bytes[1], then 0x00 to bytes[2], because 'e' is not a digit.
TEST(HexText, CStringByteSkipsTheFirstCharacterAndWritesAtStart)
{
    std::vector<uint8_t> bytes(4, 0xEE);
    nkdsp::cStringByte("x0A1B", bytes.data(), 0, 2);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x0A, 0x1B, 0xEE, 0xEE}));

    bytes.assign(4, 0xEE);
    nkdsp::cStringByte("#FFe0", bytes.data(), 1, 2);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xEE, 0xFF, 0x00, 0xEE}));
}

// Each byte becomes two upper-case characters. The '*' left after the digits shows that no
// terminator is written.
TEST(HexText, CByteStringWritesUpperCaseDigitsAndNoTerminator)
{
    const uint8_t bytes[] = {0x0A, 0xF3, 0x00, 0xFF};
    std::string text(10, '*');
    nkdsp::cByteString(bytes, 2, text.data());
    EXPECT_EQ(text, "0AF3******");
    nkdsp::cByteString(bytes, 4, text.data());
    EXPECT_EQ(text, "0AF300FF**");
}

TEST(HexText, BytesToTextAndBack)
{
    std::vector<uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // One extra leading character is reserved because cStringByte skips the first character. The
    // apostrophe fills that slot, and the 256 bytes take 512 digits after it.
    std::string text(1 + 2 * bytes.size(), '\0');
    text[0] = '\'';
    nkdsp::cByteString(bytes.data(), 256, text.data() + 1);
    std::vector<uint8_t> back(256);
    nkdsp::cStringByte(text.c_str(), back.data(), 0, 256);
    EXPECT_EQ(back, bytes);
}

// Tab becomes 0x1E, newline 0x1D, carriage return 0x1C and the double quote 0x1F. Length 9 stops
// before index 9, so the final tab stays.
TEST(TextEscaping, XformReplacesTheControlCharactersOnlyWithinLength)
{
    std::string text = "a\tb\nc\rd\"e\t";
    nkdsp::cStringXform(text.data(), 9);
    EXPECT_EQ(text, std::string("a\x1E" "b\x1D" "c\x1C" "d\x1F" "e\t"));
}

TEST(TextEscaping, ReformUndoesXform)
{
    std::string all;
    // Codes 28 to 31 are left out because Xform uses them as its replacements. A literal one would
    // come back from Reform as tab, newline, carriage return or quote.
    for (int c = 1; c < 256; ++c)
        if (c < 28 || c > 31)
            all += static_cast<char>(c);
    std::string text = all;
    nkdsp::cStringXform(text.data(), static_cast<int32_t>(text.size()));
    for (char forbidden : {'\t', '\n', '\r', '"'})
        EXPECT_EQ(text.find(forbidden), std::string::npos);
    nkdsp::cStringReform(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(text, all);

    // With length 3, only the first three codes are turned back. The 0x1F at index 3 stays as it
    // is.
    std::string escaped = "\x1C\x1D\x1E\x1F";
    nkdsp::cStringReform(escaped.data(), 3);
    EXPECT_EQ(escaped, "\r\n\t\x1F");
}

} // namespace
