// Run-time binding of the NKDsp1 library.
//
// Benchware does not link NKDsp1. It loads the library on first use and binds each
// routine by its exported name on that routine's first call; the bound address is
// cached, so later calls cost one indirect call.
//
// Where the library (its run-time name, libNKDsp1.so.1) is looked for, in this order:
//   1. the folder of the running program (/proc/self/exe): build/bin in a build tree;
//   2. the installed library folder (the configured libdir, e.g. /usr/local/lib);
//   3. the dynamic loader's own search (LD_LIBRARY_PATH, ld.so.cache).
// The current working directory is never searched.
//
// Errors: a missing library or routine never crashes; the call throws nkdsp::BindError
// with one of these texts:
//   "NKDsp1 library not found: <each place tried, with the loader's reason>"
//   "NKDsp1 routine not found: <name>"
// nkdsp::available() tells, without throwing, whether the library could be loaded, and
// nkdsp::loadFailures() where it was looked for and why each place failed.
// A routine is only accepted from NKDsp1 itself, never from a library it depends on.
// Benchware checks the library at start-up and shows a bind error that reaches its
// event loop as a message box (app/BenchwareApplication.h); callers need not catch it.
//
// Adding typed wrappers for further routines, in a file of your own under dsp/bind/:
//
//   #include "nkdsp_bind.h"
//   namespace nkdsp {
//   inline void FFT_Mag(double* data, int32_t count)
//   {
//       NKDSP_ROUTINE(FFT_Mag)(data, count);
//   }
//   }
//
// NKDSP_ROUTINE(Name) yields the library routine `Name` as a function pointer of the
// type that NKDsp1.h declares for it, bound on its first use and cached from then on.
// For a routine NKDsp1.h does not declare, spell the type out:
//   nkdsp::routine<"Name", int32_t(int32_t)>()
// nkdsp::bind<Sig>("Name") looks a routine up without caching it.
#ifndef NKDSP_BIND_H
#define NKDSP_BIND_H

#include "NKDsp1.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace nkdsp {

// A missing library or routine.
class BindError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when the library is loaded or can be loaded now.
bool available();

// The library's file name as the loader looks for it (libNKDsp1.so.1).
const char* libraryFileName();

// The file the library was loaded from; empty when it could not be loaded.
std::string libraryPath();

// One place the library was looked for: a folder (or the loader's own search) and the
// loader's reason for not taking it.
struct LoadAttempt {
    std::string place;
    std::string reason;
};
// The places tried in vain, in order; empty when the library is loaded.
std::vector<LoadAttempt> loadFailures();

// The address of the library's export `name`; throws BindError when the library or the
// routine is missing.
void* symbol(const char* name);

template <typename Sig>
    requires std::is_function_v<Sig>
Sig* bind(const char* name)
{
    return reinterpret_cast<Sig*>(symbol(name));
}

// A routine name usable as a template argument: routine<"GetLong", ...>.
template <std::size_t N>
struct RoutineName {
    char text[N];
    constexpr RoutineName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// The routine `Name`, bound on the first call (thread-safe) and cached. After a failed
// bind the next call tries again.
template <RoutineName Name, typename Sig>
    requires std::is_function_v<Sig>
Sig* routine()
{
    static Sig* const bound = bind<Sig>(Name.text);
    return bound;
}

} // namespace nkdsp

// The routine `Name` declared in NKDsp1.h, typed as declared there.
#define NKDSP_ROUTINE(Name) (::nkdsp::routine<#Name, decltype(::Name)>())

#endif
