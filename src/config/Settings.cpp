/*
 * Loads the program's settings from an INI-style file in the settings folder into State and writes
 * them back. ReadSettings needs InitState's lists and main's ExeDir first; it creates UserList and
 * turns each key's text into a number, choice, colour, list or host address, falling back to a
 * default or clamping when the text is missing or out of range. WriteSettings stores the bounds it
 * is given, then writes every setting but Port, throwing at the first failed write.
 */
#include "config/Settings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "config/SystemDescription.h"
#include "platform/Ascii.h"
#include "platform/ProfileFile.h"
#include "platform/Resolver.h"

namespace {

// ExeDir is joined to these names with no separator added, so it must already end with one.
const char* const kFileName = "vostel.ini";
// Compared ignoring ASCII case: a user name equal to it in any case is replaced by the default
// before being cut to length.
const char* const kReservedName = "vostel";

std::string SettingsPath() {
    return State.ExeDir + kFileName;
}

bool IsSpace(char c) {
    return IsBlank(c) || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A 32-bit integer in decimal with an optional sign, or in hexadecimal after $, x, X,
// 0x or 0X (up to eight digits, the bit pattern of the number); leading blanks are
// allowed, anything after the number is not.
bool ParseInteger(std::string_view text, int32_t& result) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    // A sign comes before any hexadecimal prefix, so "-$1" reads as -1; a blank after the sign
    // makes the text fail.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Empty text, or a sign or prefix with no digits after it, fails, so a missing key falls back
    // to the default.
    if (i == text.size()) return false;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        if (hex) {
            const int digit = HexDigit(text[i]);
            // Checked before the digit is added: above 0x0FFFFFFF another digit would pass 32
            // bits, so "$FFFFFFFF" is accepted and a ninth significant digit fails.
            if (digit < 0 || value > 0x0FFFFFFFu) return false;
            value = value * 16 + static_cast<uint64_t>(digit);
        } else {
            if (text[i] < '0' || text[i] > '9') return false;
            value = value * 10 + static_cast<uint64_t>(text[i] - '0');
            // 2147483648 is let through so that "-2147483648" can be read; any further digit fails
            // at once, which also keeps the 64-bit value from overflowing.
            if (value > 0x80000000u) return false;
        }
    }
    if (!hex && !negative && value > 0x7FFFFFFFu) return false;
    const uint32_t bits = static_cast<uint32_t>(value);
    // Negating in unsigned arithmetic avoids signed overflow: "-2147483648" gives 0x80000000, and
    // "$FFFFFFFF" keeps its bit pattern as -1.
    result = static_cast<int32_t>(negative ? 0u - bits : bits);
    return true;
}

std::string ReadText(const char* section, const std::string& key, const std::string& def) {
    return GetPrivateProfileString(section, key, def, SettingsPath());
}

int32_t ReadInteger(const char* section, const char* key, int32_t def) {
    int32_t value = def;
    // The empty default makes a missing key unparsable, so def comes back; ParseInteger writes
    // value only on success.
    if (!ParseInteger(ReadText(section, key, ""), value)) return def;
    return value;
}

// Any nonzero number reads as 1, so "5" and "-1" both give 1; unparsable text gives def.
int32_t ReadBool(const char* section, const char* key, bool def) {
    return ReadInteger(section, key, def ? 1 : 0) != 0 ? 1 : 0;
}

// Hexadecimal as strtol with base 16 reads it on a system with 32-bit longs: parsing
// stops at the first other character and a larger value becomes the largest one.
uint32_t ReadColour(const char* section, const char* key, const char* def) {
    const std::string text = ReadText(section, key, def);
    // Leading white space, a sign and a 0x prefix are accepted, which is how the "0xcccccc"
    // defaults parse; text with no hexadecimal digits gives 0.
    long long value = std::strtoll(text.c_str(), nullptr, 16);
    // "ffffffff" is 4294967295 here and becomes 0x7FFFFFFF; going through int32_t keeps a negative
    // value's bit pattern, so "-1" gives 0xFFFFFFFF.
    value = std::clamp<long long>(value, INT32_MIN, INT32_MAX);
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// A decimal number as atoi reads it, kept modulo 65536 so that larger numbers wrap.
int16_t ListNumber(std::string_view piece) {
    size_t i = 0;
    while (i < piece.size() && IsSpace(piece[i])) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) negative = piece[i++] == '-';
    uint32_t value = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        // Masking at each step keeps the value below 65536, so "70000" gives 4464; reading stops
        // at the first non-digit, and no digits give 0.
        value = (value * 10 + static_cast<uint32_t>(piece[i] - '0')) & 0xFFFFu;
    }
    // "-1" becomes 0xFFFF, which the casts turn into -1.
    if (negative) value = (0u - value) & 0xFFFFu;
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

void ReadNumberList(const char* section, const char* key, GrowList<int16_t>& list) {
    const std::string text = ReadText(section, key, "");
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        // Empty pieces are skipped, so "100,,200," adds two numbers; a piece of only blanks still
        // adds 0.
        if (comma > start)
            list.Append(NewShort(ListNumber(std::string_view(text).substr(start, comma - start))));
        start = comma + 1;
    }
}

// The index i of a key spelt as "Host%d" would print it, or -1.
int64_t HostKeyIndex(std::string_view key) {
    // The prefix matches in any case and needs at least one digit after it, so "HOST12" gives 12
    // and "Host" gives -1.
    if (key.size() < 5 || !SameIgnoringAsciiCase(key.substr(0, 4), "host")) return -1;
    const std::string_view digits = key.substr(4);
    // A leading zero is refused except in Host0 itself, since %d never prints one; ten digits
    // still fit the 64-bit index.
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return -1;
    int64_t index = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        index = index * 10 + (c - '0');
    }
    return index;
}

// Host0 to Host<count - 1>, resolved to addresses. A missing or empty key gives no
// entry, so only the keys present are visited and a large count costs nothing.
void ReadHosts(int32_t count) {
    std::vector<int32_t> present;
    for (const std::string& key : GetPrivateProfileKeys("Hosts", SettingsPath())) {
        const int64_t index = HostKeyIndex(key);
        // Indexes at or beyond count are dropped, as are keys that are not host keys.
        if (index >= 0 && index < count) present.push_back(static_cast<int32_t>(index));
    }
    std::sort(present.begin(), present.end());
    // Keys differing only in case give the same index; sorting and removing duplicates reads each
    // index once, in ascending order.
    present.erase(std::unique(present.begin(), present.end()), present.end());
    for (const int32_t i : present) {
        std::string text = ReadText("Hosts", "Host" + std::to_string(i), "");
        if (text.empty()) continue;
        // Text that is not an address is looked up as a host name and replaced by the dotted form
        // of its first address; a name that resolves to nothing is left out.
        if (InetAddr(text) == INADDR_NONE_VALUE) {
            const std::vector<uint32_t> addresses = LookupHostName(text);
            if (addresses.empty()) continue;
            text = InetNtoa(addresses.front());
        }
        State.HostList->Append(std::make_unique<HostEntry>(HostEntry{text}));
    }
}

// Low 16 bits of a 0-to-2 choice; anything else is 0.
int16_t ReadChoice(const char* section, const char* key) {
    // Cast first, so 65537 becomes 1 and is accepted; any value outside 0 to 2 after the cast
    // falls back to 0.
    const auto value = static_cast<int16_t>(ReadInteger(section, key, 0));
    return value >= 0 && value <= 2 ? value : 0;
}

std::string Hex(uint32_t colour) {
    char text[16];
    // Lowercase with no prefix, so 0xcccccc is written as "cccccc", which ReadColour reads back in
    // base 16.
    std::snprintf(text, sizeof text, "%x", colour);
    return text;
}

std::string JoinNumbers(const GrowList<int16_t>& list) {
    std::string text;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        char piece[16];
        // Numbers are joined by ", "; ListNumber skips the space when the list is read back.
        std::snprintf(piece, sizeof piece, "%d%s", *list.GetAt(i),
                      i + 1 < list.GetCount() ? ", " : "");
        text += piece;
    }
    return text;
}

}  // namespace

int ReadSettings() {
    // UserList is created here rather than in InitState; a second call would replace the list.
    State.UserList = std::make_unique<GrowList<UserEntry>>(10);
    DescribeSystem();

    State.x = ReadInteger("Main", "x", 0);
    State.y = ReadInteger("Main", "y", 0);
    State.cx = ReadInteger("Main", "cx", 500);
    // A width or height below 100 is replaced by 300 or 200, not by the key's default.
    if (State.cx < 100) State.cx = 300;
    State.cy = ReadInteger("Main", "cy", 300);
    if (State.cy < 100) State.cy = 200;

    std::string name = ReadText("Main", "UserName", "User");
    if (SameIgnoringAsciiCase(name, kReservedName)) name = "User";
    State.UserName = name.substr(0, 15);
    // CurrentName points into UserName's buffer, so it must be pointed at it again whenever
    // UserName is reassigned.
    State.CurrentName = State.UserName.c_str();
    State.UserName2 = ReadText("Main", "UserName2", "").substr(0, 15);
    State.UserInfo = ReadText("Main", "UserInfo", "").substr(0, 80);

    const int32_t hosts = ReadInteger("Hosts", "Hosts", 0);
    if (hosts > 0) ReadHosts(hosts);

    const int32_t port = ReadInteger("Settings", "Port", 0);
    // A zero, negative or missing Port leaves InitState's port; above 65535 only the low 16 bits
    // are kept, so 65616 gives 80.
    if (port > 0) State.Port = static_cast<uint16_t>(port);
    State.Status = ReadChoice("Settings", "Status");
    State.IntervalBroadcast = ReadInteger("Settings", "IntervalBroadcast", 0);
    if (State.IntervalBroadcast < 0) State.IntervalBroadcast = 0;
    // A negative interval becomes 0, 1 to 29 become 30, and 0 or 30 and above stay as they are.
    if (State.IntervalBroadcast > 0 && State.IntervalBroadcast < 30) State.IntervalBroadcast = 30;
    State.ClearInput = ReadBool("Settings", "ClearInput", true);
    State.OnTop = ReadBool("Settings", "OnTop", false);
    State.ShowScrollBar = ReadBool("Settings", "ShowScrollBar", true);
    State.InsertTime = ReadChoice("Settings", "InsertTime");
    State.PopUp = ReadChoice("Settings", "PopUp");
    State.EnableLog = ReadBool("Settings", "EnableLog", false);
    State.LogFile = ReadText("Settings", "LogFile", "");
    // An empty or missing LogFile becomes vostel.log in the settings folder, and WriteSettings
    // then writes that path back.
    if (State.LogFile.empty()) State.LogFile = State.ExeDir + "vostel.log";
    State.EnableMonitor = ReadBool("Settings", "EnableMonitor", false);
    State.ConfirmQuit = ReadBool("Settings", "ConfirmQuit", false);
    State.Everlasting = ReadBool("Settings", "Everlasting", false);
    State.EscMinimizeKey = ReadBool("Settings", "EscMinimizeKey", false);

    State.PlaySound = ReadChoice("Sound", "PlaySound");
    State.PlayMessage = ReadChoice("Sound", "PlayMessage");
    State.PlayFile = ReadText("Sound", "PlayFile", "");
    ReadNumberList("Sound", "BeepFreq", *State.BeepFreqList);
    ReadNumberList("Sound", "BeepTime", *State.BeepTimeList);

    State.DialogFG = ReadColour("Colours", "DialogFG", "0x00");
    State.DialogBG = ReadColour("Colours", "DialogBG", "0xcccccc");
    State.UsersFG = ReadColour("Colours", "UsersFG", "0x00");
    State.UsersBG = ReadColour("Colours", "UsersBG", "0xffffff");
    State.MessagesFG = ReadColour("Colours", "MessagesFG", "0x00");
    State.MessagesBG = ReadColour("Colours", "MessagesBG", "0xffffff");
    State.MessageFG = ReadColour("Colours", "MessageFG", "0x00");
    State.MessageBG = ReadColour("Colours", "MessageBG", "0xffffff");

    State.Facename = ReadText("Fonts", "Facename", "WarpSans");
    State.PointSize = ReadInteger("Fonts", "PointSize", 9);
    return 1;
}

void WriteSettings(const WindowBounds& bounds) {
    const std::string path = SettingsPath();
    // State takes the bounds first, so x to cy are written from it and keep the saved values.
    State.x = bounds.x;
    State.y = bounds.y;
    State.cx = bounds.cx;
    State.cy = bounds.cy;

    const auto write = [&path](const char* section, const std::string& key,
                               const std::string& value) {
        // Throwing at the first failed write leaves the keys before it written and none after it.
        if (!WritePrivateProfileString(section, key, value, path)) {
            throw SettingsWriteError("Unable to write to " + path);
        }
    };
    const auto number = [](int32_t value) { return std::to_string(value); };

    write("Main", "x", number(State.x));
    write("Main", "y", number(State.y));
    write("Main", "cx", number(State.cx));
    write("Main", "cy", number(State.cy));
    write("Main", "UserName", State.UserName);
    write("Main", "UserName2", State.UserName2);
    write("Main", "UserInfo", State.UserInfo);

    // Host names found in the file were replaced by their addresses at start-up;
    // host keys beyond the new count stay in the file unread.
    const int32_t hosts = State.HostList->GetCount();
    write("Hosts", "Hosts", number(hosts));
    for (int32_t i = 0; i < hosts; ++i) {
        // Hosts are numbered from 0 in HostList order, so the file's own numbering is not kept.
        write("Hosts", "Host" + std::to_string(i), State.HostList->GetAt(i)->Address);
    }

    // Port is only ever edited by hand, so it is not written.
    write("Settings", "Status", number(State.Status.load()));
    write("Settings", "IntervalBroadcast", number(State.IntervalBroadcast));
    write("Settings", "ClearInput", number(State.ClearInput));
    write("Settings", "OnTop", number(State.OnTop));
    write("Settings", "ShowScrollBar", number(State.ShowScrollBar));
    write("Settings", "InsertTime", number(State.InsertTime));
    write("Settings", "PopUp", number(State.PopUp));
    write("Settings", "EnableLog", number(State.EnableLog));
    write("Settings", "LogFile", State.LogFile);
    write("Settings", "EnableMonitor", number(State.EnableMonitor));
    write("Settings", "ConfirmQuit", number(State.ConfirmQuit));
    write("Settings", "Everlasting", number(State.Everlasting));
    write("Settings", "EscMinimizeKey", number(State.EscMinimizeKey));

    write("Sound", "PlaySound", number(State.PlaySound));
    write("Sound", "PlayMessage", number(State.PlayMessage));
    write("Sound", "PlayFile", State.PlayFile);
    write("Sound", "BeepFreq", JoinNumbers(*State.BeepFreqList));
    write("Sound", "BeepTime", JoinNumbers(*State.BeepTimeList));

    write("Colours", "DialogFG", Hex(State.DialogFG));
    write("Colours", "DialogBG", Hex(State.DialogBG));
    write("Colours", "UsersFG", Hex(State.UsersFG));
    write("Colours", "UsersBG", Hex(State.UsersBG));
    write("Colours", "MessagesFG", Hex(State.MessagesFG));
    write("Colours", "MessagesBG", Hex(State.MessagesBG));
    write("Colours", "MessageFG", Hex(State.MessageFG));
    write("Colours", "MessageBG", Hex(State.MessageBG));

    write("Fonts", "Facename", State.Facename);
    write("Fonts", "PointSize", number(State.PointSize));
}
