#pragma once

#include <cstdint>
#include <string>

// The multimedia command strings the alerts use, interpreted here:
//   open <file> [alias <name>] [wait]
//   play <name> [wait]
//   close <name>|all [wait]
// Keywords ignore case. The file may be written with or without double quotes and
// may contain blanks: without quotes it runs up to the last " alias ". A device
// opened without an alias is named by its file. Sounds go to Audio() (Audio.h), so
// "play" returns when the sound has ended, whether or not "wait" is given.

inline constexpr uint32_t MCIERR_UNRECOGNIZED_KEYWORD = 259;
inline constexpr uint32_t MCIERR_UNRECOGNIZED_COMMAND = 261;
inline constexpr uint32_t MCIERR_HARDWARE = 262;
inline constexpr uint32_t MCIERR_INVALID_DEVICE_NAME = 263;
inline constexpr uint32_t MCIERR_MISSING_COMMAND_STRING = 267;
inline constexpr uint32_t MCIERR_FILE_NOT_FOUND = 275;
inline constexpr uint32_t MCIERR_DUPLICATE_ALIAS = 289;
inline constexpr uint32_t MCIERR_MISSING_DEVICE_NAME = 292;
inline constexpr uint32_t MCIERR_INVALID_FILE = 296;

// Runs one command; 0 or an MCI error code.
uint32_t mciSendString(const std::string& command);

// Copies the text for an error code into the buffer, cut to fit with its
// terminating zero. False for a code that has no text (the buffer then holds the
// empty text) or a buffer of length 0.
bool mciGetErrorString(uint32_t code, char* buffer, uint32_t length);
