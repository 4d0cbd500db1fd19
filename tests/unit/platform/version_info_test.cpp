/*
 * Checks how FillVersionInfo turns a system name and a kernel release into the version record, and
 * that GetVersionExA fills that record for the running system.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/VersionInfo.h"

TEST(VersionInfo, NumbersComeFromTheKernelRelease) {
    struct Case {
        const char* release;
        uint32_t major, minor, build;
    };
    // Leading dot-separated numbers become major, minor and build, and the first non-digit ends
    // them. So "6.8-rc1" gives build 0, and a release without a leading number gives all zeros.
    const Case cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
        {"6.8", 6, 8, 0},
        {"6.8-rc1", 6, 8, 0},
        {"4.19.0", 4, 19, 0},
        {"3.10.108+", 3, 10, 108},
        {"", 0, 0, 0},
        {"weird", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release);
        OSVERSIONINFOA info{};
        FillVersionInfo(info, "Linux", c.release);
        EXPECT_EQ(info.dwPlatformId, 3u);
        EXPECT_EQ(info.dwMajorVersion, c.major);
        EXPECT_EQ(info.dwMinorVersion, c.minor);
        EXPECT_EQ(info.dwBuildNumber, c.build);
        // The text keeps the whole release after the system name, suffixes included.
        EXPECT_EQ(std::string(info.szCSDVersion), std::string("Linux ") + c.release);
    }
}

TEST(VersionInfo, LongReleaseIsCutToTheRecordsText) {
    const std::string release = "6.1.0-" + std::string(300, 'x');
    OSVERSIONINFOA info{};
    FillVersionInfo(info, "Linux", release.c_str());
    // The text fills the array up to one byte short, which leaves room for the terminator.
    EXPECT_EQ(std::strlen(info.szCSDVersion), sizeof info.szCSDVersion - 1);
    EXPECT_EQ(std::string(info.szCSDVersion, 12), "Linux 6.1.0-");
}

TEST(VersionInfo, TheRunningSystemIsNotAWindowsPlatform) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_NE(GetVersionExA(&info), 0);
    // The platform id is the POSIX value, and the text starts with "Linux ".
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_POSIX);
    EXPECT_GT(info.dwMajorVersion, 0u);
    EXPECT_EQ(std::string(info.szCSDVersion).rfind("Linux ", 0), 0u) << info.szCSDVersion;
}
