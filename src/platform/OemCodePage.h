#pragma once

#include <string>
#include <string_view>

// Names, user information and message texts are kept in the OEM code page of the
// user's locale and turned into window text (UTF-8) only for display. The OEM page
// is the one Windows would use for the locale's language: 437 by default.
int OemCodePage();
// The OEM page for a locale name such as "ru_RU.UTF-8"; "C" and unknown give 437.
int OemCodePageForLocale(std::string_view locale);
// Chooses the page explicitly (tests); 0 goes back to the locale's page.
void SetOemCodePage(int codePage);

// OEM bytes to window text. Every byte the page defines has a form; the few it
// leaves undefined read as '?'.
std::string OemToChar(std::string_view oem);
// Window text to OEM bytes, as Windows converts it: a character without an exact
// form takes its best fit in the page (« becomes '<', — becomes '-'), one with
// neither becomes '?', and so does each broken piece of text that is not UTF-8.
std::string CharToOem(std::string_view text);
