/*
 * Tests the INI-style profile functions GetPrivateProfileString, GetPrivateProfileKeys and
 * WritePrivateProfileString against the rules of the Windows functions they mirror: parsing,
 * case-insensitive lookup, first-match rules, line ends, quoting, and refusing anything but a
 * regular file. ProfileFileTest gives each test a fresh mkdtemp folder; tests put raw bytes with
 * WriteFileBytes, call the functions, then compare whole-file bytes, inodes, modes and folder
 * listings. ProfileFileAsUserTest runs writes in a child process as an unprivileged user through
 * RunAsUnprivilegedUser, after Prepare sets file and folder modes, and reads the result from the
 * exit status. Some tests change process-wide state (RLIMIT_FSIZE, the SIGXFSZ handler, alarm) and
 * put it back before checking results.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ProfileFile.h"
#include "platform/WinError.h"
#include "support/file_bytes.h"
#include "support/other_user.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, and Path names vostel.ini inside it; the file exists only once a
// test puts it there or a write makes it.
class ProfileFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the trailing XXXXXX in place, so it needs a writable buffer, which
        // std::string::data() gives; on success the pattern holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "vostel_profile_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
        Path = (Dir / "vostel.ini").string();
    }
    // remove_all also removes the fifos and symlinks some tests leave, without following the
    // links.
    void TearDown() override { fs::remove_all(Dir); }

    // Put replaces the whole file with exactly these bytes, so a case controls every line end and
    // byte.
    void Put(const std::string& text) const { WriteFileBytes(Path, text); }
    std::string Contents() const { return ReadFileBytes(Path); }
    // Only the names are collected; tests compare against a one-element list, so any temporary or
    // backup file left by a write shows up as a failure.
    std::vector<std::string> DirEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path Dir;
    std::string Path;
};

// The default "dflt" tells a missing key apart from one that is present but empty.
TEST_F(ProfileFileTest, ReadsValuesLikeTheWindowsFunctions) {
    const std::string longValue(3000, 'a');
    struct Case {
        const char* what;
        std::optional<std::string> file;  // nullopt: no file at all
        const char* section;
        const char* key;
        std::string expected;  // the default is always "dflt"
    };
    // These cases fix the read rules: names match in any case and the first section and key win; a
    // lone CR ends a line; quotes come off only as one matching pair; values are cut to 2047
    // bytes; an embedded NUL ends the value. That case builds its string with an explicit length
    // of 17, because the const char* constructor would stop at the NUL.
    const Case cases[] = {
        {"missing file", std::nullopt, "Main", "UserName", "dflt"},
        {"plain", "[Main]\nUserName=Bob\n", "Main", "UserName", "Bob"},
        {"names in other case", "[mAIN]\nusername=Bob\n", "Main", "UserName", "Bob"},
        {"blanks around everything", "  [ Main ]  \n \t UserName \t=  Bob Smith \t\n", "Main",
         "UserName", "Bob Smith"},
        {"value after the first =", "[Main]\nKey=a=b\n", "Main", "Key", "a=b"},
        {"double quotes", "[Main]\nKey=\"  spaced  \"\n", "Main", "Key", "  spaced  "},
        {"single quotes", "[Main]\nKey= 'x' \n", "Main", "Key", "x"},
        {"only one pair of quotes", "[Main]\nKey=\"\"x\"\"\n", "Main", "Key", "\"x\""},
        {"unmatched quotes stay", "[Main]\nKey=\"x'\n", "Main", "Key", "\"x'"},
        {"a lone quote stays", "[Main]\nKey=\"\n", "Main", "Key", "\""},
        {"empty quotes", "[Main]\nKey=\"\"\n", "Main", "Key", ""},
        {"present but empty", "[Main]\nKey=\n", "Main", "Key", ""},
        {"present, blanks only", "[Main]\nKey=  \t\n", "Main", "Key", ""},
        {"missing key", "[Main]\nOther=1\n", "Main", "Key", "dflt"},
        {"key of another section", "[Main]\n[Fonts]\nKey=1\n", "Main", "Key", "dflt"},
        {"missing section", "[Fonts]\nKey=1\n", "Main", "Key", "dflt"},
        {"key before any section", "Key=1\n[Main]\n", "Main", "Key", "dflt"},
        {"line without =", "[Main]\nKey\n", "Main", "Key", "dflt"},
        {"commented key", "[Main]\n ;Key=old\nKey=new\n", "Main", "Key", "new"},
        {"only commented", "[Main]\n; Key=old\n", "Main", "Key", "dflt"},
        {"first of two keys", "[Main]\nKey=1\nkey=2\n", "Main", "Key", "1"},
        {"first of two sections", "[Main]\nKey=1\n[x]\n[MAIN]\nKey=2\nMore=3\n", "Main", "More",
         "dflt"},
        {"CRLF", "[Main]\r\nKey=v \r\nNext=w\r\n", "Main", "Key", "v"},
        {"CRLF, last key", "[Main]\r\nKey=v\r\n", "Main", "Key", "v"},
        {"a CR ends the line", "[Main]\nKey=desk\r7\n", "Main", "Key", "desk"},
        {"the text after a CR is a line of its own", "[Main]\nKey=desk\r7=x\r\n", "Main", "7", "x"},
        {"CR before CRLF", "[Main]\nKey=1\r\r\nNext=2\n", "Main", "Key", "1"},
        {"CR-only file", "[Main]\rA=1\rKey= v \r", "Main", "Key", "v"},
        {"a CR after the header", "[Main]\rKey=v", "Main", "Key", "v"},
        {"a CR inside the header", "[Ma\rin]\nKey=v\n", "Main", "Key", "dflt"},
        {"no final line end", "[Main]\nKey=v", "Main", "Key", "v"},
        {"byte-order mark", "\xEF\xBB\xBF[Main]\nKey=v\n", "Main", "Key", "v"},
        {"cut to 2047 bytes", "[Main]\nKey=" + longValue + "\n", "Main", "Key",
         std::string(2047, 'a')},
        {"NUL ends the value", std::string("[Main]\nKey=ab\0cd\n", 17), "Main", "Key", "ab"},
        {"high bytes kept", "[Main]\nKey=\x8e\x99\xe1\n", "Main", "Key", "\x8e\x99\xe1"},
    };
    // Every case starts from no file: the old one is removed and a new one is put only when the
    // case has a file, so nullopt checks the missing-file path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // fs::remove on a path that does not exist just returns false, so the first case needs no
        // special handling.
        fs::remove(Path);
        if (c.file) Put(*c.file);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", Path), c.expected);
    }
}

TEST_F(ProfileFileTest, DefaultIsCutLikeAValueAndADirectoryReadsAsMissing) {
    // No file exists yet here, so this is the missing-file path: a 3000-byte default comes back
    // cut to 2047 bytes, like a stored value.
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", std::string(3000, 'd'), Path),
              std::string(2047, 'd'));
    // A directory in the file's place is treated as a missing file by both read functions.
    fs::create_directory(Path);
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "dflt", Path), "dflt");
    EXPECT_TRUE(GetPrivateProfileKeys("Main", Path).empty());
}

TEST_F(ProfileFileTest, ListsTheKeysOfTheFirstSectionOnce) {
    // The first section matching "HOSTS" in any case is the only one listed: the later [hosts] and
    // its Host7 are ignored, HOST1 repeats Host1 and is dropped with the first spelling kept, and
    // the comment and the line without = give no key.
    Put("[Hosts]\nHosts=2\n; "
        "Host9=x\nHost1=b\nhost0=a\nHOST1=c\njunk\n[Main]\nx=1\n[hosts]\nHost7=z\n");
    EXPECT_EQ(GetPrivateProfileKeys("HOSTS", Path),
              (std::vector<std::string>{"Hosts", "Host1", "host0"}));
    EXPECT_TRUE(GetPrivateProfileKeys("Fonts", Path).empty());
}

TEST_F(ProfileFileTest, WritesInPlaceAndKeepsEveryOtherLine) {
    struct Case {
        const char* what;
        std::optional<std::string> before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // These cases fix the write rules: a replaced line keeps its leading blanks, spacing around =
    // and the file's own spelling of the names, but loses trailing blanks; a new key goes after
    // the last key line of the first matching section, before trailing comments and blank lines; a
    // new section follows one blank line; new lines take the file's own line end; a value with
    // blanks at its ends or enclosing quotes is written in double quotes.
    const Case cases[] = {
        {"creates a missing file", std::nullopt, "Main", "Key", "v", "[Main]\nKey=v\n"},
        {"replaces the value on its own line", "; top\n[Main]\nOther=1\n  key = old  \nTail=2\n",
         "Main", "Key", "new", "; top\n[Main]\nOther=1\n  key = new\nTail=2\n"},
        {"keeps the spelling of the names", "[main]\nUSERNAME=a\n", "Main", "UserName", "b",
         "[main]\nUSERNAME=b\n"},
        {"replaces an empty value", "[Main]\nKey=\nx=1\n", "Main", "Key", "v",
         "[Main]\nKey=v\nx=1\n"},
        {"adds a key after the last key of its section",
         "[Main]\nA=1\n; note\n\n; hosts follow\n[Hosts]\nH=1\n", "Main", "B", "2",
         "[Main]\nA=1\nB=2\n; note\n\n; hosts follow\n[Hosts]\nH=1\n"},
        {"adds a key to a section without keys", "[Main]\n[Hosts]\n", "Main", "B", "2",
         "[Main]\nB=2\n[Hosts]\n"},
        {"adds to the first of two sections", "[Main]\nA=1\n[main]\nB=1\n", "Main", "B", "2",
         "[Main]\nA=1\nB=2\n[main]\nB=1\n"},
        {"ends an unended last line", "[Main]\nA=1", "Main", "B", "2", "[Main]\nA=1\nB=2\n"},
        {"adds a missing section at the end", "[Main]\nA=1\n", "Fonts", "Facename", "X",
         "[Main]\nA=1\n\n[Fonts]\nFacename=X\n"},
        {"no second blank line", "[Main]\nA=1\n\n", "Fonts", "Facename", "X",
         "[Main]\nA=1\n\n[Fonts]\nFacename=X\n"},
        {"a new section after an unended line", "[Main]\nA=1", "Fonts", "Facename", "X",
         "[Main]\nA=1\n\n[Fonts]\nFacename=X\n"},
        {"keeps CRLF when replacing", "[Main]\r\nA=1\r\nB=2\r\n", "Main", "A", "5",
         "[Main]\r\nA=5\r\nB=2\r\n"},
        {"new key takes CRLF", "[Main]\r\nA=1\r\n", "Main", "B", "2", "[Main]\r\nA=1\r\nB=2\r\n"},
        {"new section takes CRLF", "[Main]\r\nA=1\r\n", "S", "k", "v",
         "[Main]\r\nA=1\r\n\r\n[S]\r\nk=v\r\n"},
        {"a lone CR at the end", "[Main]\r\nA=1\r", "Main", "B", "2", "[Main]\r\nA=1\r\nB=2\r\n"},
        {"a lone CR ending an LF file", "[Main]\nA=1\r", "Main", "B", "2", "[Main]\nA=1\r\nB=2\n"},
        {"new key takes CR", "[Main]\rA=1\r", "Main", "B", "2", "[Main]\rA=1\rB=2\r"},
        {"new section takes CR", "[Main]\rA=1", "S", "k", "v", "[Main]\rA=1\r\r[S]\rk=v\r"},
        {"replaces the value before a CR", "[Main]\nA=desk\r7\n", "Main", "A", "x",
         "[Main]\nA=x\r7\n"},
        {"replaces the value before CR CRLF", "[Main]\nA=1\r\r\n", "Main", "A", "2",
         "[Main]\nA=2\r\r\n"},
        {"a new CR line keeps an empty LF line", "[Main]\rA=1\n\n[S]\r", "Main", "B", "2",
         "[Main]\rA=1\nB=2\r\n\n[S]\r"},
        {"keeps the byte-order mark", "\xEF\xBB\xBF[Main]\nA=1\n", "Main", "A", "2",
         "\xEF\xBB\xBF[Main]\nA=2\n"},
        {"empty value", "[Main]\nA=1\n", "Main", "A", "", "[Main]\nA=\n"},
        {"blanks at the ends are quoted", "[Main]\nA=1\n", "Main", "A", " x ",
         "[Main]\nA=\" x \"\n"},
        {"enclosing quotes are quoted", "[Main]\nA=1\n", "Main", "A", "'q'", "[Main]\nA=\"'q'\"\n"},
        {"inner blanks and quotes are not", "[Main]\nA=1\n", "Main", "A", "a \"b\" c'",
         "[Main]\nA=a \"b\" c'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Path);
        if (c.before) Put(*c.before);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, Path));
        EXPECT_EQ(Contents(), c.after);
        // Reading back must give exactly the written value, so any quotes added by the write are
        // taken off by the read.
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", Path), c.value);
    }
    // After all cases only the profile itself is in the folder, so no write left a temporary file
    // behind.
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"vostel.ini"});
}

TEST_F(ProfileFileTest, WrittenValuesReadBackUnchanged) {
    // Each value looks like part of the syntax: blanks at the ends, quotes, =, a comment start, a
    // section header, high bytes. Each one overwrites the last in the same file.
    const char* values[] = {
        "",      " ",    "x",   " lead",           "trail\t",         "\"",      "''",
        "\"a\"", "'a\"", "a=b", "; not a comment", "[not a section]", "\x80\xff"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(WritePrivateProfileString("Main", "Key", value, Path));
        EXPECT_EQ(GetPrivateProfileString("Main", "Key", "dflt", Path), value);
    }
}

TEST_F(ProfileFileTest, AnUnchangedValueLeavesTheFileAlone) {
    // The stored value reads as v, but it is quoted and has trailing blanks, so the first write
    // changes the bytes even though the value stays the same.
    Put("[Main]\r\nKey = \"v\"  \r\n");
    // The same value in another form is written in the plain form.
    EXPECT_TRUE(WritePrivateProfileString("MAIN", "key", "v", Path));
    EXPECT_EQ(Contents(), "[Main]\r\nKey = v\r\n");
    // Taken after the first write, so the inode comparison covers only the second write, which
    // finds the value already in its plain form.
    struct stat again {};
    ASSERT_EQ(stat(Path.c_str(), &again), 0);
    ASSERT_TRUE(WritePrivateProfileString("Main", "Key", "v", Path));
    struct stat after {};
    ASSERT_EQ(stat(Path.c_str(), &after), 0);
    // The same inode shows the second write did not put a new file in the old one's place.
    EXPECT_EQ(after.st_ino, again.st_ino);
    EXPECT_EQ(Contents(), "[Main]\r\nKey = v\r\n");
}

TEST_F(ProfileFileTest, FailedWritesChangeNothing) {
    // A directory in the file's place: root cannot write it either.
    fs::create_directory(Path);
    // Clearing the error first means a nonzero code afterwards can only have come from this write.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString("Main", "Key", "v", Path));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_TRUE(fs::is_directory(Path));
    // The directory stays empty, so the write made nothing inside it either.
    EXPECT_TRUE(fs::is_empty(Path));
    fs::remove(Path);

    // A folder that does not exist.
    EXPECT_FALSE(WritePrivateProfileString("Main", "Key", "v", (Dir / "none" / "x.ini").string()));

    // A line break in a value would make a line of its own.
    Put("[Main]\nKey=old\n");
    // An LF or a CR in a value, an embedded NUL (a std::string of length 3) and an LF in a key are
    // all refused, and the file and folder stay as they were.
    const char* broken[] = {"a\nOther=1", "a\rb", "\n"};
    for (const char* value : broken) {
        EXPECT_FALSE(WritePrivateProfileString("Main", "Key", value, Path));
    }
    EXPECT_FALSE(WritePrivateProfileString("Main", "Key", std::string("a\0b", 3), Path));
    EXPECT_FALSE(WritePrivateProfileString("Main", "K\ney", "v", Path));
    EXPECT_EQ(Contents(), "[Main]\nKey=old\n");
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"vostel.ini"});
}

TEST_F(ProfileFileTest, AWriteThatRunsOutOfSpaceLeavesTheOldFile) {
    const std::string before = "; keep\n[Main]\nKey=old\n";
    Put(before);
    // A file-size limit binds root too; the signal it raises is turned into EFBIG.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The old handler is saved so it can be put back once the writes are done.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process can set the saved limit again without
    // privilege.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The 10000-byte value surely goes past the 4096-byte limit; the second write does the same
    // for a file that does not exist yet.
    const bool written = WritePrivateProfileString("Main", "Key", std::string(10000, 'v'), Path);
    const bool fresh = WritePrivateProfileString("Main", "Key", std::string(10000, 'v'),
                                                 (Dir / "new.ini").string());
    // Limit and handler are put back before any check, so no later code runs under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(Contents(), before);
    // Neither a half-written copy nor a half-made new file is left behind.
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"vostel.ini"});
}

TEST_F(ProfileFileTest, KeepsModeAndLinks) {
    const std::string target = (Dir / "real.ini").string();
    {
        std::ofstream out(target);
        out << "[Main]\nKey=old\n";
    }
    // 0640 differs from the mode a new file usually gets, so a write that replaced the file
    // without copying the mode would show.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // The link target is relative, so it is resolved inside Dir; the write must change real.ini
    // and leave Path a link.
    fs::create_symlink("real.ini", Path);
    ASSERT_TRUE(WritePrivateProfileString("Main", "Key", "new", Path));
    EXPECT_TRUE(fs::is_symlink(Path));
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "", target), "new");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Kills the test with SIGALRM when a call blocks, so that a hang fails instead of
// stalling the run.
class Watchdog {
  public:
    // alarm sets the one SIGALRM timer of the process, whose default action ends it; a second
    // Watchdog would replace the first one's timer.
    explicit Watchdog(unsigned seconds) { alarm(seconds); }
    ~Watchdog() { alarm(0); }
    // Copying is deleted so that a copy's destructor cannot cancel the alarm early.
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

TEST_F(ProfileFileTest, OnlyARegularFileIsReadOrWritten) {
    const std::string fifo = (Dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, Dir / "to-fifo.ini");
    fs::create_symlink("/dev/zero", Dir / "to-zero.ini");
    // A fifo, a link to it, an endless device, a link to that device, and /dev/null: none is a
    // regular file, so reads give the default or no keys, and writes fail with access denied.
    const std::string others[] = {fifo, (Dir / "to-fifo.ini").string(), "/dev/zero",
                                  (Dir / "to-zero.ini").string(), "/dev/null"};
    for (const std::string& path : others) {
        SCOPED_TRACE(path);
        // A pipe with no writer would block an open or a read for ever, a device that
        // never ends would fill the memory.
        const Watchdog watchdog(5);
        // Each path is tried twice, the second time with a ProfileFileInUse alive; the optional is
        // made only in that pass and destroyed at the end of it.
        for (int inUse = 0; inUse < 2; ++inUse) {
            std::optional<ProfileFileInUse> kept;
            if (inUse) kept.emplace();
            EXPECT_EQ(GetPrivateProfileString("Main", "Key", "dflt", path), "dflt");
            EXPECT_TRUE(GetPrivateProfileKeys("Main", path).empty());
            SetLastError(0);
            EXPECT_FALSE(WritePrivateProfileString("Main", "Key", "v", path));
            EXPECT_EQ(GetLastError(), 5u);  // access denied
        }
    }
    // The fifo is still a fifo and its link still a link, so no failed write put a regular file in
    // their place.
    struct stat info {};
    ASSERT_EQ(stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(fs::is_symlink(Dir / "to-fifo.ini"));

    // A link to a regular file reads and writes that file.
    Put("[Main]\nKey=old\n");
    // The link target is absolute; reads and writes go through it to Path, and the link itself
    // stays.
    fs::create_symlink(Path, Dir / "link.ini");
    const std::string link = (Dir / "link.ini").string();
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "dflt", link), "old");
    EXPECT_TRUE(WritePrivateProfileString("Main", "Key", "new", link));
    EXPECT_EQ(Contents(), "[Main]\nKey=new\n");
    EXPECT_TRUE(fs::is_symlink(link));
}

// Rewrites the file in place with a text of the same size, and gives it back the
// modification time it had, as a program that keeps that time would.
void ChangeInPlaceKeepingTheTime(const std::string& path, const std::string& text) {
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // The size must match so the in-place overwrite leaves the length unchanged; a failed ASSERT
    // here returns from this helper only.
    ASSERT_EQ(static_cast<size_t>(before.st_size), text.size());
    {
        // Opening with in as well as out keeps the file from being truncated, so bytes are
        // overwritten in place and the inode stays the same.
        std::ofstream out(path, std::ios::binary | std::ios::in);
        out << text;
    }
    // atime and mtime are put back with their nanoseconds, so only the change time shows the
    // rewrite.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(ProfileFileTest, AKeptFileAnswersAsTheFileDoesAfterAnyChange) {
    // The same ProfileFileInUse lives for the whole test; each stage changes the file behind the
    // functions, and the next read must see that change.
    const ProfileFileInUse inUse;
    // Just written: a change in the same tick of the clock leaves size and times alike.
    Put("[Main]\nKey=aaa\n");
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "", Path), "aaa");
    ChangeInPlaceKeepingTheTime(Path, "[Main]\nKey=bbb\n");
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "", Path), "bbb");

    // Long enough unchanged to be kept, then changed by another program: in place
    // with the same size and time, replaced by another file, lengthened, and removed.
    usleep(100000);
    // Two reads after the pause, so the in-place change that follows meets a file already read
    // more than once while it was unchanged.
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "", Path), "bbb");
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "", Path), "bbb");
    ChangeInPlaceKeepingTheTime(Path, "[Main]\nKey=ccc\n");
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "", Path), "ccc");
    usleep(100000);
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "", Path), "ccc");
    const std::string other = (Dir / "other.ini").string();
    WriteFileBytes(other, "[Main]\nKey=ddd\n");
    // rename puts a different inode at Path in one step, and the next read must answer from it.
    ASSERT_EQ(rename(other.c_str(), Path.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "", Path), "ddd");
    usleep(100000);
    EXPECT_EQ(GetPrivateProfileKeys("Main", Path), std::vector<std::string>{"Key"});
    // The temporary stream appends a line and closes at the end of the statement, so the file has
    // grown by the next call.
    std::ofstream(Path, std::ios::app) << "Second=2\n";
    EXPECT_EQ(GetPrivateProfileKeys("Main", Path), (std::vector<std::string>{"Key", "Second"}));
    EXPECT_EQ(GetPrivateProfileString("Main", "Second", "", Path), "2");
    usleep(100000);
    EXPECT_EQ(GetPrivateProfileString("Main", "Second", "", Path), "2");
    fs::remove(Path);
    // Once the file is removed, the default comes back instead of any earlier answer.
    EXPECT_EQ(GetPrivateProfileString("Main", "Second", "gone", Path), "gone");

    // Writes through these functions read back at once, and a file of another path
    // is not answered from the one kept.
    usleep(100000);
    // No pause before these checks, so a write must be visible to the very next read.
    ASSERT_TRUE(WritePrivateProfileString("Main", "Key", "eee", Path));
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "", Path), "eee");
    ASSERT_TRUE(WritePrivateProfileString("Main", "Key", "fff", Path));
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "", Path), "fff");
    usleep(100000);
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "", Path), "fff");
    ASSERT_TRUE(WritePrivateProfileString("Main", "Key", "ggg", Path));
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "", Path), "ggg");
    // other.ini was renamed onto Path and no longer exists, so the default must come back rather
    // than anything read from Path.
    EXPECT_EQ(GetPrivateProfileString("Main", "Key", "none", other), "none");
    // The writes recreated the removed file, and it holds only the last value.
    EXPECT_EQ(Contents(), "[Main]\nKey=ggg\n");
}

// Folders and files with permissions that bind the writer: the writes run as an
// unprivileged user in a child process, which reports through its exit status.
class ProfileFileAsUserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Dir = MakeReachableTempDir("vostel_profile_user_");
        // Dir comes from MakeReachableTempDir with this prefix; Path is vostel.ini inside it.
        Path = Dir + "/vostel.ini";
    }
    void TearDown() override {
        // Tests leave the folder read-only or sticky, so write and search rights are given back
        // first, letting remove_all delete its entries.
        chmod(Dir.c_str(), 0700);
        fs::remove_all(Dir);
    }

    // The file with the given text and mode, in the folder with the given mode.
    void Prepare(const std::string& text, mode_t fileMode, mode_t dirMode) const {
        // The file is written before the folder's mode is set, since a read-only folder could
        // prevent making it.
        WriteFileBytes(Path, text);
        ASSERT_EQ(chmod(Path.c_str(), fileMode), 0);
        ASSERT_EQ(chmod(Dir.c_str(), dirMode), 0);
    }
    ino_t Inode() const {
        struct stat info {};
        // 0 stands for a file that could not be stat'ed.
        return stat(Path.c_str(), &info) == 0 ? info.st_ino : 0;
    }
    std::vector<std::string> DirEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    // Runs the writes as the unprivileged user: 0 when each gives its expected result,
    // otherwise the number of the first that did not (from 1), or 100 plus the error
    // code of a failed write that was expected to fail when it is not ERROR_ACCESS_DENIED.
    struct Write {
        std::string key;
        std::string value;
        bool succeeds;
    };
    // The lambda runs in the child and its return value becomes the exit status; numbering from 1
    // keeps 0 free to mean that every write gave its expected result.
    int WriteAsUser(const std::vector<Write>& writes) const {
        return RunAsUnprivilegedUser([&] {
            for (size_t i = 0; i < writes.size(); ++i) {
                const Write& w = writes[i];
                SetLastError(0);
                if (WritePrivateProfileString("Main", w.key, w.value, Path) != w.succeeds) {
                    return static_cast<int>(i + 1);
                }
                // An expected failure must also report error 5; any other code is returned as 100
                // plus that code.
                if (!w.succeeds && GetLastError() != 5)
                    return 100 + static_cast<int>(GetLastError());
            }
            return 0;
        });
    }

    std::string Dir;
    std::string Path;
};

TEST_F(ProfileFileAsUserTest, AWritableFileInAReadOnlyFolderIsRewrittenInPlace) {
    // A 0666 file in a 0555 folder: the user may write the file but not add or rename entries, so
    // every write must happen in the file itself.
    Prepare("; kept\r\n[Main]\r\nKey=a rather long old value\r\nTail=1\r\n", 0666, 0555);
    const ino_t before = Inode();
    // Shorter, longer, a new key and a new section: the file shrinks and grows.
    EXPECT_EQ(WriteAsUser({{"Key", "short", true}, {"New", std::string(600, 'n'), true}}), 0);
    EXPECT_EQ(RunAsUnprivilegedUser([this] {
                  return WritePrivateProfileString("Fonts", "PointSize", "9", Path) ? 0 : 1;
              }),
              0);
    // The new section follows a blank line and takes CRLF like the rest, while the inode, the 0666
    // mode and the single folder entry all stay.
    EXPECT_EQ(ReadFileBytes(Path),
              "; kept\r\n[Main]\r\nKey=short\r\nTail=1\r\nNew=" + std::string(600, 'n') +
                  "\r\n\r\n[Fonts]\r\nPointSize=9\r\n");
    EXPECT_EQ(Inode(), before);
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"vostel.ini"});
    struct stat info {};
    ASSERT_EQ(stat(Path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
}

TEST_F(ProfileFileAsUserTest, AnInPlaceWriteThatRunsOutOfSpaceLeavesTheOldFile) {
    const std::string before = "; keep\n[Main]\nKey=old\nTail=1\n";
    Prepare(before, 0666, 0555);
    // A file-size limit stands in for a full disk; its signal is turned into EFBIG.
    const int result = RunAsUnprivilegedUser([this] {
        std::signal(SIGXFSZ, SIG_IGN);
        // Both soft and hard limits are lowered; the unprivileged child could not raise the hard
        // one again, but it exits afterwards.
        const rlimit small{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 1;
        if (WritePrivateProfileString("Main", "Key", std::string(10000, 'v'), Path)) return 2;
        // Within the limit the same file is still written.
        return WritePrivateProfileString("Main", "Key", "new", Path) ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFileBytes(Path), "; keep\n[Main]\nKey=new\nTail=1\n");
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"vostel.ini"});
}

TEST_F(ProfileFileAsUserTest, AnotherUsersFileInAStickyFolderIsRewrittenInPlace) {
    // The file must belong to a different user from the unprivileged one; when the tests run as
    // root, the prepared file is root's.
    if (geteuid() != 0) GTEST_SKIP() << "needs a file owned by another user";
    // Anyone may add a file to the folder, but only the owner may replace this one.
    Prepare("[Main]\nKey=old\n", 0666, 01777);
    const ino_t before = Inode();
    EXPECT_EQ(WriteAsUser({{"Key", "new", true}}), 0);
    EXPECT_EQ(ReadFileBytes(Path), "[Main]\nKey=new\n");
    EXPECT_EQ(Inode(), before);
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"vostel.ini"});
}

TEST_F(ProfileFileAsUserTest, AWriteProtectedFileIsNotWritten) {
    // In a folder that would allow replacing it, and in one that would not.
    for (const mode_t dirMode : {mode_t{0777}, mode_t{0555}}) {
        SCOPED_TRACE(dirMode);
        Prepare("[Main]\nKey=old\n", 0444, dirMode);
        EXPECT_EQ(WriteAsUser({{"Key", "new", false}, {"Other", "1", false}}), 0);
        EXPECT_EQ(ReadFileBytes(Path), "[Main]\nKey=old\n");
        EXPECT_EQ(DirEntries(), std::vector<std::string>{"vostel.ini"});
        // The folder is made writable again after each pass, before the next Prepare and the
        // TearDown.
        chmod(Dir.c_str(), 0755);
    }
}

TEST_F(ProfileFileAsUserTest, AMissingFileInAReadOnlyFolderIsNotMade) {
    // A read-only folder with no file: the write fails with error 5 and the folder stays empty.
    ASSERT_EQ(chmod(Dir.c_str(), 0555), 0);
    EXPECT_EQ(WriteAsUser({{"Key", "v", false}}), 0);
    EXPECT_TRUE(DirEntries().empty());
}

}  // namespace
