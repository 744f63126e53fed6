// The program's calls into NKDsp1's number formats, byte arrays, hexadecimal text and
// bit operations. Each wrapper has the library routine's name and argument list and binds
// it on its first call; a missing library or routine throws nkdsp::BindError
// (nkdsp_bind.h). See nkdsp1/convert.h for what each routine does.
#ifndef NKDSP_CONVERT_H
#define NKDSP_CONVERT_H

#include "nkdsp_bind.h"

namespace nkdsp {

// Never rounds, and both signed zeros map to 0x80000000. ConvIEEEtoC31 on the next line behaves
// the same.
inline int32_t cIeeeToC31(float value) { return NKDSP_ROUTINE(cIeeeToC31)(value); }
inline int32_t ConvIEEEtoC31(float value) { return NKDSP_ROUTINE(ConvIEEEtoC31)(value); }
// Any word with exponent byte 0x80 gives +0.0, so a round trip of -0.0 comes back as +0.0.
inline float cC31ToIeee(int32_t word) { return NKDSP_ROUTINE(cC31ToIeee)(word); }
inline float ConvC31toIEEE(int32_t word) { return NKDSP_ROUTINE(ConvC31toIEEE)(word); }

// The Put and Get routines are big-endian and check no offsets. Bytes 12 34 56 78 read back
// through GetLong as 0x12345678.
inline void PutLong(int32_t value, uint8_t* bytes, int32_t pos) { NKDSP_ROUTINE(PutLong)(value, bytes, pos); }
inline void PutFloat(float value, uint8_t* bytes, int32_t pos) { NKDSP_ROUTINE(PutFloat)(value, bytes, pos); }
inline void PutShort(int16_t value, uint8_t* bytes, int32_t pos) { NKDSP_ROUTINE(PutShort)(value, bytes, pos); }
inline void PutC31(float value, uint8_t* bytes, int32_t pos) { NKDSP_ROUTINE(PutC31)(value, bytes, pos); }

inline int32_t GetLong(const uint8_t* bytes, int32_t pos) { return NKDSP_ROUTINE(GetLong)(bytes, pos); }
inline float GetFloat(const uint8_t* bytes, int32_t pos) { return NKDSP_ROUTINE(GetFloat)(bytes, pos); }
inline int16_t GetShort(const uint8_t* bytes, int32_t pos) { return NKDSP_ROUTINE(GetShort)(bytes, pos); }
inline float GetC31(const uint8_t* bytes, int32_t pos) { return NKDSP_ROUTINE(GetC31)(bytes, pos); }
// This is the only little-endian reader: the same four bytes give 0x78563412.
inline int32_t cByteWord(const uint8_t* bytes, int32_t pos) { return NKDSP_ROUTINE(cByteWord)(bytes, pos); }
inline void CopyData(const void* source, void* destination, int32_t count)
{
    NKDSP_ROUTINE(CopyData)(source, destination, count);
}

// Reads characters pos-1 and pos, so pos must be at least 1. Lower-case digits count as 0, so "1a"
// gives 0x10.
inline uint8_t cHexByte(const char* text, int32_t pos) { return NKDSP_ROUTINE(cHexByte)(text, pos); }
// Skips character 0. Text "#0AFF" with count 2 stores 0x0A at bytes[start] and 0xFF at
// bytes[start+1].
inline void cStringByte(const char* text, uint8_t* bytes, int32_t start, int32_t count)
{
    NKDSP_ROUTINE(cStringByte)(text, bytes, start, count);
}
// Writes no terminator, so text needs room for 2*count characters plus any terminator the caller
// adds.
inline void cByteString(const uint8_t* bytes, int32_t count, char* text)
{
    NKDSP_ROUTINE(cByteString)(bytes, count, text);
}
inline void cStringXform(char* text, int32_t length) { NKDSP_ROUTINE(cStringXform)(text, length); }
inline void cStringReform(char* text, int32_t length) { NKDSP_ROUTINE(cStringReform)(text, length); }

inline int32_t bAND32(int32_t a, int32_t b) { return NKDSP_ROUTINE(bAND32)(a, b); }
inline int32_t bOR32(int32_t a, int32_t b) { return NKDSP_ROUTINE(bOR32)(a, b); }
inline int32_t bXOR32(int32_t a, int32_t b) { return NKDSP_ROUTINE(bXOR32)(a, b); }
inline int32_t bNOT32(int32_t a) { return NKDSP_ROUTINE(bNOT32)(a); }
// Shift counts are taken mod 32, so bSL32(1, 33) is 2. bSR32 copies the sign bit in, so 0x80000000
// shifted right by 4 gives 0xF8000000.
inline int32_t bSL32(int32_t a, int32_t n) { return NKDSP_ROUTINE(bSL32)(a, n); }
inline int32_t bSR32(int32_t a, int32_t n) { return NKDSP_ROUTINE(bSR32)(a, n); }

} // namespace nkdsp

#endif
