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

TEST_F(OemCodePageTest, CharactersWithoutAnOemFormBecomeQuestionMarks) {
    struct Case {
        int page;
        const char* window;
        const char* oem;
    };
    const Case cases[] = {
        {437, "\u20ac5", "?5"},                   // euro sign
        {437, "a\U0001F600b", "a?b"},             // a character outside the basic plane
        {850, "\u0416x", "?x"},                   // Cyrillic in a Western page
        {866, "\u00e9\u0416", "?\x86"},           // Latin accent in the Cyrillic page
        {437, "bad\xff\xfe utf8", "bad?? utf8"},  // bytes that are not UTF-8
        {437, "cut \xe2\x82", "cut ?"},           // a sequence cut at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oem);
        SetOemCodePage(c.page);
        EXPECT_EQ(CharToOem(c.window), c.oem);
    }
}

TEST_F(OemCodePageTest, EveryOemByteSurvivesTheRoundTrip) {
    for (const int page : {437, 850, 866}) {
        SCOPED_TRACE(page);
        SetOemCodePage(page);
        std::string all;
        for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
        EXPECT_EQ(CharToOem(OemToChar(all)), all);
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
