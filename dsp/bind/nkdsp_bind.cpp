// Loading NKDsp1 and finding its routines by name.
#include "nkdsp_bind.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <vector>

namespace nkdsp {
namespace {

struct Library {
    void* handle = nullptr;
    link_map* map = nullptr;
    std::string path;
    std::string error;
};

// The places to try, in order: beside the program, the installed library folder,
// then the loader's own search (a plain file name).
std::vector<std::string> candidates()
{
    std::vector<std::string> places;
    std::error_code failed;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed)
        places.push_back((program.parent_path() / NKDSP1_FILE_NAME).string());
    places.push_back((std::filesystem::path(NKDSP1_INSTALL_LIBDIR) / NKDSP1_FILE_NAME).string());
    places.push_back(NKDSP1_FILE_NAME);
    return places;
}

Library load()
{
    std::string reasons;
    for (const std::string& place : candidates()) {
        if (void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            link_map* map = nullptr;
            dlinfo(handle, RTLD_DI_LINKMAP, &map);
            return Library{handle, map, map->l_name, {}};
        }
        if (!reasons.empty())
            reasons += "; ";
        const char* reason = dlerror();
        reasons += reason ? reason : place;
    }
    return Library{nullptr, nullptr, {}, "NKDsp1 library not found: " + reasons};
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

std::string libraryPath()
{
    return library().path;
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
