#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Virtual-key codes of the two recall keys.
inline constexpr int VK_UP = 38;
inline constexpr int VK_DOWN = 40;

// Up and Down in the input line walk SentHistory through HistoryCursor, whatever
// modifiers are held. Gives the text the input line must now show (the empty text
// when Down steps past the newest line), or nothing when the line keeps its text.
std::optional<std::string> HistoryKeyDown(int key);
