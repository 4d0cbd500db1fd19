#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The main window's bounds when the settings are written back.
struct WindowBounds {
    int32_t x = 0, y = 0, cx = 0, cy = 0;
};

// Raised when a key of the settings file cannot be written: "Unable to write to <path>".
class SettingsWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Creates the empty roster, builds the system description and reads vostel.ini
// from ExeDir into the program state. Always 1.
int ReadSettings();
// Writes the settings back key by key; throws SettingsWriteError at the first key
// that cannot be written.
void WriteSettings(const WindowBounds& bounds);
