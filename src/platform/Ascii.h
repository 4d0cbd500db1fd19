#pragma once

#include <string_view>

// Byte tests of the program's texts that look at ASCII alone. Settings keys, MCI
// words, user names and addresses compare without case for the letters A-Z only:
// the user's locale never changes a result, and OEM letters (bytes above 127) must
// match exactly.

// A blank is a space or a tab; line ends and other white space are not.
constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A-Z become a-z; every other byte stays.
constexpr char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

// The text without its leading and trailing blanks.
constexpr std::string_view WithoutBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}
