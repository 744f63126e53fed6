// The packet scanner against memcpy of the same bytes, both fed in the link's
// 4096-byte reads: long-block traffic (scope and spectrum records) and text
// traffic (response lines). Prints each ratio memcpy time / scanner time.

#include "HwcChannel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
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

void memcpyStream(benchmark::State& state, const std::vector<std::uint8_t>& stream)
{
    // The same bytes copied read by read into a buffer of the receive ring's size,
    // which stays in the cache as the scanner's ring and packet data do.
    static std::vector<std::uint8_t> target(HWC_RING_SIZE + HWC_READ_SIZE);
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += HWC_READ_SIZE) {
            const std::size_t n = std::min<std::size_t>(HWC_READ_SIZE, stream.size() - at);
            std::memcpy(target.data() + at % HWC_RING_SIZE, stream.data() + at, n);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void scanStream(benchmark::State& state, const std::vector<std::uint8_t>& stream)
{
    HwcChannel& ch = x_Channel(1);
    ch = HwcChannel{};
    ch.isActive = true;
    std::int64_t packets = 0;
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += HWC_READ_SIZE) {
            const auto n = static_cast<std::int32_t>(std::min<std::size_t>(HWC_READ_SIZE, stream.size() - at));
            x_ScanBytes(ch, stream.data() + at, n);
            // The reader takes what arrived: packets and response text.
            packets += ch.packetsWaiting();
            ch.packetReadNdx = ch.packetCount;
            ch.buffOutNdx = ch.buffInNdx;
        }
    }
    benchmark::DoNotOptimize(packets);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}

void BM_MemcpyLongBlocks(benchmark::State& s) { memcpyStream(s, longBlockStream()); }
void BM_ScanLongBlocks(benchmark::State& s) { scanStream(s, longBlockStream()); }
void BM_MemcpyText(benchmark::State& s) { memcpyStream(s, textStream()); }
void BM_ScanText(benchmark::State& s) { scanStream(s, textStream()); }
BENCHMARK(BM_MemcpyLongBlocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanLongBlocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanText)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-12s %14s %14s %8s %8s\n", "traffic", "memcpy us", "scanner us", "ratio", "target");
    const struct { const char* name; const char* memcpyRun; const char* scanRun; double target; } rows[] = {
        {"long blocks", "BM_MemcpyLongBlocks", "BM_ScanLongBlocks", 0.3},
        {"text", "BM_MemcpyText", "BM_ScanText", 0.05},
    };
    for (const auto& row : rows) {
        const auto base = reporter.times.find(row.memcpyRun);
        const auto scan = reporter.times.find(row.scanRun);
        if (base == reporter.times.end() || scan == reporter.times.end())
            continue;
        const double ratio = base->second / scan->second;
        std::printf("%-12s %14.1f %14.1f %8.3f %8.2f%s\n", row.name, base->second, scan->second, ratio, row.target,
                    ratio < row.target ? "  MISSED" : "");
    }
    return 0;
}
