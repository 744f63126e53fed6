// The signal routines as the program reaches them: by name, through the run-time binder.
#include "NKDsp1Signal.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <vector>

namespace {

// Each entry pairs an export name with the address of the function this test links against.
// nkdsp::symbol must not throw for the name, and it must return that same address, so lookup by
// name and the link-time reference agree.
TEST(SignalBinding, EveryRoutineResolvesByNameToTheLibraryExport)
{
    struct Export {
        const char* name;
        void* linked;
    };
    const Export exports[] = {
        {"FFT_Real", reinterpret_cast<void*>(&::FFT_Real)},
        {"FFT_Mag", reinterpret_cast<void*>(&::FFT_Mag)},
        {"FFT_Real_GetWindowInfo", reinterpret_cast<void*>(&::FFT_Real_GetWindowInfo)},
        {"FIRResponse", reinterpret_cast<void*>(&::FIRResponse)},
        {"Filt_IIRResponse", reinterpret_cast<void*>(&::Filt_IIRResponse)},
        {"Filt_IIRRespNoInit", reinterpret_cast<void*>(&::Filt_IIRRespNoInit)},
        {"Filt_IIRResponse_Region", reinterpret_cast<void*>(&::Filt_IIRResponse_Region)},
        {"proc_CalcRMS", reinterpret_cast<void*>(&::proc_CalcRMS)},
        {"SingleLevelMeter", reinterpret_cast<void*>(&::SingleLevelMeter)},
        {"DoubleLevelMeter", reinterpret_cast<void*>(&::DoubleLevelMeter)},
        {"FSKDemod", reinterpret_cast<void*>(&::FSKDemod)},
        {"SR_Convert_Setup", reinterpret_cast<void*>(&::SR_Convert_Setup)},
        {"SR_Convert_Perform", reinterpret_cast<void*>(&::SR_Convert_Perform)},
        {"ConvertSampleRate", reinterpret_cast<void*>(&::ConvertSampleRate)},
        {"CalcLagrangeInterp", reinterpret_cast<void*>(&::CalcLagrangeInterp)},
        {"BlockDecimateSamples", reinterpret_cast<void*>(&::BlockDecimateSamples)},
    };
    // Every lookup below depends on the binder reporting the library as available first.
    ASSERT_TRUE(nkdsp::available());
    for (const Export& e : exports) {
        void* bound = nullptr;
        EXPECT_NO_THROW(bound = nkdsp::symbol(e.name)) << e.name;
        EXPECT_EQ(e.linked, bound) << e.name;
    }
}

// These calls check that each wrapper reaches the library and returns its result. Four ones
// through FFT_Mag of order 2 leave only the DC magnitude, 4 / 4 = 1.
TEST(SignalBinding, WrappersCallTheLibrary)
{
    std::vector<double> data{1, 1, 1, 1};
    EXPECT_EQ(1, nkdsp::FFT_Mag(2, data.data()));
    EXPECT_EQ((std::vector<double>{1, 0, 0, 0}), data);

    const std::vector<double> x{1, 5, 2, 8, 3, 0};
    std::vector<double> out(3);
    EXPECT_EQ(3, nkdsp::BlockDecimateSamples(x.data(), 5, 0, 6, 2, out.data(), 2));
    EXPECT_EQ((std::vector<double>{1, 8, 0}), out);
    // At a whole x inside 0..last, the interpolation returns the sample itself, so x = 3.0 gives
    // x[3] = 8.
    EXPECT_EQ(8.0, nkdsp::CalcLagrangeInterp(x.data(), 5, 3.0));
}

}  // namespace
