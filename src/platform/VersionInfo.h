#pragma once

#include <cstdint>

// The basic version record of the original system (148 bytes with its size field).
inline constexpr uint32_t VER_PLATFORM_WIN32s = 0;
inline constexpr uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;
// What this system reports: not one of the Windows platforms.
inline constexpr uint32_t VER_PLATFORM_POSIX = 3;

struct OSVERSIONINFOA {
    uint32_t dwOSVersionInfoSize = 0;
    uint32_t dwMajorVersion = 0;
    uint32_t dwMinorVersion = 0;
    uint32_t dwBuildNumber = 0;
    uint32_t dwPlatformId = 0;
    char szCSDVersion[128] = {};
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

// Fills the record from uname: platform 3, major and minor from the kernel release,
// build from its third number, and "<sysname> <release>" as the service-pack text.
// Nonzero on success; on failure the record keeps zeros and an empty text.
int GetVersionExA(OSVERSIONINFOA* info);

// The same from a given system name and kernel release ("6.1.0-18-amd64"); numbers
// missing from the release read as 0.
void FillVersionInfo(OSVERSIONINFOA& info, const char* sysname, const char* release);
