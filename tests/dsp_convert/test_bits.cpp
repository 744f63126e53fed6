// Bit operations on 32-bit patterns, through the library bound by name.
#include "nkdsp_convert.h"

#include <gtest/gtest.h>

namespace {

// The expected values are written as unsigned hex. This casts them to the int32_t the routines
// use, so 0xF0F0F0F0 keeps its bits and becomes negative.
int32_t i32(uint32_t bits) { return static_cast<int32_t>(bits); }

TEST(BitOperations, LogicOnFullPatterns)
{
    const int32_t a = i32(0xF0F0F0F0), b = i32(0x0FF00FF0);
    EXPECT_EQ(nkdsp::bAND32(a, b), i32(0x00F000F0));
    EXPECT_EQ(nkdsp::bOR32(a, b), i32(0xFFF0FFF0));
    EXPECT_EQ(nkdsp::bXOR32(a, b), i32(0xFF00FF00));
    // -1 has every bit set, so the AND returns the other operand.
    EXPECT_EQ(nkdsp::bAND32(-1, INT32_MIN), INT32_MIN);
    EXPECT_EQ(nkdsp::bNOT32(0), -1);
    // NOT of 0x7FFFFFFF is 0x80000000.
    EXPECT_EQ(nkdsp::bNOT32(INT32_MAX), INT32_MIN);
    EXPECT_EQ(nkdsp::bNOT32(a), i32(0x0F0F0F0F));
}

TEST(BitOperations, ShiftsTakeTheCountMod32)
{
    struct Case {
        uint32_t a;
        int32_t n;
        uint32_t left, right;
    };
    // The right shift is arithmetic, so 0x80000000 shifted right by 4 fills with ones and gives
    // 0xF8000000. The count is taken mod 32, so 64 acts as 0 and leaves 0xFFFFFFFF unchanged.
    const Case cases[] = {
        {0x80000000, 4, 0x00000000, 0xF8000000},  // sign copied in on the right
        {0x40000000, 4, 0x00000000, 0x04000000},
        {0x00000001, 33, 0x00000002, 0x00000000}, // 33 counts as 1
        {0x00000001, 31, 0x80000000, 0x00000000},
        {0x80000000, 31, 0x00000000, 0xFFFFFFFF},
        {0x12345678, 0, 0x12345678, 0x12345678},
        {0x92345678, 32, 0x92345678, 0x92345678}, // 32 counts as 0
        {0x80000001, 1, 0x00000002, 0xC0000000},
        {0xFFFFFFFF, 64, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        // The trace shows the pattern in hex and the count in decimal.
        SCOPED_TRACE(::testing::Message() << std::hex << c.a << " by " << std::dec << c.n);
        EXPECT_EQ(nkdsp::bSL32(i32(c.a), c.n), i32(c.left));
        EXPECT_EQ(nkdsp::bSR32(i32(c.a), c.n), i32(c.right));
    }
}

} // namespace
