/*
 * Finds the running program's folder and, from it, where its settings go. SettingsDir gathers the
 * executable's folder, the resolved install folder, the environment and the home folder, lets
 * SettingsDirFor choose from those arguments alone, then creates the chosen user folder with
 * MakeFolders.
 */
#include "platform/ExePath.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#ifndef VOSTEL_INSTALL_BINDIR
// An empty install folder makes SettingsDirFor keep every copy's settings next to its executable.
#define VOSTEL_INSTALL_BINDIR ""
#endif

namespace {

// A folder's text without the slashes at its end; the root stays "/".
std::string_view WithoutEndSlash(std::string_view dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
    return dir;
}

std::string ResolvedPath(const char* path) {
    // Given null, realpath allocates its result with malloc, hence free; a path it cannot resolve
    // is returned unchanged.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path, nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string(path);
}

std::string HomeFolder() {
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no size, so 16384 bytes are used then.
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return {};
    }
    return found->pw_dir;
}

}  // namespace

std::string ExecutableDir() {
    char path[PATH_MAX];
    // readlink writes no terminating null, so only n bytes are copied.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string full(path, static_cast<size_t>(n));
    const size_t slash = full.rfind('/');
    if (slash == std::string::npos) return {};
    return full.substr(0, slash + 1);
}

std::string SettingsDirFor(std::string_view exeDir, std::string_view installedBinDir,
                           const char* xdgConfigHome, std::string_view home) {
    if (exeDir.empty() || installedBinDir.empty() ||
        WithoutEndSlash(exeDir) != WithoutEndSlash(installedBinDir)) {
        return std::string(exeDir);
    }
    std::string base;
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
        base = WithoutEndSlash(xdgConfigHome);
    } else if (!home.empty() && home.front() == '/') {
        base = WithoutEndSlash(home);
        if (base != "/") base += '/';
        base += ".config";
    } else {
        return std::string(exeDir);
    }
    // Example: xdgConfigHome "/cfg/" becomes "/cfg", then "/cfg/vostel/".
    if (base != "/") base += '/';
    return base + "vostel/";
}

std::string SettingsDir() {
    const std::string exeDir = ExecutableDir();
    const char* installed = VOSTEL_INSTALL_BINDIR;
    const std::string installedDir = installed[0] == '\0' ? std::string() : ResolvedPath(installed);
    const std::string dir =
        SettingsDirFor(exeDir, installedDir, std::getenv("XDG_CONFIG_HOME"), HomeFolder());
    // A copy that keeps its settings beside itself needs no folder made; MakeFolders' result is
    // ignored here.
    if (dir != exeDir) MakeFolders(dir);
    return dir;
}

bool MakeFolders(const std::string& path) {
    struct stat info {};
    // Searching from 1 skips a leading slash, so "/a/b" tries "/a", then "/a/b"; EEXIST from an
    // existing folder counts as success.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
