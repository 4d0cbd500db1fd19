#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The program's fixed user-facing texts, fetched by number. A number the table
// lacks gives the empty text.
std::string LoadResText(int32_t id);

// Formats a text of the table with printf-style arguments into at most 1023 bytes.
std::string FormatResText(int32_t id, ...);

// A heap copy of a text with its terminating zero; null gives null.
std::unique_ptr<char[]> DupString(const char* text);

// A heap cell holding one 16-bit number.
std::unique_ptr<int16_t> NewShort(int16_t value);

// Removes leading and trailing blanks and tabs in place; other white space stays.
void TrimBlanks(char* text);
void TrimBlanks(std::string& text);
