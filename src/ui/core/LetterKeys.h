#pragma once

#include <cstdint>

// The letter of a key for the window's Alt+letter keys, taken as a desktop's key
// codes give it whatever the layout: the letter the key types in the active
// layout when that is a Latin letter (on AZERTY the key labelled A is A); else the
// letter it carries in the first Latin layout of the keyboard map; else the letter
// at the key's place on a US keyboard. Symbols are XKB key symbols and key codes
// XKB key codes (the kernel's code plus 8), as X11 and Wayland report them.

// The first-level symbols of a keyboard map, layout by layout.
class KeyboardMap {
  public:
    virtual ~KeyboardMap() = default;
    virtual int Layouts() const = 0;
    virtual uint32_t Symbol(int layout, uint32_t keycode) const = 0;
};

// 'A' to 'Z' for a Latin letter symbol of either case, else 0.
char LatinLetter(uint32_t symbol);

// The key code of a letter's place on a US keyboard, 0 for no letter; and the
// letter at a key code's place, 0 for none.
uint32_t UsKeycodeOf(char letter);
char UsLetterAt(uint32_t keycode);

// A layout is Latin when most letter places of the keyboard type Latin letters.
bool IsLatinLayout(const KeyboardMap& map, int layout);

// symbol: what the key gives in the active layout; keycode: 0 when the event
// does not come from a keyboard; map: null when it is not known.
char LetterOfKey(uint32_t symbol, uint32_t keycode, const KeyboardMap* map);
