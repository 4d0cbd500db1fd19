#pragma once

#include <cstdint>
#include <string>

#include "platform/LocalTime.h"

// The chat log on State.LogHandle: one header per run, then every shown line in
// the order of display, as OEM bytes ending in a single line feed.

// The run's header, text 73 formatted with the local date and time; no conversion.
std::string FormatLogHeader(const SystemTime& now);
// Opens State.LogFile at its end and writes the header. Returns 0, or the Windows
// error code when the file cannot be opened; logging is then switched off
// (EnableLog 0) so that it is also saved off.
uint32_t OpenChatLog();
// Appends one pane line (window text) while the log is open. A line is written
// whole, however long, with one write so that a killed process loses none.
void WriteChatLogLine(const std::string& windowLine);
// Closes the log; nothing is written to it afterwards.
void CloseChatLog();
bool ChatLogIsOpen();
