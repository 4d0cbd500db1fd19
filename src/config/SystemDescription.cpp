#include "config/SystemDescription.h"

#include <cstdio>
#include <cstring>

#include "app/ProgramState.h"
#include "app/Texts.h"

std::string SystemTextFromVersion(const OSVERSIONINFOA& info) {
    const char* platform = "Unknow";  // peers show this spelling; keep it
    if (info.dwPlatformId == VER_PLATFORM_WIN32s) {
        platform = "Windows 3.1";
    } else if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        platform = "Windows 9x";
    } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        platform = "Windows NT";
    }
    // Only NT reports a whole 32-bit build number; the others keep other data in
    // the high word.
    const uint32_t build = info.dwPlatformId == VER_PLATFORM_WIN32_NT
                               ? info.dwBuildNumber
                               : (info.dwBuildNumber & 0xFFFFu);

    // The record's text need not be terminated within its 128 bytes.
    char servicePack[sizeof info.szCSDVersion + 1] = {};
    std::memcpy(servicePack, info.szCSDVersion, sizeof info.szCSDVersion);
    TrimBlanks(servicePack);

    char text[1024];
    int length = std::snprintf(text, sizeof text, "%s v%d.%d build %d", platform,
                               static_cast<int>(info.dwMajorVersion),
                               static_cast<int>(info.dwMinorVersion), static_cast<int>(build));
    if (servicePack[0] != '\0' && length >= 0 && static_cast<size_t>(length) < sizeof text) {
        std::snprintf(text + length, sizeof text - static_cast<size_t>(length), " (%s)",
                      servicePack);
    }
    return text;
}

void DescribeSystem() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(&info);
    State.SystemText = SystemTextFromVersion(info);
}
