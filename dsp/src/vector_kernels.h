// What the hot loops of the library share: builds for AVX-512 and AVX2 processors beside the
// plain one, chosen when the library loads, and eight-double vectors.
#ifndef NKDSP1_VECTOR_KERNELS_H
#define NKDSP1_VECTOR_KERNELS_H

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define NKDSP1_HOT __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define NKDSP1_HOT
#endif

namespace nkdsp1 {

// Eight doubles; Vec8Unaligned loads and stores them at any double-aligned address.
typedef double Vec8 __attribute__((vector_size(64)));
typedef double Vec8Unaligned __attribute__((vector_size(64), aligned(8), may_alias));

// Always inlined, so no vector crosses a call (-Wpsabi warns of the plain build's calling convention).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
[[gnu::always_inline]] inline Vec8 load8(const double* at)
{
    return *reinterpret_cast<const Vec8Unaligned*>(at);
}

[[gnu::always_inline]] inline void store8(double* at, Vec8 v)
{
    *reinterpret_cast<Vec8Unaligned*>(at) = v;
}
#pragma GCC diagnostic pop

}  // namespace nkdsp1

#endif
