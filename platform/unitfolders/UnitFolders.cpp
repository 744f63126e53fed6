/*
 * Builds unit folder paths from XDG_RUNTIME_DIR or a per-user /tmp name, and checks whether a /tmp
 * fallback is private.
 */
#include "UnitFolders.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace bw::unitfolders {

namespace {

const char* runtimeDir()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty variable counts as unset.
    return runtime && *runtime ? runtime : nullptr;
}

} // namespace

std::string folder(const std::string& name)
{
    if (const char* runtime = runtimeDir())
        return std::string(runtime) + "/" + name;
    return "/tmp/" + name + "-" + std::to_string(::getuid());
}

bool isTrusted(const std::string& name)
{
    return runtimeDir() || isPrivateFolder(folder(name));
}

bool isPrivateFolder(const std::string& path)
{
    struct stat st{};
    // lstat does not follow links, so a link to a folder fails the S_ISDIR test.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
           && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace bw::unitfolders
