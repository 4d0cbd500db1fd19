// The letter of a key for Alt+S and Alt+A: the active layout's Latin letter, else
// the first Latin layout's, else the key's place on a US keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/core/LetterKeys.h"

namespace {

// Layouts given by what the 26 letter places of a US keyboard type, in the order
// QWERTYUIOP ASDFGHJKL ZXCVBNM; other keys type nothing.
class FakeMap final : public KeyboardMap {
  public:
    // Each layout is a string of 26 characters in the place order above.
    explicit FakeMap(std::vector<std::u32string> layouts) : layouts_(std::move(layouts)) {}
    int Layouts() const override { return static_cast<int>(layouts_.size()); }
    // Finds the key's US letter, looks up its place in the order above and returns that layout's
    // character there. A key with no US letter types nothing, which is 0.
    uint32_t Symbol(int layout, uint32_t keycode) const override {
        static const std::string places = "QWERTYUIOPASDFGHJKLZXCVBNM";
        const char letter = UsLetterAt(keycode);
        const size_t at = letter != 0 ? places.find(letter) : std::string::npos;
        if (at == std::string::npos) return 0;
        const char32_t c = layouts_[static_cast<size_t>(layout)][at];
        // Latin letters keep their codes as symbols; others take the Unicode form.
        return c < 0x80 ? static_cast<uint32_t>(c) : 0x1000000u + static_cast<uint32_t>(c);
    }

  private:
    std::vector<std::u32string> layouts_;
};

const std::u32string kUs = U"qwertyuiopasdfghjklzxcvbnm";
// AZERTY by place: the US Q, A, W and Z places type a, q, z and w. The US M place types a comma,
// so that key has no letter.
const std::u32string kAzerty =
    U"azertyuiopqsdfghjkl"
    U"wxcvbn,";
const std::u32string kRussian = U"йцукенгшщзфывапролдячсмить";
// Greek has an ASCII semicolon at one place, yet is not counted as a Latin layout.
const std::u32string kGreek = U";ςερτυθιοπασδφγηξκλζχψωβνμ";

// The key code of the given US letter's place, taken from the code under test.
uint32_t Key(char usLetter) {
    return UsKeycodeOf(usLetter);
}

// A Cyrillic character in the Unicode symbol form that FakeMap returns.
uint32_t Cyrillic(char32_t c) {
    return 0x1000000u + static_cast<uint32_t>(c);
}

}  // namespace

TEST(LetterKeys, UsPlacesRoundTripForEveryLetter) {
    // Fixed key codes for four places, then the round trip for all 26 letters. Codes that are not
    // letter places give 0.
    EXPECT_EQ(Key('Q'), 24u);
    EXPECT_EQ(Key('A'), 38u);
    EXPECT_EQ(Key('S'), 39u);
    EXPECT_EQ(Key('Z'), 52u);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        EXPECT_EQ(UsLetterAt(Key(letter)), letter) << letter;
    }
    for (uint32_t notALetter : {0u, 7u, 9u, 23u, 34u, 35u, 36u, 47u, 59u, 65u, 300u}) {
        EXPECT_EQ(UsLetterAt(notALetter), 0) << notALetter;
    }
}

TEST(LetterKeys, LatinLayoutsAreKnownByTheirLetterKeys) {
    // Russian and Greek are not Latin, while AZERTY is, despite the comma at one letter place.
    const FakeMap map({kRussian, kAzerty, kGreek, kUs});
    EXPECT_FALSE(IsLatinLayout(map, 0));
    EXPECT_TRUE(IsLatinLayout(map, 1));
    EXPECT_FALSE(IsLatinLayout(map, 2));
    EXPECT_TRUE(IsLatinLayout(map, 3));
}

TEST(LetterKeys, TheRuleTakesTheActiveLatinLetterThenTheFirstLatinLayoutThenThePlace) {
    const FakeMap usRussian({kUs, kRussian});
    const FakeMap russianAzerty({kRussian, kAzerty});
    const FakeMap greekAzertyUs({kGreek, kAzerty, kUs});
    const FakeMap russianOnly({kRussian});
    const FakeMap greekRussian({kGreek, kRussian});
    const struct {
        const char* what;
        uint32_t symbol;
        uint32_t keycode;
        const KeyboardMap* map;
        char letter;
    } cases[] = {
        {"US layout, S", 's', Key('S'), &usRussian, 'S'},
        {"Shift or Caps Lock gives the capital", 'S', Key('S'), &usRussian, 'S'},
        {"AZERTY active: the key labelled A", 'a', Key('Q'), &russianAzerty, 'A'},
        {"AZERTY active: the US A place types Q", 'q', Key('A'), &russianAzerty, 'Q'},
        {"Russian active, US in the map: the S key", Cyrillic(U'ы'), Key('S'), &usRussian, 'S'},
        {"Russian active, AZERTY in the map: AZERTY's A", Cyrillic(U'й'), Key('Q'), &russianAzerty,
         'A'},
        {"Russian active, AZERTY in the map: the US A place is Q", Cyrillic(U'ф'), Key('A'),
         &russianAzerty, 'Q'},
        {"the first Latin layout wins over a later one", 0x1000000u + U'ς', Key('W'),
         &greekAzertyUs, 'Z'},
        {"a key without a letter in the first Latin layout has none", Cyrillic(U'ь'), Key('M'),
         &russianAzerty, 0},
        {"no Latin layout: the key's place", Cyrillic(U'ы'), Key('S'), &russianOnly, 'S'},
        {"no Latin layout at all in the map: the place", 0x1000000u + U'α', Key('A'), &greekRussian,
         'A'},
        {"map unknown: the place", Cyrillic(U'ф'), Key('A'), nullptr, 'A'},
        {"no key code (a synthesised event): only the symbol", Cyrillic(U'ф'), 0, &usRussian, 0},
        {"a digit is no letter", '1', 10, &usRussian, 0},
    };
    // A Latin-letter symbol wins, uppercased; otherwise the key code is looked up in the map's
    // first Latin layout. For example, Greek ς on the W place with greek-AZERTY-US gives AZERTY's
    // z, so 'Z'. With no Latin layout or no map the US place decides, with key code 0 only the
    // symbol counts, and a digit gives 0.
    for (const auto& c : cases) {
        EXPECT_EQ(LetterOfKey(c.symbol, c.keycode, c.map), c.letter) << c.what;
    }
}
