/*
 * Tests the text helpers. LoadResText maps a number to a fixed text and gives an empty one for
 * numbers it does not know. FormatResText fills a text's printf-style fields into a 1024-byte
 * buffer. DupString, NewShort and TrimBlanks are checked on their edge cases.
 */
#include "app/Texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Texts, TableHoldsTheProgramsTextsByNumber) {
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {
        {20, "CreateThread() error: return code = %u"},
        {25, "WSAStartup() error: %d"},
        {26, "socket() error: %d"},
        {27, "bind() error: %d"},
        {28, "setsockopt(SO_BROADCAST) error: %d"},
        {29, "Error %d when getting local host name."},
        {30, "Bad host lookup."},
        {40, "sendto() error"},
        {41, "No selected users"},
        {62, "MCI error (%d): %s"},
        {63, "Could not open Log file, error %d"},
        {70, "Vostel v1.6. User: "},
        {72, "Are you sure you want to exit Vostel?"},
        {73, "\nVostel log started %02d/%02d/%d at %02d:%02d:%02d\n"},
        {99, ""},
        {0, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Numbers without a text, including 0 and -1, give an empty string instead of failing.
        EXPECT_EQ(LoadResText(c.id), c.text);
    }
    // rfind at position 0 tests only that text 71 starts with this.
    EXPECT_EQ(LoadResText(71).rfind("Vostel v1.6 ", 0), 0u);
}

TEST(Texts, FormatsATextWithItsArguments) {
    EXPECT_EQ(FormatResText(27, 10048), "bind() error: 10048");
    EXPECT_EQ(FormatResText(62, 263, "The specified device is not open."),
              "MCI error (263): The specified device is not open.");
    EXPECT_EQ(FormatResText(73, 14, 12, 2003, 9, 5, 7),
              "\nVostel log started 14/12/2003 at 09:05:07\n");
    // A long argument is cut to the 1024-byte buffer, never overrun.
    const std::string longText(5000, 'x');
    // The buffer keeps its last byte for the terminating zero, so 1024 bytes hold at most 1023
    // characters.
    EXPECT_EQ(FormatResText(62, 1, longText.c_str()).size(), 1023u);
}

TEST(Texts, DupStringCopiesWithTheTerminatingZero) {
    EXPECT_EQ(DupString(nullptr), nullptr);
    // An empty string still gets its own buffer, holding just the zero.
    const auto empty = DupString("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    const char original[] = "Lab3\xA0";
    const auto copy = DupString(original);
    EXPECT_NE(copy.get(), original);
    // sizeof counts the source array's terminating zero, so the comparison checks that the zero
    // was copied too, along with the byte above 0x7F.
    EXPECT_EQ(std::memcmp(copy.get(), original, sizeof original), 0);
}

TEST(Texts, NewShortHoldsTheValue) {
    EXPECT_EQ(*NewShort(-1), -1);
    EXPECT_EQ(*NewShort(4464), 4464);
}

TEST(Texts, TrimBlanksRemovesOnlyBlanksAndTabsAtBothEnds) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {" \t word \t", "word"},  {"  two words  ", "two words"}, {"\t\t", ""},       {"", ""},
        {"text  \n", "text  \n"}, {"\ntext", "\ntext"},           {" \r\n ", "\r\n"}, {"x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        char buffer[64];
        std::strcpy(buffer, c.in);
        TrimBlanks(buffer);
        EXPECT_STREQ(buffer, c.out);
        std::string text = c.in;
        // The std::string overload must trim exactly as the char buffer overload does.
        TrimBlanks(text);
        EXPECT_EQ(text, c.out);
    }
}

}  // namespace
