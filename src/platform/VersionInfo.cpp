#include "platform/VersionInfo.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads the next decimal number of a release text and steps past one dot after it.
uint32_t NextNumber(const char*& p) {
    if (*p < '0' || *p > '9') return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(p, &end, 10);
    p = end;
    if (*p == '.') {
        ++p;
    } else {
        // A suffix such as "-18-amd64" ends the numbered part of the release.
        while (*p != '\0') ++p;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

void FillVersionInfo(OSVERSIONINFOA& info, const char* sysname, const char* release) {
    info.dwPlatformId = VER_PLATFORM_POSIX;
    const char* p = release;
    info.dwMajorVersion = NextNumber(p);
    info.dwMinorVersion = NextNumber(p);
    info.dwBuildNumber = NextNumber(p);
    // A release too long for the record's text is cut; the text stays terminated.
    const std::string text = std::string(sysname) + " " + release;
    const size_t length = std::min(text.size(), sizeof info.szCSDVersion - 1);
    std::memcpy(info.szCSDVersion, text.data(), length);
    info.szCSDVersion[length] = '\0';
}

int GetVersionExA(OSVERSIONINFOA* info) {
    if (info == nullptr) return 0;
    utsname names{};
    if (uname(&names) != 0) return 0;
    FillVersionInfo(*info, names.sysname, names.release);
    return 1;
}
