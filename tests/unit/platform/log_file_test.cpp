#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/LogFile.h"
#include "platform/WinError.h"

namespace {

class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vostel-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/chat.log";
    }
    void TearDown() override {
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }

    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string dir_;
    std::string path_;
};

TEST_F(LogFileTest, CreatesAMissingFileAndAppendsToAnExistingOne) {
    int handle = OpenLogForAppend(path_);
    ASSERT_GT(handle, 0);
    WriteLogBytes(handle, "first\n");
    CloseLogHandle(handle);
    EXPECT_EQ(Contents(path_), "first\n");

    handle = OpenLogForAppend(path_);
    ASSERT_GT(handle, 0);
    WriteLogBytes(handle, "second\n");
    CloseLogHandle(handle);
    EXPECT_EQ(Contents(path_), "first\nsecond\n");
}

TEST_F(LogFileTest, WritesEveryByteAtOnceWithoutBuffering) {
    WriteFile(path_, "old");
    const int handle = OpenLogForAppend(path_);
    ASSERT_GT(handle, 0);
    // Longer than any working buffer, with bytes a text conversion would touch.
    std::string line(5000, 'x');
    line[10] = '\0';
    line[20] = '\r';
    line.back() = '\n';
    WriteLogBytes(handle, line);
    // Visible to a reader before the file is closed.
    EXPECT_EQ(Contents(path_), "old" + line);
    CloseLogHandle(handle);
}

TEST_F(LogFileTest, SecondWriterGetsSharingViolationWhileReadersAreNot) {
    const int first = OpenLogForAppend(path_);
    ASSERT_GT(first, 0);
    SetLastError(0);
    EXPECT_EQ(OpenLogForAppend(path_), 0);
    EXPECT_EQ(GetLastError(), 32u);

    const int reader = open(path_.c_str(), O_RDONLY);
    EXPECT_GE(reader, 0);
    if (reader >= 0) close(reader);

    CloseLogHandle(first);
    const int again = OpenLogForAppend(path_);
    EXPECT_GT(again, 0);
    CloseLogHandle(again);
}

TEST_F(LogFileTest, WriterInAnotherProcessHoldsTheFile) {
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int handle = OpenLogForAppend(path_);
        const char state = handle > 0 ? 'y' : 'n';
        (void)!write(ready[1], &state, 1);
        char go;
        (void)!read(release[0], &go, 1);
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'y');
    EXPECT_EQ(OpenLogForAppend(path_), 0);
    EXPECT_EQ(GetLastError(), 32u);
    (void)!write(release[1], "g", 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);

    // The lock went with the other process.
    const int handle = OpenLogForAppend(path_);
    EXPECT_GT(handle, 0);
    CloseLogHandle(handle);
}

TEST_F(LogFileTest, FailuresGiveWindowsCodes) {
    struct Case {
        const char* what;
        std::string path;
        uint32_t code;
    };
    const Case cases[] = {
        {"missing folder", dir_ + "/no/such/chat.log", 3},
        {"a folder, not a file", dir_, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(OpenLogForAppend(c.path), 0);
        EXPECT_EQ(GetLastError(), c.code);
    }
}

}  // namespace

namespace {

TEST_F(LogFileTest, PipeWithoutReaderFailsInsteadOfWaiting) {
    // Run in a child with an alarm, so that an open that waits for a reader fails
    // the test instead of holding it.
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(5);
        const int handle = OpenLogForAppend(path_);
        _exit(handle == 0 && GetLastError() != 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the open waited for a reader";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LogFileTest, WritesToARegularFileCompleteThoughTheyNeverWait) {
    const int handle = OpenLogForAppend(path_);
    ASSERT_GT(handle, 0);
    EXPECT_NE(fcntl(handle, F_GETFL) & O_NONBLOCK, 0);
    const std::string line(100000, 'x');
    WriteLogBytes(handle, line);
    CloseLogHandle(handle);
    EXPECT_EQ(Contents(path_), line);
}

// Runs body in a child with an alarm, so that a write that waits fails the test
// (the child dies of SIGALRM) instead of holding it; a SIGPIPE kills it too.
void ExpectChildEndsNormally(const std::function<int()>& body) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);
        _exit(body());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "a log write waited";
    ASSERT_TRUE(WIFEXITED(status)) << "the writer died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LogFileTest, APipeThatStopsReadingFailsWritesInsteadOfHoldingThem) {
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    ExpectChildEndsNormally([this] {
        // A reader that opens the pipe and never reads from it.
        const int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        const int handle = OpenLogForAppend(path_);
        if (reader < 0 || handle <= 0) return 2;
        // Far more than a pipe holds, in lines short enough to go in whole.
        const std::string line = std::string(999, 'l') + "\n";
        for (int n = 0; n < 1000; ++n) WriteLogBytes(handle, line);
        // What reached the pipe is whole lines only.
        std::string got(1 << 20, '\0');
        const ssize_t length = read(reader, got.data(), got.size());
        if (length <= 0 || length % 1000 != 0) return 3;
        return 0;
    });
}

TEST_F(LogFileTest, APipeWhoseReaderLeftFailsWritesWithoutEndingTheProgram) {
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    ExpectChildEndsNormally([this] {
        const int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        const int handle = OpenLogForAppend(path_);
        if (reader < 0 || handle <= 0) return 2;
        close(reader);
        WriteLogBytes(handle, "(Mira): nobody reads this\n");
        WriteLogBytes(handle, "(Mira): nor this\n");
        // The signal the writes raised was taken back, not left to strike later.
        sigset_t waiting;
        sigpending(&waiting);
        if (sigismember(&waiting, SIGPIPE) == 1) return 4;
        signal(SIGPIPE, SIG_DFL);
        return 0;
    });
}

}  // namespace
