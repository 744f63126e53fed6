// Loading NKDsp1 and finding its routines by name.
#include "nkdsp_bind.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace nkdsp {
namespace {

struct Library {
    void* handle = nullptr;
    link_map* map = nullptr;
    std::string path;
    std::vector<LoadAttempt> failures;
    std::string error;
};

// The places to try, in order: beside the program (a build tree), the library
// folder of the prefix the program is installed in (so an installation moved to
// another prefix keeps its own library), the library folder the build was
// configured for, then the loader's own search (a plain file name). Each with the
// file to open.
std::vector<std::pair<std::string, std::string>> candidates()
{
    std::vector<std::pair<std::string, std::string>> places;
    const auto add = [&places](const std::filesystem::path& folder) {
        for (const auto& place : places)
            if (place.first == folder.string())
                return;
        places.emplace_back(folder.string(), (folder / NKDSP1_FILE_NAME).string());
    };
    std::error_code failed;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed) {
        add(program.parent_path());
        add((program.parent_path() / NKDSP1_LIBDIR_FROM_BINDIR).lexically_normal());
    }
    add(NKDSP1_INSTALL_LIBDIR);
    places.emplace_back("the system's library search path", NKDSP1_FILE_NAME);
    return places;
}

Library load()
{
    Library lib;
    std::string reasons;
    for (const auto& [place, file] : candidates()) {
        if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            dlinfo(handle, RTLD_DI_LINKMAP, &lib.map);
            lib.handle = handle;
            lib.path = lib.map->l_name;
            lib.failures.clear();
            return lib;
        }
        const char* reason = dlerror();
        lib.failures.push_back(LoadAttempt{place, reason ? reason : file});
        if (!reasons.empty())
            reasons += "; ";
        reasons += lib.failures.back().reason;
    }
    lib.error = "NKDsp1 library not found: " + reasons;
    return lib;
}

const Library& library()
{
    static const Library loaded = load();
    return loaded;
}

} // namespace

bool available()
{
    return library().handle != nullptr;
}

const char* libraryFileName()
{
    return NKDSP1_FILE_NAME;
}

std::string libraryPath()
{
    return library().path;
}

std::vector<LoadAttempt> loadFailures()
{
    return library().failures;
}

void* symbol(const char* name)
{
    const Library& lib = library();
    if (!lib.handle)
        throw BindError(lib.error);
    void* address = dlsym(lib.handle, name);
    // dlsym also searches the libraries NKDsp1 depends on (the C library among them):
    // accept only what NKDsp1 itself exports.
    Dl_info info;
    link_map* owner = nullptr;
    if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP)
        || owner != lib.map)
        throw BindError(std::string("NKDsp1 routine not found: ") + name);
    return address;
}

} // namespace nkdsp
