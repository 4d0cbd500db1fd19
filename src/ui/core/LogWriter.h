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
// The log bytes of one pane line (window text): the line in the OEM code page,
// ended by a line feed. A line break inside it (a message may carry some) starts a
// continuation line that begins with a TAB, so that no message can write a line
// that passes for one of the log's own, an empty one included; a carriage return
// just before such a line feed belongs to the break. Every other byte below 0x20
// except the TAB, a lone carriage return among them, and 0x7F is written as '?',
// so that no escape sequence reaches a terminal that shows the log. Bytes 0x80 to
// 0xFF are letters of the OEM code page and stay.
std::string LogLineBytes(const std::string& windowLine);
// Appends one pane line (window text) while the log is open. A line is written
// whole, however long, with one write so that a killed process loses none.
void WriteChatLogLine(const std::string& windowLine);
// Closes the log; nothing is written to it afterwards.
void CloseChatLog();
bool ChatLogIsOpen();
