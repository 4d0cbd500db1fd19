#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The sent-line history: SentHistory holds the lines sent, oldest first, and
// HistoryCursor the place of the line the input line shows (the count of lines
// while it shows the line being typed). Sending adds to it, the input line's Up
// and Down keys walk it; nothing else touches either field.

// Virtual-key codes of the two recall keys.
inline constexpr int VK_UP = 38;
inline constexpr int VK_DOWN = 40;

// Keeps a sent line (window text, as typed) and puts the cursor past it. False
// when the list refuses the line; the cursor then stays.
bool RememberSentLine(const std::string& line);

// Up and Down in the input line walk SentHistory through HistoryCursor, whatever
// modifiers are held. Gives the text the input line must now show (the empty text
// when Down steps past the newest line), or nothing when the line keeps its text.
std::optional<std::string> HistoryKeyDown(int key);
