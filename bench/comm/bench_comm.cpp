// The packet scanner against memcpy of the same bytes, side by side, both fed in the link's
// 4096-byte reads: long-block traffic (scope and spectrum records) and text traffic
// (response lines). The ratio is memcpy's time / the scanner's time.

#include "BenchPairs.h"
#include "HwcChannel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kStreamBytes = 4 << 20;

// ESC-framed long binary blocks of 8192 data bytes, back to back.
const std::vector<std::uint8_t>& longBlockStream()
{
    static const std::vector<std::uint8_t> stream = [] {
        std::vector<std::uint8_t> s;
        std::uint32_t seed = 1;
        while (s.size() < kStreamBytes) {
            s.insert(s.end(), {27, 255, 0x00, 0x20});
            for (int i = 0; i < 8192; ++i) {
                seed = seed * 1664525u + 1013904223u;
                s.push_back(static_cast<std::uint8_t>(seed >> 24));
            }
        }
        return s;
    }();
    return stream;
}

// Response lines as HOP groups are answered.
const std::vector<std::uint8_t>& textStream()
{
    static const std::vector<std::uint8_t> stream = [] {
        const std::string line = "1.25:-0.0625:\"NK-4630 [1.02] (2)\":OK:OK:3\r";
        std::vector<std::uint8_t> s;
        while (s.size() < kStreamBytes)
            s.insert(s.end(), line.begin(), line.end());
        return s;
    }();
    return stream;
}

// The same bytes copied read by read into a buffer of the receive ring's size, which stays in
// the cache as the scanner's ring and packet data do.
void copyStream(const std::vector<std::uint8_t>& stream)
{
    static std::vector<std::uint8_t> target(HWC_RING_SIZE + HWC_READ_SIZE);
    for (std::size_t at = 0; at < stream.size(); at += HWC_READ_SIZE) {
        const std::size_t n = std::min<std::size_t>(HWC_READ_SIZE, stream.size() - at);
        std::memcpy(target.data() + at % HWC_RING_SIZE, stream.data() + at, n);
        benchmark::ClobberMemory();
    }
}

// The stream fed to the scanner read by read; the reader takes what arrived (packets and
// response text) after each read.
void scanStream(HwcChannel& ch, const std::vector<std::uint8_t>& stream)
{
    for (std::size_t at = 0; at < stream.size(); at += HWC_READ_SIZE) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(HWC_READ_SIZE, stream.size() - at));
        x_ScanBytes(ch, stream.data() + at, n);
        benchmark::DoNotOptimize(ch.packetsWaiting());
        ch.packetReadNdx = ch.packetCount;
        ch.buffOutNdx = ch.buffInNdx;
    }
}

void BM_Scanner_vs_memcpy(benchmark::State& state, const std::vector<std::uint8_t>& (*stream)())
{
    HwcChannel& ch = x_Channel(1);
    ch = HwcChannel{};
    ch.isActive = true;
    const std::vector<std::uint8_t>& bytes = stream();
    bwbench::runPaired(state, bwbench::Ratio::BaselineOverTime, [&] { scanStream(ch, bytes); },
                       [&] { copyStream(bytes); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Scanner_vs_memcpy/long_blocks", BM_Scanner_vs_memcpy, &longBlockStream)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Scanner_vs_memcpy/text", BM_Scanner_vs_memcpy, &textStream)
        ->Unit(benchmark::kMicrosecond);
    return bwbench::runMain(argc, argv, "bench_comm",
                            {{"Scanner_vs_memcpy/long_blocks", "scanner, long blocks: share of memcpy's speed",
                              bwbench::Ratio::BaselineOverTime, 0.5},
                             {"Scanner_vs_memcpy/text", "scanner, response text: share of memcpy's speed",
                              bwbench::Ratio::BaselineOverTime, 0.05}});
}
