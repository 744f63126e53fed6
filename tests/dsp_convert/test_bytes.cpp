// Values into and out of byte arrays, through the library bound by name.
#include "nkdsp_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>

namespace {

using Bytes = std::array<uint8_t, 8>;
// Each byte the call under test does not write keeps this value, which shows exactly which bytes
// were written.
constexpr uint8_t kUntouched = 0xEE;

Bytes filled()
{
    Bytes bytes;
    bytes.fill(kUntouched);
    return bytes;
}

TEST(ByteArrays, PutWritesMostSignificantByteFirstAtPos)
{
    Bytes bytes = filled();
    nkdsp::PutLong(0x12345678, bytes.data(), 3);
    // The four bytes of 0x12345678 go to positions 3 to 6, highest byte first, and the bytes
    // around them stay untouched.
    EXPECT_EQ(bytes, (Bytes{0xEE, 0xEE, 0xEE, 0x12, 0x34, 0x56, 0x78, 0xEE}));

    bytes = filled();
    // -2 as a 32-bit two's-complement pattern is 0xFFFFFFFE.
    nkdsp::PutLong(-2, bytes.data(), 0);
    EXPECT_EQ(bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0xEE, 0xEE, 0xEE, 0xEE}));

    bytes = filled();
    // PutShort writes just two bytes, here positions 5 and 6.
    nkdsp::PutShort(-2, bytes.data(), 5);
    EXPECT_EQ(bytes, (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xFF, 0xFE, 0xEE}));

    bytes = filled();
    nkdsp::PutShort(0x1234, bytes.data(), 1);
    EXPECT_EQ(bytes, (Bytes{0xEE, 0x12, 0x34, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));

    bytes = filled();
    nkdsp::PutFloat(-2.5f, bytes.data(), 4); // pattern 0xC0200000
    EXPECT_EQ(bytes, (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xC0, 0x20, 0x00, 0x00}));
}

TEST(ByteArrays, GetReadsMostSignificantByteFirstAndCByteWordTheOtherWay)
{
    const Bytes bytes{0x00, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xFE, 0x80};
    // The same four bytes 12 34 56 78 at position 1 give 0x12345678 read highest byte first, and
    // 0x78563412 from cByteWord, which reads lowest byte first.
    EXPECT_EQ(nkdsp::GetLong(bytes.data(), 1), 0x12345678);
    EXPECT_EQ(nkdsp::cByteWord(bytes.data(), 1), 0x78563412);
    // Bytes 78 FF FE 80 give a pattern above INT32_MAX, so the expected value is cast.
    EXPECT_EQ(nkdsp::GetLong(bytes.data(), 4), static_cast<int32_t>(0x78FFFE80));
    EXPECT_EQ(nkdsp::cByteWord(bytes.data(), 4), static_cast<int32_t>(0x80FEFF78));
    // Bytes FF FE read as a signed 16-bit value give -2, not 65534.
    EXPECT_EQ(nkdsp::GetShort(bytes.data(), 5), -2);          // signed
    EXPECT_EQ(nkdsp::GetShort(bytes.data(), 6), -384);        // 0xFE80
    EXPECT_EQ(nkdsp::GetShort(bytes.data(), 2), 0x3456);

    const uint8_t pattern[4] = {0xC0, 0x20, 0x00, 0x00};
    EXPECT_EQ(nkdsp::GetFloat(pattern, 0), -2.5f);
}

TEST(ByteArrays, PutThenGetGivesTheValueBack)
{
    Bytes bytes = filled();
    // The value sits at positions 2 to 5, inside the 8 bytes, and is read back from the same
    // place.
    for (int32_t value : {0, 1, -1, INT32_MIN, INT32_MAX, 0x00FF00FF}) {
        nkdsp::PutLong(value, bytes.data(), 2);
        EXPECT_EQ(nkdsp::GetLong(bytes.data(), 2), value);
    }
    for (int16_t value : {int16_t{0}, int16_t{-1}, int16_t{INT16_MIN}, int16_t{INT16_MAX}}) {
        nkdsp::PutShort(value, bytes.data(), 3);
        EXPECT_EQ(nkdsp::GetShort(bytes.data(), 3), value);
    }
    // The float's bit pattern travels unchanged, a not-a-number included.
    for (uint32_t bits : {0x00000001u, 0x80000000u, 0x7FC00001u, 0xFF800000u}) {
        nkdsp::PutFloat(std::bit_cast<float>(bits), bytes.data(), 1);
        EXPECT_EQ(std::bit_cast<uint32_t>(nkdsp::GetFloat(bytes.data(), 1)), bits);
    }
}

TEST(CopyData, MovesBytesBetweenArraysAndVariables)
{
    const uint8_t little[4] = {0x78, 0x56, 0x34, 0x12};
    int32_t word = 0;
    // CopyData copies raw bytes, so the word equals this machine's reading of 78 56 34 12, not a
    // highest-byte-first read.
    nkdsp::CopyData(little, &word, 4);
    EXPECT_EQ(word, std::bit_cast<int32_t>(std::array<uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));

    float value = -2.5f;
    Bytes bytes = filled();
    nkdsp::CopyData(&value, bytes.data() + 2, 4);
    const auto valueBytes = std::bit_cast<std::array<uint8_t, 4>>(value);
    EXPECT_TRUE(std::equal(valueBytes.begin(), valueBytes.end(), bytes.begin() + 2));
    // Only positions 2 to 5 were written. The neighbours on both sides keep the marker.
    EXPECT_EQ(bytes[1], kUntouched);
    EXPECT_EQ(bytes[6], kUntouched);

    bytes = filled();
    // A count of 0 writes nothing.
    nkdsp::CopyData(little, bytes.data(), 0);
    EXPECT_EQ(bytes, filled());
}

TEST(CopyData, CopiesOneByteAtATimeFromTheFirstForward)
{
    // Overlapping, destination one byte ahead: each copied byte is read again.
    Bytes bytes{1, 2, 3, 4, 5, 6, 7, 8};
    // Each byte is read after the one before it was written. So byte 1 gets 1, then byte 2 reads
    // that 1, and so on up to byte 5, while bytes 6 and 7 are outside the count.
    nkdsp::CopyData(bytes.data(), bytes.data() + 1, 5);
    EXPECT_EQ(bytes, (Bytes{1, 1, 1, 1, 1, 1, 7, 8}));
}

} // namespace
