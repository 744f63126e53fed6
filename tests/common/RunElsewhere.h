#pragma once
// Runs one test of the running test program in a copy of that program placed in a
// fresh temporary folder, where no NKDsp1 library lies beside it. The test finds the
// name of its report file in NKDSP_TEST_REPORT and writes what it saw there;
// LD_LIBRARY_PATH is left out of its environment. The folder is removed afterwards.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace bw::test {

struct ElsewhereRun {
    std::filesystem::path folder; // where the copy ran (gone by now)
    bool exitedCleanly = false;   // the child ended with status 0
    std::string report;           // what the test wrote
};

inline ElsewhereRun RunTestInCopyElsewhere(const std::string& testName)
{
    namespace fs = std::filesystem;
    ElsewhereRun run;
    std::string pattern = (fs::temp_directory_path() / "nkdsp-missing-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return run;
    run.folder = pattern;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path program = run.folder / self.filename();
    const fs::path report = run.folder / "report.txt";
    fs::copy_file(self, program);

    std::vector<std::string> environment{"NKDSP_TEST_REPORT=" + report.string()};
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("LD_LIBRARY_PATH=", 0) != 0)
            environment.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string path = program.string(), filter = "--gtest_filter=" + testName;
    char* argv[] = {path.data(), filter.data(), nullptr};

    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, envp.data()) == 0)
        waitpid(child, &status, 0);
    run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ostringstream text;
    text << std::ifstream(report).rdbuf();
    run.report = text.str();
    fs::remove_all(run.folder);
    return run;
}

// The report file a test run by RunTestInCopyElsewhere writes; null when the test
// runs in the ordinary way.
inline const char* ElsewhereReportPath()
{
    return std::getenv("NKDSP_TEST_REPORT");
}

} // namespace bw::test
