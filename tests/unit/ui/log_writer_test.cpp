#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "app/ProgramState.h"
#include "platform/LogFile.h"
#include "platform/OemCodePage.h"
#include "ui/core/LogWriter.h"

namespace {

class LogWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitState();
        char pattern[] = "/tmp/vostel-chatlog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        State.LogFile = dir_ + "/vostel.log";
        State.EnableLog = 1;
    }
    void TearDown() override {
        CloseChatLog();
        SetOemCodePage(0);
        unlink((dir_ + "/vostel.log").c_str());
        rmdir(dir_.c_str());
        FreeState();
    }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir_;
};

TEST_F(LogWriterTest, HeaderIsTheDateAndTimeBehindAnEmptyLine) {
    SystemTime at;
    at.Year = 2003;
    at.Month = 12;
    at.Day = 4;
    at.Hour = 9;
    at.Minute = 5;
    at.Second = 7;
    EXPECT_EQ(FormatLogHeader(at), "\nVostel log started 04/12/2003 at 09:05:07\n");
}

TEST_F(LogWriterTest, TwoRunsKeepTwoHeadersAndLinesOldestFirstAsOemBytes) {
    SetOemCodePage(866);
    const std::string runs[2][2] = {
        {"09:05 (Mira): has connected",
         "09:06 (\u041e\u043b\u0435\u0433): \u041f\u0440\u0438\u0432\u0435\u0442"},
        {"(Mira)(*): second run", "(Mira): two\nlines"},
    };
    for (const auto& run : runs) {
        ASSERT_EQ(OpenChatLog(), 0u);
        EXPECT_TRUE(ChatLogIsOpen());
        for (const std::string& line : run) WriteChatLogLine(line);
        CloseChatLog();
        EXPECT_FALSE(ChatLogIsOpen());
        // Nothing reaches the file once it is closed.
        WriteChatLogLine("after the close");
    }
    const std::string header =
        "\nVostel log started \\d\\d/\\d\\d/\\d{4} at \\d\\d:\\d\\d:\\d\\d\n";
    const std::string pattern = header +
                                "09:05 \\(Mira\\): has connected\n"
                                "09:06 \\(\x8e\xab\xa5\xa3\\): \x8f\xe0\xa8\xa2\xa5\xe2\n" +
                                header +
                                "\\(Mira\\)\\(\\*\\): second run\n"
                                "\\(Mira\\): two\nlines\n";
    const std::string bytes = Contents(State.LogFile);
    EXPECT_TRUE(std::regex_match(bytes, std::regex(pattern))) << bytes;
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_EQ(State.EnableLog, 1);
}

TEST_F(LogWriterTest, LongLinesAreWrittenWhole) {
    ASSERT_EQ(OpenChatLog(), 0u);
    const std::string line = "(Mira): " + std::string(3000, 'w') + "end";
    WriteChatLogLine(line);
    CloseChatLog();
    const std::string bytes = Contents(State.LogFile);
    ASSERT_GE(bytes.size(), line.size() + 1);
    EXPECT_EQ(bytes.substr(bytes.size() - line.size() - 1), line + "\n");
}

TEST_F(LogWriterTest, FileHeldByAnotherWriterSwitchesLoggingOff) {
    const int other = OpenLogForAppend(State.LogFile);
    ASSERT_GT(other, 0);
    EXPECT_EQ(OpenChatLog(), 32u);
    EXPECT_EQ(State.EnableLog, 0);
    EXPECT_FALSE(ChatLogIsOpen());
    WriteChatLogLine("(Vostel): not logged");
    CloseLogHandle(other);
    EXPECT_EQ(Contents(State.LogFile), "");
}

TEST_F(LogWriterTest, MissingFolderSwitchesLoggingOff) {
    State.LogFile = dir_ + "/missing/vostel.log";
    EXPECT_EQ(OpenChatLog(), 3u);
    EXPECT_EQ(State.EnableLog, 0);
    State.LogFile = dir_ + "/vostel.log";
}

}  // namespace
