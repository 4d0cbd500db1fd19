/*
 * Turns a key event into the letter 'A' to 'Z' for the Alt+letter keys. A Latin symbol is used
 * directly; otherwise the key code is looked up in the first layout of the map that is mostly
 * Latin, and without a map in a fixed table of three US letter rows. UsKeycodeOf and UsLetterAt
 * read that table in its two directions, and IsLatinLayout judges a layout by asking the map for
 * the symbol at each US letter place.
 */
#include "ui/core/LetterKeys.h"

#include <cstring>

namespace {

// The three letter rows of a US keyboard; each row's kernel key codes run on from
// the first.
struct Row {
    uint32_t first;
    const char* letters;
};
constexpr Row kUsRows[] = {{16, "QWERTYUIOP"}, {30, "ASDFGHJKL"}, {44, "ZXCVBNM"}};
constexpr uint32_t kXkbOffset = 8;

}  // namespace

char LatinLetter(uint32_t symbol) {
    if (symbol >= 'a' && symbol <= 'z') return static_cast<char>(symbol - 'a' + 'A');
    if (symbol >= 'A' && symbol <= 'Z') return static_cast<char>(symbol);
    return 0;
}

uint32_t UsKeycodeOf(char letter) {
    for (const Row& row : kUsRows) {
        // The '\0' test is needed because strchr finds the terminating NUL, which would give a key
        // code just past the row's last letter.
        if (const char* at = std::strchr(row.letters, letter); at != nullptr && letter != '\0') {
            // Example: 'S' is at index 1 of the row starting at 30, so 30 + 1 + 8 = 39.
            return row.first + static_cast<uint32_t>(at - row.letters) + kXkbOffset;
        }
    }
    return 0;
}

char UsLetterAt(uint32_t keycode) {
    // Codes below the offset have no kernel code, and the unsigned subtraction would wrap.
    if (keycode < kXkbOffset) return 0;
    const uint32_t code = keycode - kXkbOffset;
    for (const Row& row : kUsRows) {
        if (code >= row.first && code < row.first + std::strlen(row.letters)) {
            return row.letters[code - row.first];
        }
    }
    return 0;
}

bool IsLatinLayout(const KeyboardMap& map, int layout) {
    int latin = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (LatinLetter(map.Symbol(layout, UsKeycodeOf(letter))) != 0) ++latin;
    }
    // More than 13 of the 26 places, so a layout with exactly half Latin letters does not count.
    return latin > 13;
}

char LetterOfKey(uint32_t symbol, uint32_t keycode, const KeyboardMap* map) {
    if (const char letter = LatinLetter(symbol)) return letter;
    // Without a key code there is no place on the keyboard to look up.
    if (keycode == 0) return 0;
    if (map != nullptr) {
        for (int layout = 0; layout < map->Layouts(); ++layout) {
            // Only the first Latin layout is asked; if it types no Latin letter at this key the
            // result is 0, with no US fallback.
            if (IsLatinLayout(*map, layout)) return LatinLetter(map->Symbol(layout, keycode));
        }
    }
    return UsLetterAt(keycode);
}
