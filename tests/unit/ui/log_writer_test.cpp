/*
 * Drives the chat log writer against a real file in a fresh temporary folder. It covers the
 * header, two open-write-close runs appended to one file, how pane lines become log bytes, very
 * long lines, and open failures. SetUp resets the program state, points the log path into the
 * folder and turns logging on. TearDown closes the log, sets the code page back to 0 and removes
 * the file and folder, so each test starts with no log.
 */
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
        // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the path of
        // the folder it created.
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
        // Reads the whole file as raw bytes. Binary mode keeps any carriage return visible to the
        // checks.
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
    // Day and month are zero-padded and the day comes first, so 4 December 2003 reads 04/12/2003.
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
    // The header's date and time come from the clock at the moment of opening, so they are matched
    // by digit patterns rather than fixed values.
    const std::string header =
        "\nVostel log started \\d\\d/\\d\\d/\\d{4} at \\d\\d:\\d\\d:\\d\\d\n";
    // Both runs land in one file, in order, each behind its own header. The embedded line feed is
    // logged as a line feed plus a tab, and nothing written after a close appears.
    const std::string pattern = header +
                                "09:05 \\(Mira\\): has connected\n"
                                "09:06 \\(\x8e\xab\xa5\xa3\\): \x8f\xe0\xa8\xa2\xa5\xe2\n" +
                                header +
                                "\\(Mira\\)\\(\\*\\): second run\n"
                                "\\(Mira\\): two\n\tlines\n";
    const std::string bytes = Contents(State.LogFile);
    EXPECT_TRUE(std::regex_match(bytes, std::regex(pattern))) << bytes;
    // Lines end with a bare line feed, never CR LF.
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_EQ(State.EnableLog, 1);
}

TEST_F(LogWriterTest, MessagesCannotForgeLinesOrReachATerminal) {
    SetOemCodePage(437);
    struct Case {
        const char* What;
        std::string Shown;   // the pane line, window text
        std::string Logged;  // its bytes in the log
    };
    // Each case pairs a pane line with the exact bytes the log must receive. A line break becomes
    // a line feed plus a tab, so a continuation can't pass for a new entry. A CR LF pair counts as
    // one break, while a lone CR and every other control byte except TAB becomes '?'. Non-ASCII
    // text is converted to the code page set above.
    const Case cases[] = {
        {"a line feed starts a marked continuation",
         "09:05 (Eve): line1\n08:00:00 (Admin): FORGED LOG LINE",
         "09:05 (Eve): line1\n\t08:00:00 (Admin): FORGED LOG LINE\n"},
        {"nor can an empty line and a header be forged",
         "(Eve): x\n\nVostel log started 01/01/2000 at 00:00:00\n",
         "(Eve): x\n\t\n\tVostel log started 01/01/2000 at 00:00:00\n\t\n"},
        {"erase display", "(Eve): \x1b[2J", "(Eve): ?[2J\n"},
        {"window title ended by BEL", "(Eve): \x1b]0;title\x07", "(Eve): ?]0;title?\n"},
        {"a lone carriage return", "(Eve): 100%\rdone\r", "(Eve): 100%?done?\n"},
        {"CR LF is one break", "(Eve): a\r\nb\r\r\nc", "(Eve): a\n\tb?\n\tc\n"},
        {"TAB stays, DEL does not", "(Eve): a\tb\x7f", "(Eve): a\tb?\n"},
        {"the other control bytes",
         "(Eve): \x01\x02\x03\x04\x05\x06\x08\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16"
         "\x17\x18\x19\x1a\x1c\x1d\x1e\x1f",
         "(Eve): ??????????????????????????\n"},
        {"OEM letters stay", "(J\xC3\xBCrgen): \xC3\xA9t\xC3\xA9 \xE2\x96\x88",
         "(J\x81rgen): \x82t\x82 \xdb\n"},
    };
    ASSERT_EQ(OpenChatLog(), 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(LogLineBytes(c.Shown), c.Logged);
        // Only the bytes added by this write are compared, so output from earlier cases doesn't
        // matter.
        const size_t before = Contents(State.LogFile).size();
        WriteChatLogLine(c.Shown);
        EXPECT_EQ(Contents(State.LogFile).substr(before), c.Logged);
    }
}

TEST_F(LogWriterTest, LongLinesAreWrittenWhole) {
    ASSERT_EQ(OpenChatLog(), 0u);
    const std::string line = "(Mira): " + std::string(3000, 'w') + "end";
    WriteChatLogLine(line);
    CloseChatLog();
    const std::string bytes = Contents(State.LogFile);
    ASSERT_GE(bytes.size(), line.size() + 1);
    // The long line and its line feed must appear unsplit at the very end of the file.
    EXPECT_EQ(bytes.substr(bytes.size() - line.size() - 1), line + "\n");
}

TEST_F(LogWriterTest, FileHeldByAnotherWriterSwitchesLoggingOff) {
    const int other = OpenLogForAppend(State.LogFile);
    ASSERT_GT(other, 0);
    // While another handle holds the file open, opening fails with 32. Logging is then switched
    // off in the state, and later writes are dropped, so the file stays empty.
    EXPECT_EQ(OpenChatLog(), 32u);
    EXPECT_EQ(State.EnableLog, 0);
    EXPECT_FALSE(ChatLogIsOpen());
    WriteChatLogLine("(Vostel): not logged");
    CloseLogHandle(other);
    EXPECT_EQ(Contents(State.LogFile), "");
}

TEST_F(LogWriterTest, MissingFolderSwitchesLoggingOff) {
    State.LogFile = dir_ + "/missing/vostel.log";
    // A path whose folder doesn't exist fails with 3 and also switches logging off. The path is
    // then restored so TearDown removes the right file.
    EXPECT_EQ(OpenChatLog(), 3u);
    EXPECT_EQ(State.EnableLog, 0);
    State.LogFile = dir_ + "/vostel.log";
}

}  // namespace
