// Start-up of the program against the baseline of the same run: a minimal Qt 6
// program with a multiple-document main window and a menu bar. Each is started
// as a process of its own, several times in turn; the time from starting the
// process to its main window being shown (median) and its peak resident memory
// (median of the runs) are compared. The program has no minimum splash time, so
// there is nothing to take out of its figure.
//
// Runs on the display it finds (DISPLAY), else off screen. The program starts
// with a private data folder and no unit on its (private) USB bus. Both
// programs run on one and the same processor (the one the benchmark starts on):
// where processors run at different speeds (a busy sibling thread on a shared
// machine), starting them in turn would otherwise put each on its own processor
// and compare the processors rather than the programs.

#include "BenchRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double ms = -1;
    long peakKb = 0;
};

long long monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

Run runOnce(const std::string& program)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const long long start = monotonicNs();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return {};
    }
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Run run;
    run.peakKb = usage.ru_maxrss;
    const auto at = text.find("SHOWN ");
    if (at != std::string::npos)
        run.ms = static_cast<double>(std::stoll(text.substr(at + 6)) - start) / 1e6;
    return run;
}

template <typename T> T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int processor = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    if (processor < 0 || sched_setaffinity(0, sizeof one, &one) != 0) {
        std::fprintf(stderr, "cannot keep the runs on one processor\n");
        return 1;
    }
    const std::string dir = QCoreApplication::applicationDirPath().toStdString();
    const std::string baseline = dir + "/startup_baseline";
    const std::string program = dir + "/startup_program";

    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("run"))));
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The first start of each fills caches and the program's data folder.
    runOnce(baseline);
    runOnce(program);

    constexpr int kRounds = 9;
    std::vector<double> baseMs, progMs;
    std::vector<long> baseKb, progKb;
    for (int i = 0; i < kRounds; ++i) {
        const Run b = runOnce(baseline);
        const Run p = runOnce(program);
        if (b.ms < 0 || p.ms < 0) {
            std::fprintf(stderr, "a process did not show its window\n");
            return 1;
        }
        baseMs.push_back(b.ms);
        progMs.push_back(p.ms);
        baseKb.push_back(b.peakKb);
        progKb.push_back(p.peakKb);
    }
    const double bt = median(baseMs), pt = median(progMs);
    const long bm = median(baseKb), pm = median(progKb);
    std::printf("platform: %s, processor %d, %d rounds, medians\n",
                qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "X display", processor, kRounds);
    std::printf("start-up to main window shown: baseline %.1f ms, Benchware %.1f ms, ratio %.2f (target <= 1.5)\n", bt,
                pt, pt / bt);
    std::printf("minimum splash time: none (0 ms)\n");
    const double memoryRatio = static_cast<double>(pm) / static_cast<double>(bm);
    std::printf("peak resident memory: baseline %.1f MB, Benchware %.1f MB, ratio %.2f (target <= 2.5)\n", bm / 1024.0,
                pm / 1024.0, memoryRatio);

    // The rows of scripts/bench.sh's table of every ratio.
    bwbench::appendRatioRow("bench_startup", "start-up to main window / minimal MDI", pt / bt, "<= 1.50",
                            pt / bt <= 1.5 ? "met" : "MISSED");
    bwbench::appendRatioRow("bench_startup", "peak memory / minimal MDI", memoryRatio, "<= 2.50",
                            memoryRatio <= 2.5 ? "met" : "MISSED");
    return 0;
}
