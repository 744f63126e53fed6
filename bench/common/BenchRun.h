#pragma once
// What the benchmark programs share besides the paired timing of BenchPairs.h: their
// --minutes option, this process's resident memory, and the rows they add to the table
// of every program's ratios (scripts/bench.sh names its file in BW_BENCH_RATIOS).

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace bwbench {

// The number after --minutes, at least `least`; `fallback` when it is not given.
inline int minutesOption(int argc, char** argv, int fallback, int least)
{
    int minutes = fallback;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--minutes") == 0)
            minutes = std::max(least, std::atoi(argv[i + 1]));
    return minutes;
}

// Resident memory of this process in KiB (0 when the system does not tell).
inline long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident))
        return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Appends one row (program, ratio in words, value, bar, verdict) to the file
// BW_BENCH_RATIOS names; nothing when it names none.
inline void appendRatioRow(const std::string& program, const std::string& what, double value,
                           const std::string& bar, const std::string& verdict, int decimals = 3)
{
    const char* path = std::getenv("BW_BENCH_RATIOS");
    if (!path || !*path)
        return;
    if (FILE* shared = std::fopen(path, "a")) {
        std::fprintf(shared, "%s\t%s\t%.*f\t%s\t%s\n", program.c_str(), what.c_str(), decimals, value, bar.c_str(),
                     verdict.c_str());
        std::fclose(shared);
    }
}

} // namespace bwbench
