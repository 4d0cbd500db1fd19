/*
 * Tests how the settings file at Path is read and written, with each test getting a fresh
 * temporary folder as State.ExeDir. ReadSettings fills State with parsed, clamped or default
 * values. WriteSettings(bounds) stores the window bounds in State and then writes every key but
 * Port back into the file. Load and Start rebuild State through FreeState and InitState before
 * each read, so no case sees another's values, and DefaultFile gives the whole file that a first
 * close writes. A failed write raises SettingsWriteError naming the file; later tests cover paths
 * that are not regular files, writes cut short by a file size limit, CR line ends, and permissions
 * met by an unprivileged user.
 */
#include "config/Settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "platform/ProfileFile.h"
#include "support/file_bytes.h"
#include "support/other_user.h"

namespace {

namespace fs = std::filesystem;

// Every line, the last included, is followed by eol, so the text ends in a line end as a written
// file does.
std::string Join(std::initializer_list<std::string> lines, const std::string& eol) {
    std::string text;
    for (const auto& line : lines) text += line + eol;
    return text;
}

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vostel_settings_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the pattern's own writable buffer is
        // passed; it returns null if no folder could be made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern + "/";
        Path = Dir + "vostel.ini";
        InitState();
        // This is set after InitState; the settings file and the default log file are both placed
        // in this folder.
        State.ExeDir = Dir;
    }
    void TearDown() override {
        FreeState();
        // State is freed before the folder is removed, the reverse of the order in SetUp.
        fs::remove_all(Dir);
    }

    // Starts the program's state afresh and reads the given file (none for nullptr).
    void Load(const char* ini) {
        FreeState();
        InitState();
        State.ExeDir = Dir;
        // Removing the file first makes a nullptr argument mean no file at all, rather than the
        // previous case's file.
        fs::remove(Path);
        if (ini != nullptr) Put(ini);
        ReadSettings();
    }
    // Starts the program's state afresh and reads the file as it is.
    void Start() {
        // Unlike Load, this leaves Path untouched, for tests that put a directory or a link there
        // first.
        FreeState();
        InitState();
        State.ExeDir = Dir;
        ReadSettings();
    }
    void Put(const std::string& text) const { WriteFileBytes(Path, text); }
    std::string Contents() const { return ReadFileBytes(Path); }
    std::vector<std::string> Hosts() const {
        std::vector<std::string> hosts;
        for (int32_t i = 0; i < State.HostList->GetCount(); ++i) {
            hosts.push_back(State.HostList->GetAt(i)->Address);
        }
        return hosts;
    }
    // Each element of the beep lists is an owned int16_t, so the value is read through the pointer
    // that GetAt gives.
    static std::vector<int16_t> Numbers(const GrowList<int16_t>& list) {
        std::vector<int16_t> numbers;
        for (int32_t i = 0; i < list.GetCount(); ++i) numbers.push_back(*list.GetAt(i));
        return numbers;
    }
    // The file that a first close writes with the default settings.
    std::string DefaultFile(const WindowBounds& b) const {
        // Sections and keys come in the order a close writes them, with LF line ends. Port is
        // absent because a close writes every key but Port, and the log file defaults to a file in
        // Dir.
        return Join({"[Main]",
                     "x=" + std::to_string(b.x),
                     "y=" + std::to_string(b.y),
                     "cx=" + std::to_string(b.cx),
                     "cy=" + std::to_string(b.cy),
                     "UserName=User",
                     "UserName2=",
                     "UserInfo=",
                     "",
                     "[Hosts]",
                     "Hosts=0",
                     "",
                     "[Settings]",
                     "Status=0",
                     "IntervalBroadcast=0",
                     "ClearInput=1",
                     "OnTop=0",
                     "ShowScrollBar=1",
                     "InsertTime=0",
                     "PopUp=0",
                     "EnableLog=0",
                     "LogFile=" + Dir + "vostel.log",
                     "EnableMonitor=0",
                     "ConfirmQuit=0",
                     "Everlasting=0",
                     "EscMinimizeKey=0",
                     "",
                     "[Sound]",
                     "PlaySound=0",
                     "PlayMessage=0",
                     "PlayFile=",
                     "BeepFreq=",
                     "BeepTime=",
                     "",
                     "[Colours]",
                     "DialogFG=0",
                     "DialogBG=cccccc",
                     "UsersFG=0",
                     "UsersBG=ffffff",
                     "MessagesFG=0",
                     "MessagesBG=ffffff",
                     "MessageFG=0",
                     "MessageBG=ffffff",
                     "",
                     "[Fonts]",
                     "Facename=WarpSans",
                     "PointSize=9"},
                    "\n");
    }

    // Dir ends in a slash, so file names are appended to it directly.
    std::string Dir;
    std::string Path;
};

TEST_F(SettingsTest, MissingFileGivesTheDefaultsAndACloseWritesEveryKeyButPort) {
    Load(nullptr);
    ASSERT_NE(State.UserList, nullptr);
    EXPECT_EQ(State.UserList->GetCount(), 0);
    EXPECT_EQ(State.UserList->GetCapacity(), 10);
    EXPECT_EQ(State.SystemText.rfind("Unknow v", 0), 0u) << State.SystemText;
    EXPECT_EQ(State.UserName, "User");
    // CurrentName points at UserName's own characters, not at a copy of them.
    EXPECT_EQ(State.CurrentName.load(), State.UserName.c_str());
    EXPECT_EQ(State.UserName2, "");
    EXPECT_EQ(State.UserInfo, "");
    EXPECT_EQ(State.HostList->GetCount(), 0);
    EXPECT_EQ(State.Port, 27777);
    EXPECT_EQ(State.x, 0);
    EXPECT_EQ(State.y, 0);
    EXPECT_EQ(State.cx, 500);
    EXPECT_EQ(State.cy, 300);
    EXPECT_EQ(State.IntervalBroadcast, 0);
    EXPECT_EQ(State.ClearInput, 1);
    EXPECT_EQ(State.ShowScrollBar, 1);
    EXPECT_EQ(State.OnTop, 0);
    EXPECT_EQ(State.EnableLog, 0);
    EXPECT_EQ(State.LogFile, Dir + "vostel.log");
    EXPECT_EQ(State.EnableMonitor, 0);
    EXPECT_EQ(State.PlaySound, 0);
    EXPECT_EQ(State.BeepFreqList->GetCount(), 0);
    EXPECT_EQ(State.DialogFG, 0u);
    EXPECT_EQ(State.DialogBG, 0xccccccu);
    EXPECT_EQ(State.UsersFG, 0u);
    EXPECT_EQ(State.UsersBG, 0xffffffu);
    EXPECT_EQ(State.MessagesBG, 0xffffffu);
    EXPECT_EQ(State.MessageBG, 0xffffffu);
    EXPECT_EQ(State.Facename, "WarpSans");
    EXPECT_EQ(State.PointSize, 9);
    EXPECT_FALSE(fs::exists(Path)) << "reading creates nothing";

    const WindowBounds bounds{10, -20, 640, 480};
    // WriteSettings stores the bounds in State.x through State.cy before writing them.
    WriteSettings(bounds);
    EXPECT_EQ(State.x, 10);
    EXPECT_EQ(State.y, -20);
    EXPECT_EQ(State.cx, 640);
    EXPECT_EQ(State.cy, 480);
    EXPECT_EQ(Contents(), DefaultFile(bounds));

    // What was written reads back as the same settings and writes the same file.
    Load(Contents().c_str());
    EXPECT_EQ(State.cx, 640);
    EXPECT_EQ(State.y, -20);
    WriteSettings(bounds);
    EXPECT_EQ(Contents(), DefaultFile(bounds));
}

TEST_F(SettingsTest, NumbersTakeTheirDefaultsClampsAndFixUps) {
    using Field = std::function<int64_t()>;
    const Field x = [] { return State.x; };
    // A cx below 100 becomes 300, and an empty or unparsable value gives the default 500; so 99
    // gives 300, 100 stays 100, and -1000 also gives 300.
    const Field cx = [] { return State.cx; };
    // cy follows the same rule, with 200 for values below 100.
    const Field cy = [] { return State.cy; };
    // The refresh period is 0 when the value is 0 or less, and at least 30 otherwise, so 1 and 29
    // both become 30.
    const Field interval = [] { return State.IntervalBroadcast; };
    // Status, InsertTime, PopUp and PlayMessage keep the low 16 bits of their value and fall back
    // to 0 outside 0 to 2: 65537 is 0x10001, which leaves 1, and 65538 leaves 2.
    const Field status = [] { return State.Status.load(); };
    // Port keeps the low 16 bits of a positive value and falls back to 27777 otherwise: 70000 -
    // 65536 = 4464, and $3039 is 12345.
    const Field port = [] { return State.Port; };
    const Field insertTime = [] { return State.InsertTime; };
    const Field popUp = [] { return State.PopUp; };
    // PlaySound also keeps its low 16 bits: -65535 is 0xFFFF0001 in 32 bits, which leaves 1.
    const Field playSound = [] { return State.PlaySound; };
    const Field playMessage = [] { return State.PlayMessage; };
    const Field pointSize = [] { return State.PointSize; };
    // A boolean that parses reads as 1 when nonzero and 0 when zero. Text that does not parse,
    // such as yes, true or an empty value, gives the key's default, which is 1 for ClearInput and
    // ShowScrollBar and 0 for OnTop.
    const Field clearInput = [] { return State.ClearInput; };
    const Field onTop = [] { return State.OnTop; };
    const Field scrollBar = [] { return State.ShowScrollBar; };
    const Field enableLog = [] { return State.EnableLog; };
    const Field everlasting = [] { return State.Everlasting; };
    // Colours: the 0x prefix is optional, reading stops at the first character that is not a hex
    // digit (80ffzz gives 0x80ff), and a value with no hex digits gives 0. Anything above
    // 0x7fffffff becomes 0x7fffffff, and -80000001 becomes INT32_MIN, stored as 0x80000000.
    const Field dialogBG = [] { return State.DialogBG; };
    const Field usersFG = [] { return State.UsersFG; };
    struct Case {
        const char* ini;
        Field field;
        int64_t expected;
    };
    // The integer parser takes an optional sign, then either decimal digits or hexadecimal after
    // $, x, X, 0x or 0X, and it accepts leading spaces inside quotes. Text left after the digits,
    // a trailing space, an empty number, or a value beyond 32 bits gives PointSize's default 9. A
    // value that fits in 32 bits is taken as signed, so 0xFFFFFFFF reads as -1, while 2147483648
    // and 0x100000000 do not fit.
    const Case cases[] = {
        // Integer forms; PointSize has a default (9) that no parse gives by accident.
        {"[Main]\nx=-5", x, -5},
        {"[Fonts]\nPointSize=0", pointSize, 0},
        {"[Fonts]\nPointSize=+7", pointSize, 7},
        {"[Fonts]\nPointSize=$10", pointSize, 16},
        {"[Fonts]\nPointSize=x1f", pointSize, 31},
        {"[Fonts]\nPointSize=X1F", pointSize, 31},
        {"[Fonts]\nPointSize=0x10", pointSize, 16},
        {"[Fonts]\nPointSize=0X10", pointSize, 16},
        {"[Fonts]\nPointSize=-$10", pointSize, -16},
        {"[Fonts]\nPointSize=\"  12\"", pointSize, 12},
        {"[Fonts]\nPointSize=2147483647", pointSize, 2147483647},
        {"[Fonts]\nPointSize=-2147483648", pointSize, INT32_MIN},
        {"[Fonts]\nPointSize=0xFFFFFFFF", pointSize, -1},
        {"[Fonts]\nPointSize=$000000001", pointSize, 1},
        {"[Fonts]\nPointSize=2147483648", pointSize, 9},
        {"[Fonts]\nPointSize=-2147483649", pointSize, 9},
        {"[Fonts]\nPointSize=0x100000000", pointSize, 9},
        {"[Fonts]\nPointSize=12abc", pointSize, 9},
        {"[Fonts]\nPointSize=\"12 \"", pointSize, 9},
        {"[Fonts]\nPointSize=1.5", pointSize, 9},
        {"[Fonts]\nPointSize=$", pointSize, 9},
        {"[Fonts]\nPointSize=0x", pointSize, 9},
        {"[Fonts]\nPointSize=-", pointSize, 9},
        // Window size.
        {"[Main]\ncx=50", cx, 300},
        {"[Main]\ncx=99", cx, 300},
        {"[Main]\ncx=100", cx, 100},
        {"[Main]\ncx=", cx, 500},
        {"[Main]\ncx=wide", cx, 500},
        {"[Main]\ncx=-1000", cx, 300},
        {"[Main]\ncy=99", cy, 200},
        {"[Main]\ncy=100", cy, 100},
        {"[Main]\ncy=1024", cy, 1024},
        // Refresh period.
        {"[Settings]\nIntervalBroadcast=-5", interval, 0},
        {"[Settings]\nIntervalBroadcast=0", interval, 0},
        {"[Settings]\nIntervalBroadcast=1", interval, 30},
        {"[Settings]\nIntervalBroadcast=29", interval, 30},
        {"[Settings]\nIntervalBroadcast=30", interval, 30},
        {"[Settings]\nIntervalBroadcast=600", interval, 600},
        // 0-to-2 choices keep their low 16 bits.
        {"[Settings]\nStatus=2", status, 2},
        {"[Settings]\nStatus=3", status, 0},
        {"[Settings]\nStatus=-1", status, 0},
        {"[Settings]\nStatus=65537", status, 1},
        {"[Settings]\nStatus=Away", status, 0},
        {"[Settings]\nInsertTime=2", insertTime, 2},
        {"[Settings]\nInsertTime=3", insertTime, 0},
        {"[Settings]\nPopUp=65538", popUp, 2},
        {"[Settings]\nPopUp=1", popUp, 1},
        {"[Sound]\nPlaySound=1", playSound, 1},
        {"[Sound]\nPlaySound=-65535", playSound, 1},
        {"[Sound]\nPlayMessage=2", playMessage, 2},
        {"[Sound]\nPlayMessage=7", playMessage, 0},
        // Port: only positive values count, by their low 16 bits.
        {"[Settings]\nPort=0", port, 27777},
        {"[Settings]\nPort=-1", port, 27777},
        {"[Settings]\nPort=70000", port, 4464},
        {"[Settings]\nPort=1234", port, 1234},
        {"[Settings]\nPort=$3039", port, 12345},
        {"[Settings]\nPort=any", port, 27777},
        // Booleans.
        {"[Settings]\nClearInput=yes", clearInput, 1},
        {"[Settings]\nClearInput=0", clearInput, 0},
        {"[Settings]\nClearInput=", clearInput, 1},
        {"[Settings]\nOnTop=2", onTop, 1},
        {"[Settings]\nOnTop=0x1", onTop, 1},
        {"[Settings]\nOnTop=true", onTop, 0},
        {"[Settings]\nOnTop=-1", onTop, 1},
        {"[Settings]\nShowScrollBar=0", scrollBar, 0},
        {"[Settings]\nShowScrollBar=no", scrollBar, 1},
        {"[Settings]\nEnableLog=1", enableLog, 1},
        {"[Settings]\nEverlasting=$0", everlasting, 0},
        // Colours: strtol with base 16, clamped to the 32-bit signed range.
        {"[Colours]\nDialogBG=ff0000", dialogBG, 0xff0000},
        {"[Colours]\nDialogBG=0xff0000", dialogBG, 0xff0000},
        {"[Colours]\nDialogBG=0XFF0000", dialogBG, 0xff0000},
        {"[Colours]\nDialogBG=\"  0x80\"", dialogBG, 0x80},
        {"[Colours]\nDialogBG=80ffzz", dialogBG, 0x80ff},
        {"[Colours]\nDialogBG=red", dialogBG, 0},
        {"[Colours]\nDialogBG=", dialogBG, 0},
        {"[Colours]\nDialogBG=7fffffff", dialogBG, 0x7fffffff},
        {"[Colours]\nDialogBG=80000000", dialogBG, 0x7fffffff},
        {"[Colours]\nDialogBG=ffffff01", dialogBG, 0x7fffffff},
        {"[Colours]\nDialogBG=123456789abc", dialogBG, 0x7fffffff},
        {"[Colours]\nDialogBG=-1", dialogBG, 0xffffffff},
        {"[Colours]\nDialogBG=-80000001", dialogBG, 0x80000000},
        {"[Colours]\nUsersFG=ff", usersFG, 0xff},
        // Fonts.
        {"[Fonts]\nPointSize=12", pointSize, 12},
        {"[Fonts]\nPointSize=big", pointSize, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        // Load starts from fresh state each time, so only the one key differs from the defaults.
        Load(c.ini);
        EXPECT_EQ(c.field(), c.expected);
    }
}

TEST_F(SettingsTest, TextsTakeTheReservedNameAndTheCuts) {
    using Field = std::function<std::string()>;
    // A user name equal to the reserved name in any letter case becomes User, even when quoted; a
    // trailing space inside the quotes, or any other added character, keeps the name as written.
    // Names are cut to 15 bytes, as in ABCDEFGHIJKLMNO, and this holds for bytes above 0x7F too.
    const Field name = [] { return State.UserName; };
    // UserName2 is cut the same way but is not checked against the reserved name.
    const Field name2 = [] { return State.UserName2; };
    // UserInfo is cut to 80 bytes and loses the blanks at both ends.
    const Field info = [] { return State.UserInfo; };
    const Field logFile = [] { return State.LogFile; };
    const Field playFile = [] { return State.PlayFile; };
    const Field facename = [] { return State.Facename; };
    // An empty LogFile gives this default; quotes let a path keep its spaces.
    const std::string logDefault = Dir + "vostel.log";
    struct Case {
        std::string ini;
        Field field;
        std::string expected;
    };
    const Case cases[] = {
        {"[Main]\nUserName=Mira", name, "Mira"},
        {"[Main]\nUserName=VOSTEL", name, "User"},
        {"[Main]\nUserName=vostel", name, "User"},
        {"[Main]\nUserName=VoStEl", name, "User"},
        {"[Main]\nUserName=\"vostel\"", name, "User"},
        {"[Main]\nUserName=\"vostel \"", name, "vostel "},
        {"[Main]\nUserName=vostel2", name, "vostel2"},
        {"[Main]\nUserName=", name, ""},
        {"[Main]\nUserName=ABCDEFGHIJKLMNOPQRST", name, "ABCDEFGHIJKLMNO"},
        {"[Main]\nUserName=\x8e\x99\xe1\x8e\x99\xe1\x8e\x99\xe1\x8e\x99\xe1\x8e\x99\xe1\x8e", name,
         "\x8e\x99\xe1\x8e\x99\xe1\x8e\x99\xe1\x8e\x99\xe1\x8e\x99\xe1"},
        {"[Main]\nUserName2=VOSTEL", name2, "VOSTEL"},
        {"[Main]\nUserName2=ABCDEFGHIJKLMNOPQRST", name2, "ABCDEFGHIJKLMNO"},
        {"[Main]\nUserInfo=" + std::string(100, 'i'), info, std::string(80, 'i')},
        {"[Main]\nUserInfo=  room 12, ext. 345  ", info, "room 12, ext. 345"},
        {"[Settings]\nLogFile=", logFile, logDefault},
        {"[Settings]\nLogFile=chat.log", logFile, "chat.log"},
        {"[Settings]\nLogFile=\"/var/log/my chat.log\"", logFile, "/var/log/my chat.log"},
        {"[Sound]\nPlayFile=ding.wav", playFile, "ding.wav"},
        {"[Fonts]\nFacename=", facename, ""},
        {"[Fonts]\nFacename=Sans Serif", facename, "Sans Serif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        Load(c.ini.c_str());
        EXPECT_EQ(c.field(), c.expected);
        // Each read points CurrentName back at the primary user name.
        EXPECT_EQ(State.CurrentName.load(), State.UserName.c_str());
    }
}

TEST_F(SettingsTest, BeepListsSkipEmptyPiecesAndWrap) {
    struct Case {
        // A beep value is a comma-separated list whose empty pieces are skipped. Each piece keeps
        // the low 16 bits of its number, so 70000 gives 4464, 65535 and -1 both give -1, and
        // -32769 gives 32767.
        const char* value;
        std::vector<int16_t> numbers;
        // This is the text a close writes, with the numbers joined by a comma and a space.
        const char* written;
    };
    const Case cases[] = {
        {"1000,,500, 0", {1000, 500, 0}, "1000, 500, 0"},
        {"440", {440}, "440"},
        {"", {}, ""},
        {",,", {}, ""},
        {"\" , 5,\"", {0, 5}, "0, 5"},
        {"70000,65535,-1,-32769,+7", {4464, -1, -1, 32767, 7}, "4464, -1, -1, 32767, 7"},
        {"12abc,x9,\t 33 ", {12, 0, 33}, "12, 0, 33"},
        {"99999999999999999999", {static_cast<int16_t>(0xFFFF)}, "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string ini = std::string("[Sound]\nBeepFreq=") + c.value + "\nBeepTime=10,20,30";
        Load(ini.c_str());
        // Pieces are read from their leading digits: 12abc gives 12, x9 gives 0, and the tab and
        // spaces around 33 are ignored.
        EXPECT_EQ(Numbers(*State.BeepFreqList), c.numbers);
        // The two lists are read independently of each other.
        EXPECT_EQ(Numbers(*State.BeepTimeList), (std::vector<int16_t>{10, 20, 30}));
        // Zero bounds are enough, since only the [Sound] keys are checked here.
        WriteSettings({});
        // The default ? would show a key that the close did not write.
        EXPECT_EQ(GetPrivateProfileString("Sound", "BeepFreq", "?", Path), c.written);
        EXPECT_EQ(GetPrivateProfileString("Sound", "BeepTime", "?", Path), "10, 20, 30");
    }
}

TEST_F(SettingsTest, HostsAreResolvedAndRenumberedOnWriting) {
    struct Case {
        const char* what;
        std::string hostsSection;
        std::vector<std::string> hosts;
        // Reading takes Host0 up to Host(n-1) for the count n in Hosts, matching key names in any
        // letter case and skipping missing, empty and unresolvable keys. A close writes the kept
        // hosts over Host0, Host1 and so on, appends any of these keys the section lacks, and
        // leaves other old keys as they are. In the missing-and-empty case Host0 and Host4 are
        // kept, so Hosts becomes 2 and Host1 is appended with Host4's address.
        std::string written;  // the [Hosts] section after a close
    };
    const Case cases[] = {
        {"an unresolvable name is skipped; its old key stays",
         "Hosts=2\nHost0=192.168.1.255\nHost1=no-such-host.invalid\n",
         {"192.168.1.255"},
         "Hosts=1\nHost0=192.168.1.255\nHost1=no-such-host.invalid\n"},
        {"a resolvable name is written back as its address",
         "Hosts=1\nHost0=localhost\n",
         {"127.0.0.1"},
         "Hosts=1\nHost0=127.0.0.1\n"},
        {"address texts are kept as written",
         "Hosts=2\nHost0=10.1\nHost1=255.255.255.255\n",
         {"10.1", "255.255.255.255"},
         "Hosts=2\nHost0=10.1\nHost1=255.255.255.255\n"},
        {"only as many keys as Hosts says",
         "Hosts=1\nHost0=10.0.0.1\nHost1=10.0.0.2\n",
         {"10.0.0.1"},
         "Hosts=1\nHost0=10.0.0.1\nHost1=10.0.0.2\n"},
        {"Host0 first, in any case",
         "Hosts=2\nhost1=10.0.0.2\nHOST0=10.0.0.1\n",
         {"10.0.0.1", "10.0.0.2"},
         "Hosts=2\nhost1=10.0.0.2\nHOST0=10.0.0.1\n"},
        {"missing and empty keys give nothing",
         "Hosts=5\nHost0=10.0.0.1\nHost2=\nHost3=\"\"\nHost4=10.0.0.4\n",
         {"10.0.0.1", "10.0.0.4"},
         "Hosts=2\nHost0=10.0.0.1\nHost2=\nHost3=\"\"\nHost4=10.0.0.4\nHost1=10.0.0.4\n"},
        {"keys not spelt as Host%d are not hosts",
         "Hosts=3\nHost00=10.0.0.1\nHost+1=10.0.0.2\nHost 2=10.0.0.3\nHost2=10.0.0.4\n",
         {"10.0.0.4"},
         "Hosts=1\nHost00=10.0.0.1\nHost+1=10.0.0.2\nHost 2=10.0.0.3\nHost2=10.0.0.4\n"
         "Host0=10.0.0.4\n"},
        {"a count of zero or less reads none",
         "Hosts=-1\nHost0=10.0.0.1\n",
         {},
         "Hosts=0\nHost0=10.0.0.1\n"},
        {"a huge count costs nothing",
         "Hosts=2147483647\nHost0=10.0.0.1\n",
         {"10.0.0.1"},
         "Hosts=1\nHost0=10.0.0.1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(("[Hosts]\n" + c.hostsSection).c_str());
        EXPECT_EQ(Hosts(), c.hosts);
        WriteSettings({});
        const std::string file = Contents();
        // start + 8 skips the eight characters of "[Hosts]\n", and end + 1 keeps the section's
        // last line end before the blank line.
        const size_t start = file.find("[Hosts]\n");
        ASSERT_NE(start, std::string::npos);
        const size_t end = file.find("\n\n", start);
        EXPECT_EQ(file.substr(start + 8, end + 1 - (start + 8)), c.written);
    }
}

TEST_F(SettingsTest, AWriteKeepsEverythingElseOfAHandEditedFile) {
    // This file has section and key names in other letter cases, spaces around =, a quoted value,
    // unknown keys and sections, comments and CRLF line ends.
    Load(Join({"; Vostel settings, edited by hand",
               "[MAIN]",
               "username = \"  Mira  \"",
               "X=5",
               "Colour=red",
               "",
               "[Unknown]",
               "foo = 'bar'",
               "",
               "[hosts]",
               "hosts=3",
               "host0=localhost",
               "Host1=no-such-host.invalid",
               "Host2=10.0.0.7",
               "",
               "[Settings]",
               "Port=1234",
               "; keep me",
               "onTOP=yes",
               "",
               "[Sound]",
               "BeepFreq = 1000,,500, 0"},
              "\r\n")
             .c_str());
    EXPECT_EQ(State.UserName, "  Mira  ");
    EXPECT_EQ(State.x, 5);
    // Host1 does not resolve, so only two of the three hosts are kept.
    EXPECT_EQ(Hosts(), (std::vector<std::string>{"127.0.0.1", "10.0.0.7"}));
    EXPECT_EQ(State.Port, 1234);
    // yes does not parse as a number, so OnTop takes its default 0.
    EXPECT_EQ(State.OnTop, 0);

    WriteSettings({1, 2, 300, 200});
    // Known keys are written in place with their own spelling and spacing, and only their values
    // change. Keys the file lacked are added at the end of their section, before its blank line,
    // with CRLF like the rest, and new sections follow at the end. Port, Colour, the unknown
    // section and the comments stay as they were, and the third host key keeps its old value.
    const std::string expected = Join({"; Vostel settings, edited by hand",
                                       "[MAIN]",
                                       "username = \"  Mira  \"",
                                       "X=1",
                                       "Colour=red",
                                       "y=2",
                                       "cx=300",
                                       "cy=200",
                                       "UserName2=",
                                       "UserInfo=",
                                       "",
                                       "[Unknown]",
                                       "foo = 'bar'",
                                       "",
                                       "[hosts]",
                                       "hosts=2",
                                       "host0=127.0.0.1",
                                       "Host1=10.0.0.7",
                                       "Host2=10.0.0.7",
                                       "",
                                       "[Settings]",
                                       "Port=1234",
                                       "; keep me",
                                       "onTOP=0",
                                       "Status=0",
                                       "IntervalBroadcast=0",
                                       "ClearInput=1",
                                       "ShowScrollBar=1",
                                       "InsertTime=0",
                                       "PopUp=0",
                                       "EnableLog=0",
                                       "LogFile=" + Dir + "vostel.log",
                                       "EnableMonitor=0",
                                       "ConfirmQuit=0",
                                       "Everlasting=0",
                                       "EscMinimizeKey=0",
                                       "",
                                       "[Sound]",
                                       "BeepFreq = 1000, 500, 0",
                                       "PlaySound=0",
                                       "PlayMessage=0",
                                       "PlayFile=",
                                       "BeepTime=",
                                       "",
                                       "[Colours]",
                                       "DialogFG=0",
                                       "DialogBG=cccccc",
                                       "UsersFG=0",
                                       "UsersBG=ffffff",
                                       "MessagesFG=0",
                                       "MessagesBG=ffffff",
                                       "MessageFG=0",
                                       "MessageBG=ffffff",
                                       "",
                                       "[Fonts]",
                                       "Facename=WarpSans",
                                       "PointSize=9"},
                                      "\r\n");
    EXPECT_EQ(Contents(), expected);
}

TEST_F(SettingsTest, ChangedStateIsWrittenInItsFormats) {
    Load(nullptr);
    State.UserName = "Olek";
    State.UserName2 = "Night shift";
    State.UserInfo = " desk by the window ";
    State.HostList->Append(std::make_unique<HostEntry>(HostEntry{"192.168.1.255"}));
    State.HostList->Append(std::make_unique<HostEntry>(HostEntry{"10.0.0.9"}));
    State.Status = 2;
    State.EnableLog = 0;
    State.LogFile = "/tmp/chat.log";
    State.DialogBG = 0xff0000;
    // A colour with its top bit set, to see how it is written and read back.
    State.UsersFG = 0x80000000;
    State.MessageBG = 0x0a0b0c;
    State.PointSize = -3;
    // NewShort makes an owned int16_t for the beep list.
    State.BeepTimeList->Append(NewShort(-5));
    WriteSettings({-4, 3, 800, 600});

    const auto value = [this](const char* section, const char* key) {
        return GetPrivateProfileString(section, key, "<missing>", Path);
    };
    EXPECT_EQ(value("Main", "x"), "-4");
    EXPECT_EQ(value("Main", "UserName2"), "Night shift");
    EXPECT_EQ(value("Main", "UserInfo"), " desk by the window ");
    EXPECT_EQ(value("Hosts", "Hosts"), "2");
    EXPECT_EQ(value("Hosts", "Host1"), "10.0.0.9");
    EXPECT_EQ(value("Settings", "Status"), "2");
    // Port is never written, so the key is missing.
    EXPECT_EQ(value("Settings", "Port"), "<missing>");
    EXPECT_EQ(value("Settings", "LogFile"), "/tmp/chat.log");
    // Colours are written in lowercase hex without a prefix or leading zeros, so 0x0a0b0c becomes
    // a0b0c.
    EXPECT_EQ(value("Colours", "DialogBG"), "ff0000");
    EXPECT_EQ(value("Colours", "UsersFG"), "80000000");
    EXPECT_EQ(value("Colours", "MessageBG"), "a0b0c");
    EXPECT_EQ(value("Fonts", "PointSize"), "-3");
    EXPECT_EQ(value("Sound", "BeepTime"), "-5");

    // A colour written with its top bit set reads back as the largest positive one.
    Load(Contents().c_str());
    EXPECT_EQ(State.UsersFG, 0x7fffffffu);
    EXPECT_EQ(State.UserInfo, " desk by the window ");
    EXPECT_EQ(Hosts(), (std::vector<std::string>{"192.168.1.255", "10.0.0.9"}));
}

TEST_F(SettingsTest, AnUnwritableFileRaisesTheErrorWithItsPath) {
    // A directory where the file should be: no user, root included, can write it.
    fs::create_directory(Path);
    // A directory at Path reads as no file, so the defaults apply.
    ReadSettings();
    EXPECT_EQ(State.UserName, "User");
    EXPECT_EQ(State.cx, 500);
    try {
        WriteSettings({1, 2, 300, 200});
        ADD_FAILURE() << "no exception";
    } catch (const SettingsWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + Path);
    }
    // The bounds reach State before the write fails.
    EXPECT_EQ(State.cx, 300);
    // The failure leaves the directory in place.
    EXPECT_TRUE(fs::is_directory(Path));
}

TEST_F(SettingsTest, ASettingsPathThatIsNoRegularFileReadsAsMissingAndIsNotWritten) {
    const std::string fifo = Dir + "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& target : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(target);
        fs::remove(Path);
        // Path becomes a link to a FIFO or to /dev/zero, neither of which is a regular file.
        fs::create_symlink(target, Path);
        // A pipe without a writer would hold the start for ever; SIGALRM ends the test
        // instead.
        alarm(10);
        // If SIGALRM fires, its default action ends the whole process, which turns a hang into a
        // failure.
        Start();
        EXPECT_EQ(State.UserName, "User");
        EXPECT_EQ(State.cx, 500);
        EXPECT_EQ(State.cy, 300);
        try {
            WriteSettings({1, 2, 300, 200});
            ADD_FAILURE() << "no exception";
        } catch (const SettingsWriteError& error) {
            EXPECT_EQ(std::string(error.what()), "Unable to write to " + Path);
        }
        alarm(0);
        // The link itself is left in place and not replaced by a file.
        EXPECT_TRUE(fs::is_symlink(Path));
    }
    struct stat info {};
    ASSERT_EQ(stat(fifo.c_str(), &info), 0);
    // The FIFO is still a FIFO, so nothing was created in its place.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A link to a regular file is read and written through.
    const std::string real = Dir + "real.ini";
    WriteFileBytes(real, "[Main]\nUserName=Linked\n");
    fs::remove(Path);
    fs::create_symlink(real, Path);
    Start();
    // Through a link to a regular file, reading works as usual.
    EXPECT_EQ(State.UserName, "Linked");
    WriteSettings({1, 2, 300, 200});
    EXPECT_TRUE(fs::is_symlink(Path));
    // The write goes into the linked file, and the link stays a link.
    EXPECT_NE(ReadFileBytes(real).find("cx=300\n"), std::string::npos);
}

TEST_F(SettingsTest, KeysWrittenBeforeAFailureStayWritten) {
    Load(nullptr);
    const WindowBounds bounds{1, 2, 300, 200};
    const std::string full = DefaultFile(bounds);
    // The file may not grow past 300 bytes (a limit that binds root as well), so the
    // close fails part-way through.
    rlimit saved{};
    // The current limit is saved so it can be restored after the write.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding RLIMIT_FSIZE sends SIGXFSZ, whose default action ends the process; with the signal
    // ignored, the write fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        WriteSettings(bounds);
    } catch (const SettingsWriteError& error) {
        raised = true;
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + Path);
    }
    // The limit and the handler are restored before any assertion can stop the test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(raised);

    // The keys up to the failing one are there, whole, and nothing after them.
    const std::string partial = Contents();
    // More than 100 bytes shows that some keys were written before the failure.
    EXPECT_GT(partial.size(), 100u);
    EXPECT_LE(partial.size(), 300u);
    // The partial file is a prefix of the full one and ends at a line end, so no key is half
    // written.
    EXPECT_EQ(full.compare(0, partial.size(), partial), 0) << partial;
    EXPECT_EQ(partial.back(), '\n');
    // The folder holds only the settings file, so the write left no other file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);

    // A later close completes the file.
    WriteSettings(bounds);
    // With the limit lifted, the same close writes the whole file.
    EXPECT_EQ(Contents(), full);
}

// What a close makes of a file that held only "[Main]" and the user name: the default
// file with that name, which keeps its place as the first key.
std::string WithNameFirst(std::string file, const std::string& name) {
    // "UserName=User\n" is 14 characters long; the name goes back in right after the first line,
    // [Main].
    file.erase(file.find("UserName=User\n"), 14);
    return file.insert(file.find('\n') + 1, "UserName=" + name + "\n");
}

TEST_F(SettingsTest, ACarriageReturnEndsALineAndTheCloseWritesEveryKey) {
    // A CR ends the name (CR CR LF is two line ends) and the information text, whose
    // rest is a line of its own; nothing the file gives stops the close.
    Load("[Main]\nUserName=Lab3\r\r\nUserInfo=desk\r7\ncx=640\r");
    // The value ends at the first CR, so the CR CR LF after Lab3 counts as two line ends.
    EXPECT_EQ(State.UserName, "Lab3");
    // The 7 after the CR becomes a line of its own, not part of the information text.
    EXPECT_EQ(State.UserInfo, "desk");
    EXPECT_EQ(State.cx, 640);
    const WindowBounds bounds{1, 2, 300, 200};
    WriteSettings(bounds);
    EXPECT_EQ(GetPrivateProfileString("Main", "UserName", "", Path), "Lab3");
    EXPECT_EQ(GetPrivateProfileString("Main", "UserInfo", "", Path), "desk");
    // The close reached the last section, so every key was written.
    EXPECT_EQ(GetPrivateProfileString("Fonts", "PointSize", "", Path), "9");

    // A file whose lines end in CR alone gets its new lines ended the same way.
    Load("[Main]\rUserName=Lab3\r");
    // The file has only CR line ends, so every line a close adds ends in CR too.
    WriteSettings(bounds);
    std::string expected = WithNameFirst(DefaultFile(bounds), "Lab3");
    // The expected text is the default file with every LF turned into a CR.
    std::replace(expected.begin(), expected.end(), '\n', '\r');
    EXPECT_EQ(Contents(), expected);
}

// The close as an unprivileged user, for whom folder and file permissions count.
class SettingsAsUserTest : public SettingsTest {
  protected:
    // The base SetUp's folder is replaced by one from MakeReachableTempDir, so the unprivileged
    // user can reach it; Path and ExeDir follow the new folder.
    void SetUp() override {
        SettingsTest::SetUp();
        fs::remove_all(Dir);
        Dir = MakeReachableTempDir("vostel_settings_user_") + "/";
        Path = Dir + "vostel.ini";
        State.ExeDir = Dir;
    }
    void TearDown() override {
        // The folder is made writable again so that TearDown can remove it after tests that made
        // it read-only.
        chmod(Dir.c_str(), 0700);
        SettingsTest::TearDown();
    }
    // 0 when the close completes, 1 when it raises the error with the file's path.
    int CloseAsUser(const WindowBounds& bounds) const {
        // The lambda gives 0 when the close completes, 1 for the expected error, and 2 for a
        // SettingsWriteError with any other text; CloseAsUser returns what RunAsUnprivilegedUser
        // reports.
        return RunAsUnprivilegedUser([&] {
            try {
                WriteSettings(bounds);
                return 0;
            } catch (const SettingsWriteError& error) {
                return std::string(error.what()) == "Unable to write to " + Path ? 1 : 2;
            }
        });
    }
};

TEST_F(SettingsAsUserTest, AWritableFileInAReadOnlyFolderIsSavedAtClose) {
    Load("[Main]\nUserName=Lab3\n");
    ASSERT_EQ(chmod(Path.c_str(), 0666), 0);
    // A folder of mode 0555 allows no new file in it, so the close can succeed only by writing the
    // existing file in place.
    ASSERT_EQ(chmod(Dir.c_str(), 0555), 0);
    const WindowBounds bounds{1, 2, 300, 200};
    EXPECT_EQ(CloseAsUser(bounds), 0);
    EXPECT_EQ(Contents(), WithNameFirst(DefaultFile(bounds), "Lab3"));
}

TEST_F(SettingsAsUserTest, AWriteProtectedFileStopsTheClose) {
    Load("[Main]\nUserName=Lab3\n");
    ASSERT_EQ(chmod(Path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(Dir.c_str(), 0555), 0);
    // With the file itself read-only, the close raises the error, and the next line shows the file
    // unchanged.
    EXPECT_EQ(CloseAsUser({1, 2, 300, 200}), 1);
    EXPECT_EQ(Contents(), "[Main]\nUserName=Lab3\n");
}

}  // namespace
