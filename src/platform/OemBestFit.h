#pragma once

#include <span>

// What Windows gives, in one OEM page, for a character without an exact form
// there: its best fit, a printable byte. Built from res/oem-bestfit.
struct OemBestFit {
    char16_t character;
    unsigned char oem;
};

// The best fits of a page in ascending character order; empty for a page
// without a table.
std::span<const OemBestFit> OemBestFitTable(int codePage);
