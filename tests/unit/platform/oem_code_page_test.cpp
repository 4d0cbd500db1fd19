#include <gtest/gtest.h>

#include <string>

#include "platform/OemCodePage.h"

namespace {

class OemCodePageTest : public ::testing::Test {
  protected:
    void TearDown() override { SetOemCodePage(0); }
};

TEST_F(OemCodePageTest, ConvertsCharactersOfEachPage) {
    struct Case {
        int page;
        const char* window;  // UTF-8
        const char* oem;
    };
    const Case cases[] = {
        {437, "caf\u00e9", "caf\x82"},
        {437, "\u00fc\u00c7\u00bd\u2591\u03b1", "\x81\x80\xab\xb0\xe0"},
        {437, "plain ASCII ~", "plain ASCII ~"},
        {850, "\u00e9\u00d8\u00f5", "\x82\x9d\xe4"},
        {866, "\u0416\u044f\u0401", "\x86\xef\xf0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + c.window);
        SetOemCodePage(c.page);
        EXPECT_EQ(CharToOem(c.window), c.oem);
        EXPECT_EQ(OemToChar(c.oem), c.window);
    }
}

// A character without an exact form goes out as the byte Windows picks for it,
// so a peer on a Windows copy reads the same bytes.
TEST_F(OemCodePageTest, CharactersWithoutAnExactFormTakeTheirBestFit) {
    struct Case {
        int page;
        const char* window;  // UTF-8
        const char* oem;
    };
    const Case cases[] = {
        // «Привет» — ok
        {866, "\u00ab\u041f\u0440\u0438\u0432\u0435\u0442\u00bb \u2014 ok",
         "<\x8f\xe0\xa8\xa2\xa5\xe2> - ok"},
        {866, "\u00fc\u00e9\u201cx\u201d", "ue\"x\""},
        // Exact control characters among fitted ones are kept as they are.
        {866, "\u00ab\t\u00bb\r\n\x01\x7f", "<\t>\r\n\x01\x7f"},
        {437, "\u201cquoted\u201d \u2013 dash", "\"quoted\" - dash"},
        {437, "\u017c \u0142 \u0107 \u2122", "z l c T"},
        // A fit need not be ASCII: capital alpha takes the small one's byte.
        {437, "\u0391\u03b1", "\xe0\xe0"},
        {850, "\u201cquoted\u201d \u2013 dash", "\"quoted\" - dash"},
        {850, "\u017c \u0142 \u0107 \u2122 \u03b1", "z l c T a"},
        {852, "\u2122 \u201d \u00c0", "t \" A"},
        {737, "\uff01\u037e", "!;"},
        {775, "\u00ea \u0130 \u2014 \u2122", "e I - t"},
        {857, "\u0100 \u0107 \u201c", "A c \""},
        {862, "\u00c0 \u017c \u2122", "A z T"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + c.window);
        SetOemCodePage(c.page);
        EXPECT_EQ(CharToOem(c.window), c.oem);
    }
}

TEST_F(OemCodePageTest, CharactersWithoutFormOrFitBecomeQuestionMarks) {
    struct Case {
        int page;
        const char* window;
        const char* oem;
    };
    const Case cases[] = {
        {437, "\u20ac5", "?5"},        // euro sign
        {437, "a\U0001F600b", "a?b"},  // a character outside the basic plane
        {850, "\u0416x", "?x"},        // Cyrillic in a Western page
        {866, "\u4e00\u0416", "?\x86"},
        {737, "\u201cx\u201d", "?x?"},  // quotes have no fit in the Greek page
        // Fits onto control bytes are left out: bullet, arrow, section sign.
        {437, "\u2022 \u2190 \u00a7", "? ? ?"},
        {850, "\u2022\u00a7", "?\xf5"},  // the section sign is exact here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oem);
        SetOemCodePage(c.page);
        EXPECT_EQ(CharToOem(c.window), c.oem);
    }
}

// Each broken piece counts as one character: a byte that begins no sequence, or
// the longest start of one that does not go on.
TEST_F(OemCodePageTest, TextThatIsNotUtf8GivesOneQuestionMarkPerBrokenPiece) {
    struct Case {
        const char* window;
        const char* oem;
    };
    const Case cases[] = {
        {"bad\xff\xfe utf8", "bad?? utf8"},
        {"cut \xe2\x82", "cut ?"},                    // cut at the end
        {"\xe2\x82x\xc3", "?x?"},                     // cut inside the text, and at the end
        {"\x80\xbf\xc3\xa9", "??\x82"},               // stray continuation bytes
        {"\xc0\xaf\xe0\x80\xaf", "?????"},            // overlong forms
        {"\xed\xa0\x80\xf4\x90\x80\x80", "???????"},  // a surrogate, past U+10FFFF
    };
    SetOemCodePage(437);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oem);
        EXPECT_EQ(CharToOem(c.window), c.oem);
    }
}

// Exact forms are the OEM-to-text direction read backwards: no fit may take the
// place of a byte's own character.
TEST_F(OemCodePageTest, EveryOemByteSurvivesTheRoundTripInEveryPage) {
    for (const int page : {437, 737, 775, 850, 852, 857, 862, 866}) {
        SCOPED_TRACE(page);
        SetOemCodePage(page);
        std::string defined;
        std::string undefined;
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::string text = OemToChar(byte);
            if (text == "?" && b != '?') {
                undefined += byte;
                continue;
            }
            EXPECT_EQ(CharToOem(text), byte) << "byte " << b;
            defined += byte;
        }
        EXPECT_EQ(CharToOem(OemToChar(defined)), defined);
        // Only the Turkish page leaves bytes without a character.
        EXPECT_EQ(undefined, page == 857 ? "\xd5\xe7\xf2" : "");
    }
}

TEST_F(OemCodePageTest, LongTextsConvertWhole) {
    SetOemCodePage(437);
    std::string window;
    std::string oem;
    for (int i = 0; i < 5000; ++i) {
        window += "\u00e9";
        oem += "\x82";
    }
    EXPECT_EQ(CharToOem(window), oem);
    EXPECT_EQ(OemToChar(oem), window);
}

TEST_F(OemCodePageTest, PageFollowsTheLocaleLanguage) {
    struct Case {
        const char* locale;
        int page;
    };
    const Case cases[] = {
        {"C", 437},           {"POSIX", 437},       {"", 437},
        {"en_US.UTF-8", 437}, {"de_DE.UTF-8", 850}, {"fr_FR", 850},
        {"pl_PL.UTF-8", 852}, {"ru_RU.UTF-8", 866}, {"uk_UA", 866},
        {"el_GR", 737},       {"lt_LT", 775},       {"tr_TR", 857},
        {"he_IL", 862},       {"ja_JP", 437},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(OemCodePageForLocale(c.locale), c.page);
    }
}

}  // namespace
