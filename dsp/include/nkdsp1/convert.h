/* Data conversions: C31 words, byte arrays, hexadecimal text, 32-bit bit operations.
 *
 * C31 word: the TMS320C3x single-precision format. Bits 31..24 exponent e (two's
 * complement), bit 23 sign s, bits 22..0 fraction f. Value (1 + f/2^23) * 2^e for s = 0,
 * (-2 + f/2^23) * 2^e for s = 1, zero for e = -128 (written as 0x80000000).
 *
 * "bytes" is the address of a byte array, "pos" a 0-based byte offset into it. No routine
 * checks its arguments: lengths, offsets and counts are the caller's responsibility.
 * Multi-byte values are big-endian (most significant byte first), except cByteWord.
 * Hexadecimal digits read are "0"-"9" and upper-case "A"-"F"; any other character
 * (lower case included) counts as the digit 0. No routine keeps state. */
#ifndef NKDSP1_CONVERT_H
#define NKDSP1_CONVERT_H

#include "nkdsp1_api.h"

/* IEEE single <-> C31 word. Never rounds: +-0 -> 0x80000000, +inf -> 0x7F7FFFFF,
 * -inf -> 0x7F800000; a not-a-number with any of fraction bits 18..0 set -> 0x80000000,
 * otherwise it is taken as the infinity of its sign. */
NKDSP1_API int32_t cIeeeToC31(float value);
NKDSP1_API int32_t ConvIEEEtoC31(float value); /* same as cIeeeToC31 */
/* Any word with exponent byte 0x80 -> +0.0; 0x7F800000 (-2^128) -> minus infinity;
 * exponent -127 gives an IEEE subnormal pattern (round trip of cIeeeToC31 is exact). */
NKDSP1_API float cC31ToIeee(int32_t word);
NKDSP1_API float ConvC31toIEEE(int32_t word); /* same as cC31ToIeee */

/* Values into byte arrays, most significant byte first. */
NKDSP1_API void PutLong(int32_t value, uint8_t* bytes, int32_t pos);
NKDSP1_API void PutFloat(float value, uint8_t* bytes, int32_t pos);
NKDSP1_API void PutShort(int16_t value, uint8_t* bytes, int32_t pos);
NKDSP1_API void PutC31(float value, uint8_t* bytes, int32_t pos);

/* Values out of byte arrays, most significant byte first. */
NKDSP1_API int32_t GetLong(const uint8_t* bytes, int32_t pos);
NKDSP1_API float GetFloat(const uint8_t* bytes, int32_t pos);
NKDSP1_API int16_t GetShort(const uint8_t* bytes, int32_t pos);
NKDSP1_API float GetC31(const uint8_t* bytes, int32_t pos);
/* bytes[pos..pos+3] read least significant byte first. */
NKDSP1_API int32_t cByteWord(const uint8_t* bytes, int32_t pos);
/* Copies count bytes one at a time from the first forward; either side may be any
 * variable's storage. */
NKDSP1_API void CopyData(const void* source, void* destination, int32_t count);

/* The byte of the digit pair at characters pos-1 (high) and pos (low), 0-based. */
NKDSP1_API uint8_t cHexByte(const char* text, int32_t pos);
/* bytes[start+k] = digit pair at characters 1+2k and 2+2k, k = 0..count-1
 * (character 0 is skipped). */
NKDSP1_API void cStringByte(const char* text, uint8_t* bytes, int32_t start, int32_t count);
/* Writes 2*count upper-case hexadecimal digits from text[0], no terminator. */
NKDSP1_API void cByteString(const uint8_t* bytes, int32_t count, char* text);
/* In place over the first length characters: tab -> 30, line feed -> 29,
 * carriage return -> 28, double quote -> 31. */
NKDSP1_API void cStringXform(char* text, int32_t length);
/* The inverse of cStringXform: 28 -> 13, 29 -> 10, 30 -> 9, 31 -> 34. */
NKDSP1_API void cStringReform(char* text, int32_t length);

/* Bit operations on 32-bit patterns; shift counts are taken mod 32. */
NKDSP1_API int32_t bAND32(int32_t a, int32_t b);
NKDSP1_API int32_t bOR32(int32_t a, int32_t b);
NKDSP1_API int32_t bXOR32(int32_t a, int32_t b);
NKDSP1_API int32_t bNOT32(int32_t a);
NKDSP1_API int32_t bSL32(int32_t a, int32_t n); /* zeros shifted in */
NKDSP1_API int32_t bSR32(int32_t a, int32_t n); /* arithmetic: the sign bit is copied in */

/* Library entry point: reports success for every notification, does nothing else. */
NKDSP1_API int32_t DllMain(void* module, uint32_t reason, void* reserved);

#endif
