// How the program reaches NKDsp1: loaded by name from the program's folder, each routine
// bound by its plain exported name, and a clear error when something is missing.
#include "../common/RunElsewhere.h"
#include "nkdsp_convert.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const char* const kConversionExports[] = {
    "cIeeeToC31", "ConvIEEEtoC31", "cC31ToIeee", "ConvC31toIEEE",
    "PutLong", "PutFloat", "PutShort", "PutC31",
    "GetLong", "GetFloat", "GetShort", "GetC31", "cByteWord", "CopyData",
    "cHexByte", "cStringByte", "cByteString", "cStringXform", "cStringReform",
    "bAND32", "bOR32", "bXOR32", "bNOT32", "bSR32", "bSL32",
    "DllMain",
};

TEST(NKDsp1Binding, LoadsTheLibraryBesideTheProgram)
{
    ASSERT_TRUE(nkdsp::available());
    const fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(fs::path(nkdsp::libraryPath()).parent_path(), program.parent_path());
    EXPECT_TRUE(nkdsp::loadFailures().empty());
}

TEST(NKDsp1Binding, EveryConversionRoutineIsExportedByItsPlainName)
{
    ASSERT_TRUE(nkdsp::available());
    void* library = dlopen(nkdsp::libraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : kConversionExports) {
        void* address = dlsym(library, name);
        ASSERT_NE(address, nullptr) << name;
        Dl_info info{};
        ASSERT_NE(dladdr(address, &info), 0) << name;
        EXPECT_EQ(fs::canonical(info.dli_fname), fs::canonical(nkdsp::libraryPath())) << name;
        EXPECT_EQ(nkdsp::symbol(name), address) << name;
    }
    dlclose(library);
}

TEST(NKDsp1Binding, EntryPointReportsSuccessForEveryNotification)
{
    for (uint32_t reason : {0u, 1u, 2u, 3u})
        EXPECT_EQ(NKDSP_ROUTINE(DllMain)(nullptr, reason, nullptr), 1) << reason;
}

TEST(NKDsp1Binding, MissingRoutineIsAClearError)
{
    try {
        nkdsp::routine<"cIeeeToC32", int32_t(float)>();
        FAIL() << "bound a routine the library does not export";
    } catch (const nkdsp::BindError& error) {
        EXPECT_STREQ(error.what(), "NKDsp1 routine not found: cIeeeToC32");
    }
    // A name the C library exports is not taken for one of NKDsp1's routines.
    EXPECT_THROW(nkdsp::bind<void*(size_t)>("malloc"), nkdsp::BindError);
}

// Run in a copy of this program placed where no library lies beside it (see below):
// writes what binding a routine gave into the file named by NKDSP_TEST_REPORT.
TEST(NKDsp1WithoutLibrary, Report)
{
    const char* report = bw::test::ElsewhereReportPath();
    if (!report)
        GTEST_SKIP() << "runs only as the child of MissingLibraryIsAClearError";
    std::ofstream out(report);
    if (nkdsp::available()) {
        out << "available: " << nkdsp::libraryPath();
        return;
    }
    try {
        nkdsp::cIeeeToC31(1.0f);
        out << "no error";
    } catch (const nkdsp::BindError& error) {
        out << error.what();
    }
    for (const nkdsp::LoadAttempt& attempt : nkdsp::loadFailures())
        out << '\n' << attempt.place;
}

TEST(NKDsp1Binding, MissingLibraryIsAClearError)
{
    const bw::test::ElsewhereRun run = bw::test::RunTestInCopyElsewhere("NKDsp1WithoutLibrary.Report");
    ASSERT_TRUE(run.exitedCleanly) << run.report;
    const std::string& got = run.report;
    if (got.rfind("available: ", 0) == 0)
        GTEST_SKIP() << "an installed copy of the library is found: " << got;
    EXPECT_EQ(got.rfind("NKDsp1 library not found: ", 0), 0u) << got;
    EXPECT_NE(got.find((run.folder / "libNKDsp1").string()), std::string::npos) << got;
    // The places tried, in order: the program's own folder first, the loader's search last.
    EXPECT_NE(got.find('\n' + run.folder.string() + '\n'), std::string::npos) << got;
    EXPECT_TRUE(got.ends_with("\nthe system's library search path")) << got;
}

} // namespace
