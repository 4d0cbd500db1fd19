/*
 * Checks that SystemTextFromVersion turns an OSVERSIONINFOA record into one line of text. The line
 * holds the platform name, the version as "vmajor.minor", the build and any service pack text in
 * parentheses. The build and service pack rules differ between platforms. A further test checks
 * that DescribeSystem stores such a text for the running machine in State.SystemText.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "app/ProgramState.h"
#include "config/SystemDescription.h"

namespace {

// Builds a zeroed record. Because strncpy copies at most one byte less than szCSDVersion holds,
// the zeroed last byte keeps the service pack text terminated.
OSVERSIONINFOA Version(uint32_t platform, uint32_t major, uint32_t minor, uint32_t build,
                       const char* servicePack) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    info.dwPlatformId = platform;
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    info.dwBuildNumber = build;
    std::strncpy(info.szCSDVersion, servicePack, sizeof info.szCSDVersion - 1);
    return info;
}

}  // namespace

TEST(SystemDescription, TextFromTheVersionRecord) {
    struct Case {
        OSVERSIONINFOA info;
        const char* text;
    };
    // The platform id picks the name: 0 gives "Windows 3.1", 1 gives "Windows 9x", 2 gives
    // "Windows NT", and any other id gives "Unknow". For example, 0x045A0BB8 outside NT keeps only
    // 0x0BB8, which is 3000, while NT prints all of 0x00010002 as 65538.
    const Case cases[] = {
        {Version(2, 5, 1, 2600, "Service Pack 2 "), "Windows NT v5.1 build 2600 (Service Pack 2)"},
        {Version(0, 3, 10, 0, ""), "Windows 3.1 v3.10 build 0"},
        {Version(1, 4, 10, 2222, " A "), "Windows 9x v4.10 build 2222 (A)"},
        // Only the low word of the build counts outside NT.
        {Version(1, 4, 90, 0x045A0BB8, ""), "Windows 9x v4.90 build 3000"},
        {Version(0, 3, 95, 0x00010002, ""), "Windows 3.1 v3.95 build 2"},
        {Version(2, 10, 0, 0x00010002, ""), "Windows NT v10.0 build 65538"},
        {Version(3, 6, 1, 0, "Linux 6.1.0-18-amd64"), "Unknow v6.1 build 0 (Linux 6.1.0-18-amd64)"},
        {Version(77, 1, 2, 3, ""), "Unknow v1.2 build 3"},
        // Blanks and tabs only add nothing; other white space is part of the text.
        {Version(2, 5, 0, 1, " \t \t"), "Windows NT v5.0 build 1"},
        {Version(2, 5, 0, 1, "\t\nx"), "Windows NT v5.0 build 1 (\nx)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemTextFromVersion(c.info), c.text);
    }
}

TEST(SystemDescription, UnterminatedServicePackTextIsReadSafely) {
    OSVERSIONINFOA info = Version(2, 5, 1, 1, "");
    // Leaves no terminator anywhere, so the expected text shows that reading stops at the array's
    // 128 bytes.
    std::memset(info.szCSDVersion, 'S', sizeof info.szCSDVersion);
    const std::string text = SystemTextFromVersion(info);
    EXPECT_EQ(text, "Windows NT v5.1 build 1 (" + std::string(128, 'S') + ")");
}

TEST(SystemDescription, DescribeSystemSetsTheTextOfThisMachine) {
    InitState();
    DescribeSystem();
    // The pattern needs a "(Linux ...)" suffix, so this test only passes on a Linux host.
    EXPECT_TRUE(std::regex_match(State.SystemText,
                                 std::regex(R"(Unknow v\d+\.\d+ build \d+ \(Linux \S+\))")))
        << State.SystemText;
    // Releases the state set up by InitState so later tests start fresh.
    FreeState();
}
