// Bit operations on 32-bit patterns held as signed integers.
#include "NKDsp1.h"

NKDSP1_API int32_t bAND32(int32_t a, int32_t b)
{
    return a & b;
}

NKDSP1_API int32_t bOR32(int32_t a, int32_t b)
{
    return a | b;
}

NKDSP1_API int32_t bXOR32(int32_t a, int32_t b)
{
    return a ^ b;
}

NKDSP1_API int32_t bNOT32(int32_t a)
{
    return ~a;
}

NKDSP1_API int32_t bSL32(int32_t a, int32_t n)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) << (n & 31));
}

NKDSP1_API int32_t bSR32(int32_t a, int32_t n)
{
    return a >> (n & 31); // arithmetic on signed values (C++20)
}
