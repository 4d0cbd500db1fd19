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

// OEM bytes to window text. Every byte has a form; nothing is lost.
std::string OemToChar(std::string_view oem);
// Window text to OEM bytes. A character without an OEM form, and a byte that is
// not valid UTF-8, becomes '?'.
std::string CharToOem(std::string_view text);
