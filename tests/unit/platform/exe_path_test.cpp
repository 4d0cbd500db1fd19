/*
 * Tests how the settings folder is chosen and made. SettingsDirFor is checked as a pure function
 * of the executable folder, the install folder, XDG_CONFIG_HOME and HOME. MakeFolders and
 * SettingsDir run against a fresh folder under /tmp, and the fixture removes what its tests may
 * create, deepest first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/ExePath.h"

namespace {

// One input set for SettingsDirFor; the strings are passed as they are, so trailing slashes and
// empty values reach it unchanged.
struct DirCase {
    const char* what;
    const char* exeDir;
    const char* installedDir;
    const char* xdg;  // null: XDG_CONFIG_HOME is not set
    const char* home;
    const char* expected;
};

TEST(SettingsDirFor, InstalledCopiesUseTheUsersFolderAndOthersTheirOwn) {
    // Traced from the rows: an installed copy uses an absolute XDG_CONFIG_HOME with its trailing
    // slashes trimmed ("/srv/cfg//" gives "/srv/cfg/vostel/"), else HOME plus "/.config/vostel/".
    // Empty or relative values count as unset. The executable folder is kept when neither gives an
    // absolute folder, or when it is not the install folder itself: a subfolder, or "/usr/bin2/"
    // against "/usr/bin", does not match. "/usr/bin/" and "/usr/bin" do match.
    const DirCase cases[] = {
        {"installed, XDG set", "/usr/bin/", "/usr/bin", "/home/ann/cfg", "/home/ann",
         "/home/ann/cfg/vostel/"},
        {"installed, XDG with end slashes", "/usr/bin/", "/usr/bin", "/srv/cfg//", "/home/ann",
         "/srv/cfg/vostel/"},
        {"installed, XDG unset", "/usr/bin/", "/usr/bin", nullptr, "/home/ann",
         "/home/ann/.config/vostel/"},
        {"installed, XDG empty", "/usr/bin/", "/usr/bin", "", "/home/ann",
         "/home/ann/.config/vostel/"},
        {"installed, XDG relative is ignored", "/usr/bin/", "/usr/bin", "cfg", "/home/ann",
         "/home/ann/.config/vostel/"},
        {"installed, XDG dot-relative is ignored", "/usr/local/bin/", "/usr/local/bin/", "./x",
         "/home/ann/", "/home/ann/.config/vostel/"},
        {"installed, home is the root", "/usr/bin/", "/usr/bin", nullptr, "/", "/.config/vostel/"},
        {"installed, XDG is the root", "/usr/bin/", "/usr/bin", "/", "/home/ann", "/vostel/"},
        {"installed, no folder known", "/usr/bin/", "/usr/bin", nullptr, "", "/usr/bin/"},
        {"installed, relative home", "/usr/bin/", "/usr/bin", "", "home", "/usr/bin/"},
        {"build folder, XDG set", "/work/build/", "/usr/bin", "/home/ann/cfg", "/home/ann",
         "/work/build/"},
        {"a folder below the install folder", "/usr/bin/old/", "/usr/bin", "/home/ann/cfg",
         "/home/ann", "/usr/bin/old/"},
        {"a folder that only starts like it", "/usr/bin2/", "/usr/bin", nullptr, "/home/ann",
         "/usr/bin2/"},
        {"install folder unknown", "/usr/bin/", "", "/home/ann/cfg", "/home/ann", "/usr/bin/"},
        {"executable folder unknown", "", "/usr/bin", "/home/ann/cfg", "/home/ann", ""},
    };
    for (const DirCase& c : cases) {
        EXPECT_EQ(SettingsDirFor(c.exeDir, c.installedDir, c.xdg, c.home), c.expected) << c.what;
    }
}

class FolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vostel-dirs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Children come before parents because rmdir only removes empty folders; where rmdir fails
        // the path is taken to be a file and unlinked.
        for (const char* sub : {"/a/b/c", "/a/b", "/a", "/vostel", "/file"}) {
            const std::string path = dir_ + sub;
            if (rmdir(path.c_str()) != 0) unlink(path.c_str());
        }
        rmdir(dir_.c_str());
    }
    static bool IsPrivateFolder(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
               (info.st_mode & 0777) == 0700;
    }
    std::string dir_;
};

TEST_F(FolderTest, MakesEveryMissingFolderPrivateAndAcceptsOnesThatExist) {
    EXPECT_TRUE(MakeFolders(dir_ + "/a/b/c/"));
    EXPECT_TRUE(IsPrivateFolder(dir_ + "/a"));
    EXPECT_TRUE(IsPrivateFolder(dir_ + "/a/b/c"));
    // Repeat calls on folders that exist, with or without a trailing slash, must still succeed.
    EXPECT_TRUE(MakeFolders(dir_ + "/a/b/c"));
    EXPECT_TRUE(MakeFolders(dir_ + "/a"));
}

TEST_F(FolderTest, FailsWhereAFileStandsInTheWay) {
    const std::string file = dir_ + "/file";
    FILE* made = std::fopen(file.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_FALSE(MakeFolders(file));
    // A file standing as a middle part of the path blocks creating anything below it.
    EXPECT_FALSE(MakeFolders(file + "/vostel/"));
}

// This test program does not run from the install folder, so it keeps its
// settings beside itself whatever XDG_CONFIG_HOME says, and makes no folder there.
TEST_F(FolderTest, ACopyOutsideTheInstallFolderKeepsItsOwnFolder) {
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, since setenv may replace the storage getenv pointed into.
    const std::string saved = before != nullptr ? before : "";
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    const std::string dir = SettingsDir();
    if (before != nullptr) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(dir, ExecutableDir());
    EXPECT_FALSE(dir.empty());
    struct stat info {};
    // No settings folder appears under the folder XDG_CONFIG_HOME was pointed at.
    EXPECT_NE(stat((dir_ + "/vostel").c_str(), &info), 0);
}

}  // namespace
