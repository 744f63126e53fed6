// FFT_Real and FFT_Mag pinned bit for bit: the outputs of every size, for pairs, single blocks,
// blocks reaching past either end of the input, every window, magnitude and complex output,
// as digests. The transform's products and sums are fused into multiply-adds where the
// processor has them (the AVX2 and AVX-512 builds), so each size has one digest for
// processors with fused multiply-add and one for those without. A sanitizer build keeps them
// apart on every processor, so it gives the digests of processors without.
#include "NKDsp1.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

struct Digest {
    std::uint64_t value = 14695981039346656037ull;
    void add(const std::vector<double>& v)
    {
        for (double x : v) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &x, sizeof bits);
            for (int b = 0; b < 8; ++b) {
                value ^= (bits >> (8 * b)) & 0xFF;
                value *= 1099511628211ull;
            }
        }
    }
};

// Every way of calling the transforms of one order, digested.
std::uint64_t digestOfOrder(int order)
{
    const int n = 1 << order;
    Digest d;
    const auto input = ref::randomSignal(3 * n + 17, 1000u + unsigned(order));
    const int length = int(input.size());
    for (int kind : {NKDSP1_FFT_MAGNITUDE, NKDSP1_FFT_COMPLEX}) {
        struct Call {
            int blocks, start, hop, type, windowLength;
        };
        // Pairs inside the input, an odd block count, blocks before the start and past the end.
        for (const Call c : {Call{2, 0, n, 2, n}, Call{3, 5, n / 2 + 3, 4, n - 3}, Call{1, 7, n, 1, n},
                             Call{2, -n / 3, n, 6, n}, Call{2, length - n - n / 4, n / 2, 3, n / 2 + 1},
                             Call{1, length - n / 2, n, 5, n}}) {
            std::vector<double> out(size_t(c.blocks) * size_t(n), 0.0);
            if (order >= 4)
                FFT_Real(order, c.blocks, input.data(), length, c.start, c.hop, c.type, c.windowLength, out.data(),
                         0, n, kind);
            d.add(out);
        }
    }
    auto data = std::vector<double>(input.begin(), input.begin() + n);
    FFT_Mag(order, data.data());
    d.add(data);
    return d.value;
}

bool fusedMultiplyAdd()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

TEST(ExactFft, EverySizeEqualsItsPinnedDigest)
{
    struct Pinned {
        int order;
        std::uint64_t fused, plain;
    };
    const Pinned pinned[] = {
        {2, 0x98a89d68192a8069, 0x98a89d68192a8069},
        {3, 0x80fea527943f1613, 0x80fea527943f1613},
        {4, 0x95cba8c194cd67c4, 0xb1055457a6ff979b},
        {5, 0xfb78d001f6d3ab57, 0x7e6d045c3faa47be},
        {6, 0x178118854f5bcc1e, 0xedf473b5bf604db2},
        {7, 0x42a1858dfd20bfb8, 0x4c79227ead50cbd4},
        {8, 0x9872027d7a982823, 0xadb033c54803c388},
        {9, 0xd244010310940a80, 0x51ae73210f9c2063},
        {10, 0x6e7309682e99e145, 0xc14f41b47d56ff8b},
        {11, 0xe001a1be4fb6c7f6, 0x7b1aec2c1e42b973},
        {12, 0x9ccd64312cf72878, 0x0fb1e44e91412d66},
        {13, 0xceb86228e5ba38c3, 0x19735d9b9c94d1b5},
        {14, 0x06b5f66e34f190b7, 0xbc9ffc4e69180826},
        {15, 0x71831a63faf995fa, 0xf9e5399f8a5cc020},
        {16, 0xca327058a154fd4f, 0x1140c7ffbe4a8372},
    };
    const bool fused = fusedMultiplyAdd();
    for (const Pinned& p : pinned) {
        const std::uint64_t got = digestOfOrder(p.order);
        EXPECT_EQ(fused ? p.fused : p.plain, got)
            << "order " << p.order << (fused ? " (fused)" : " (plain)") << ": 0x" << std::hex << got;
    }
}

}  // namespace
