// What the hot loops of the library share: builds for AVX-512 and AVX2 processors beside the
// plain one, chosen when the library loads, and eight-double vectors.
#ifndef NKDSP1_VECTOR_KERNELS_H
#define NKDSP1_VECTOR_KERNELS_H

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define NKDSP1_HOT __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define NKDSP1_HOT
#endif

namespace nkdsp1 {

// Eight doubles; Vec8Unaligned loads and stores them at any double-aligned address.
typedef double Vec8 __attribute__((vector_size(64)));
typedef double Vec8Unaligned __attribute__((vector_size(64), aligned(8), may_alias));
typedef int64_t Lanes8 __attribute__((vector_size(64)));

[[gnu::always_inline]] inline Vec8 load8(const double* at)
{
    return *reinterpret_cast<const Vec8Unaligned*>(at);
}

[[gnu::always_inline]] inline void store8(double* at, Vec8 v)
{
    *reinterpret_cast<Vec8Unaligned*>(at) = v;
}

// Lane l of the result is lane index[l] of the sixteen lanes of low and high (0..15).
[[gnu::always_inline]] inline Vec8 pick16(Vec8 low, Vec8 high, Lanes8 index)
{
#if defined(__clang__)
    Vec8 out;
    for (int l = 0; l < 8; ++l) out[l] = index[l] < 8 ? low[index[l]] : high[index[l] - 8];
    return out;
#else
    return __builtin_shuffle(low, high, index);
#endif
}

}  // namespace nkdsp1

#endif
