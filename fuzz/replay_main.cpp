// Replays a fuzz target's inputs without libFuzzer, for the normal build's test
// run: every file of the given folders, in name order, goes once through the
// target's LLVMFuzzerTestOneInput. A target stops the program on a fault.
//
//   replay_<name> [--passes N] CORPUS [FOLDER...]
// The corpus folder must hold at least one file; further folders (the inputs
// that once failed) may be missing or empty. With --passes the inputs go
// through N times, for a heap profiler: a target that keeps nothing per input
// has the same peak heap for one pass and for many
// (heaptrack replay_<name> --passes 10 CORPUS).

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    int passes = 1;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--passes") {
        passes = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--passes N] CORPUS [FOLDER...]\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = first; i < argc; ++i) {
        const std::vector<fs::path> found = filesIn(argv[i]);
        if (i == first && found.empty()) {
            std::fprintf(stderr, "%s: no inputs in the corpus folder %s\n", argv[0], argv[i]);
            return 1;
        }
        files.insert(files.end(), found.begin(), found.end());
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    for (int pass = 1; pass <= passes; ++pass) {
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (passes == 1) {
                std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
                std::fflush(stdout); // names the input if the target stops the program
            }
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        }
    }
    std::printf("%zu inputs replayed, %d pass%s\n", files.size(), passes, passes == 1 ? "" : "es");
    return 0;
}
