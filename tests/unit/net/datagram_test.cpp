/*
 * Exercises the datagram helpers in both directions. The builders must reproduce the protocol's
 * worked examples byte for byte, DatagramText cuts a received buffer at its first NUL,
 * RecognizeDatagram picks the kind from a keyword prefix, and the splitters turn texts back into
 * fields. The same byte constants serve as expected builder output and, through TextOf, as split
 * input, so building and splitting are checked against one set of bytes.
 */
#include "net/Datagram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace std::string_literals;

namespace {

// The four datagrams of the protocol's worked examples, byte for byte.
const std::string kQueryBytes = "QueryUserId\0"s;
// Each constant uses the s literal suffix so the std::string keeps the closing NUL that the
// builders emit; without it the string would stop at the first NUL and every comparison would fail
// on length.
const std::string kUserIdBytes =
    "\x53\x65\x6e\x64\x55\x73\x65\x72\x49\x64\x0a\x4c\x61\x62\x33\x0a"
    "\x57\x69\x6e\x64\x6f\x77\x73\x20\x4e\x54\x20\x76\x35\x2e\x31\x20"
    "\x62\x75\x69\x6c\x64\x20\x32\x36\x30\x30\x0a\x31\x0a\x32\x6e\x64"
    "\x20\x66\x6c\x6f\x6f\x72\x00"s;
const std::string kUserMsgBytes =
    "\x53\x65\x6e\x64\x55\x73\x65\x72\x4d\x73\x67\x0a\x4c\x61\x62\x33"
    "\x0a\x48\x65\x6c\x6c\x6f\x20\x61\x6c\x6c\x00"s;
const std::string kUserToMsgBytes =
    "\x53\x65\x6e\x64\x55\x73\x65\x72\x54\x6f\x4d\x73\x67\x0a\x4c\x61"
    "\x62\x33\x0a\x4c\x75\x6e\x63\x68\x3f\x00"s;

// Passes the whole size, closing NUL included, so the splitters get the text exactly as
// DatagramText would hand it over from a received buffer.
std::string_view TextOf(const std::string& bytes) {
    return DatagramText(bytes.data(), bytes.size());
}

}  // namespace

TEST(DatagramBuild, WorkedExamplesByteForByte) {
    EXPECT_EQ(BuildQueryUserId(), kQueryBytes);
    // Twelve bytes: the eleven keyword characters plus the closing NUL.
    EXPECT_EQ(BuildQueryUserId().size(), 12u);
    EXPECT_EQ(BuildUserId("Lab3", "Windows NT v5.1 build 2600", 1, "2nd floor"), kUserIdBytes);
    EXPECT_EQ(kUserIdBytes.size(), 55u);
    EXPECT_EQ(BuildUserMessage(DatagramKind::SendUserMsg, "Lab3", "Hello all"), kUserMsgBytes);
    EXPECT_EQ(kUserMsgBytes.size(), 27u);
    EXPECT_EQ(BuildUserMessage(DatagramKind::SendUserToMsg, "Lab3", "Lunch?"), kUserToMsgBytes);
    EXPECT_EQ(kUserToMsgBytes.size(), 26u);
}

// Fields are joined by line feeds and closed with a NUL, so an empty last field still leaves its
// line feed in front of the NUL.
TEST(DatagramBuild, UserIdEdgeFields) {
    // An empty user information keeps the fourth line feed: the reply ends "\n\0".
    EXPECT_EQ(BuildUserId("A", "S", 0, ""), "SendUserId\nA\nS\n0\n\0"s);
    // Status is the signed 16-bit code in plain decimal.
    EXPECT_EQ(BuildUserId("A", "S", 2, "i"), "SendUserId\nA\nS\n2\ni\0"s);
    EXPECT_EQ(BuildUserId("A", "S", -32768, "i"), "SendUserId\nA\nS\n-32768\ni\0"s);
    // OEM bytes travel untouched.
    EXPECT_EQ(BuildUserId("\x8e\x99", "S", 0, "\xff"), "SendUserId\n\x8e\x99\nS\n0\n\xff\0"s);
}

// The length bounds the search: with no NUL the whole buffer is the text, and a NUL in the first
// byte gives an empty text even though bytes follow it.
TEST(DatagramText, EndsAtFirstNulOrAtBufferEnd) {
    EXPECT_EQ(DatagramText("ab\0cd", 5), "ab");
    EXPECT_EQ(DatagramText("abcd", 4), "abcd");  // no NUL: the whole buffer
    EXPECT_EQ(DatagramText("", 0), "");
    EXPECT_EQ(DatagramText("\0x", 2), "");
}

// Only the start of the text is compared, and case matters: any text that begins with a full
// keyword takes that kind, while a shorter prefix, a leading blank or a different case gives
// Unknown.
TEST(DatagramRecognize, ByKeywordPrefixOnly) {
    struct Case {
        std::string text;
        DatagramKind kind;
    };
    const Case cases[] = {
        {"QueryUserId", DatagramKind::QueryUserId},
        {"QueryUserIdAndMore\nstuff", DatagramKind::QueryUserId},
        {"QueryUserI", DatagramKind::Unknown},
        {"queryuserid", DatagramKind::Unknown},    // case matters
        {"SendUserId", DatagramKind::SendUserId},  // splitting rejects it later
        {"SendUserIdX\nn\ns\n0\n", DatagramKind::SendUserId},
        {"SendUserMsg\na\nb", DatagramKind::SendUserMsg},
        {"SendUserToMsg\na\nb", DatagramKind::SendUserToMsg},
        {"SendUserToMs", DatagramKind::Unknown},
        {"SendUser", DatagramKind::Unknown},
        {" QueryUserId", DatagramKind::Unknown},
        {"", DatagramKind::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecognizeDatagram(c.text), c.kind) << c.text;
    }
    // A NUL inside the keyword ends the text before the keyword is complete.
    const std::string cut = "Query\0UserId"s;
    // TextOf stops at the NUL, which leaves only the five characters before it, too short for any
    // keyword.
    EXPECT_EQ(RecognizeDatagram(TextOf(cut)), DatagramKind::Unknown);
}

TEST(DatagramSplit, UserIdWorkedExample) {
    const auto fields = SplitUserId(TextOf(kUserIdBytes));
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->Name, "Lab3");
    EXPECT_EQ(fields->System, "Windows NT v5.1 build 2600");
    EXPECT_EQ(fields->Status, 1);
    EXPECT_EQ(fields->Info, "2nd floor");
}

// Status is read the way the C library reads a number, then kept to its low 16 bits: leading white
// space is skipped, a sign is allowed, reading stops at the first non-digit, and no digits give 0.
// For example, 70000 is 65536 + 4464, so it gives 4464; 65535 gives -1; 4294967297 is 2^32 + 1, so
// it gives 1.
TEST(DatagramSplit, UserIdCases) {
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
        std::string name, system;
        int16_t status;
        std::string info;
    };
    // Fewer than three line feeds after the keyword is rejected. In the last case the fourth line
    // feed ends an empty status line, so the info starts at 5, while the number reading skips that
    // line feed as white space and also finds 5.
    const Case cases[] = {
        {"two line feeds", "SendUserId\nA\nS", false, "", "", 0, ""},
        {"one line feed", "SendUserId\nA", false, "", "", 0, ""},
        {"no line feed", "SendUserId", false, "", "", 0, ""},
        {"three line feeds: empty info", "SendUserId\nA\nS\n1", true, "A", "S", 1, ""},
        {"empty info after the fourth", "SendUserId\nA\nS\n2\n", true, "A", "S", 2, ""},
        {"empty name and system", "SendUserId\n\n\n0\ni", true, "", "", 0, "i"},
        {"bytes after the keyword ignored", "SendUserIdJUNK\nA\nS\n0\ni", true, "A", "S", 0, "i"},
        {"info keeps its line feeds", "SendUserId\nA\nS\n0\nl1\nl2\n", true, "A", "S", 0,
         "l1\nl2\n"},
        {"status cut to 16 bits", "SendUserId\nA\nS\n70000\ni", true, "A", "S", 4464, "i"},
        {"status 65535 reads as -1", "SendUserId\nA\nS\n65535\ni", true, "A", "S", -1, "i"},
        {"negative status", "SendUserId\nA\nS\n-2\ni", true, "A", "S", -2, "i"},
        {"plus sign", "SendUserId\nA\nS\n+1\ni", true, "A", "S", 1, "i"},
        {"status not a number", "SendUserId\nA\nS\nabc\ni", true, "A", "S", 0, "i"},
        {"empty status", "SendUserId\nA\nS\n", true, "A", "S", 0, ""},
        {"leading blanks and trailing bytes", "SendUserId\nA\nS\n \t7x\ni", true, "A", "S", 7, "i"},
        {"huge status keeps its low bits", "SendUserId\nA\nS\n4294967297\ni", true, "A", "S", 1,
         "i"},
        // The number is read past an empty status line, like the C library reads it.
        {"empty status line then digits", "SendUserId\nA\nS\n\n5\ni", true, "A", "S", 5, "5\ni"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fields = SplitUserId(c.text);
        // ASSERT ends the whole test on a wrong accept or reject, so no field is read from an
        // empty optional.
        ASSERT_EQ(fields.has_value(), c.accepted);
        if (!fields) continue;
        EXPECT_EQ(fields->Name, c.name);
        EXPECT_EQ(fields->System, c.system);
        EXPECT_EQ(fields->Status, c.status);
        EXPECT_EQ(fields->Info, c.info);
    }
}

// A message text needs two line feeds, one after the keyword and one after the sender. Everything
// past the second, line feeds included, is the body, and the keyword itself is not checked.
TEST(DatagramSplit, MessageCases) {
    struct Case {
        std::string text;
        bool accepted;
        std::string sender, body;
    };
    const Case cases[] = {
        {std::string(TextOf(kUserMsgBytes)), true, "Lab3", "Hello all"},
        {std::string(TextOf(kUserToMsgBytes)), true, "Lab3", "Lunch?"},
        {"SendUserMsg\nLab3", false, "", ""},
        {"SendUserMsg", false, "", ""},
        {"SendUserMsg\n\n", true, "", ""},
        {"SendUserMsg\nA\nline 1\nline 2", true, "A", "line 1\nline 2"},
        {"SendUserMsg\nMira\n", true, "Mira", ""},
        {"SendUserMsg\nMira\ntwo\nlines\n", true, "Mira", "two\nlines\n"},
        {"SendUserMsg\n", false, "", ""},
        {"", false, "", ""},
        // The keyword is not looked at: the receiver has recognised it already.
        {"anything\nMira\nx", true, "Mira", "x"},
        {"\n\n", true, "", ""},
        // OEM bytes pass as they are.
        {"SendUserMsg\n\x8e\x99\x9a\n\x80\xff", true, "\x8e\x99\x9a", "\x80\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto fields = SplitUserMessage(c.text);
        ASSERT_EQ(fields.has_value(), c.accepted);
        if (!fields) continue;
        EXPECT_EQ(fields->Sender, c.sender);
        EXPECT_EQ(fields->Text, c.body);
    }
}

// Info is the last field, so line feeds inside it survive the round trip, and the negative status
// comes back with its sign.
TEST(DatagramSplit, BuildThenSplitGivesTheFieldsBack) {
    const std::string reply = BuildUserId("N", "Unknow v6.1 build 0 (Linux 6.1.0)", -5, "a\nb");
    const auto id = SplitUserId(TextOf(reply));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->Name, "N");
    EXPECT_EQ(id->System, "Unknow v6.1 build 0 (Linux 6.1.0)");
    EXPECT_EQ(id->Status, -5);
    EXPECT_EQ(id->Info, "a\nb");

    const std::string message = BuildUserMessage(DatagramKind::SendUserToMsg, "N", "x\ny");
    EXPECT_EQ(RecognizeDatagram(TextOf(message)), DatagramKind::SendUserToMsg);
    const auto fields = SplitUserMessage(TextOf(message));
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->Sender, "N");
    EXPECT_EQ(fields->Text, "x\ny");
}

TEST(DatagramSplit, UserEntryFromReplyTakesTheSourceAddress) {
    const uint8_t source[4] = {198, 18, 0, 7};
    uint32_t address = 0;
    // memcpy lays the four bytes out in memory order, giving the address in network byte order,
    // which the entry renders as 198.18.0.7.
    std::memcpy(&address, source, 4);
    const auto entry = UserEntryFromReply(TextOf(kUserIdBytes), address, 42);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Name, "Lab3");
    EXPECT_EQ(entry->Address, "198.18.0.7");
    EXPECT_EQ(entry->System, "Windows NT v5.1 build 2600");
    EXPECT_EQ(entry->Status, 1);
    EXPECT_EQ(entry->Info, "2nd floor");
    EXPECT_EQ(entry->LastSeen, 42u);
    // With only two line feeds the split fails, so no entry is made.
    EXPECT_EQ(UserEntryFromReply("SendUserId\nA\nS", address, 0), nullptr);
}
