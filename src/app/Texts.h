#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The numbers of the string table's texts.
namespace TextId {
inline constexpr int32_t CreateThreadError = 20;     // "CreateThread() error: return code = %u"
inline constexpr int32_t WsaStartupError = 25;       // "WSAStartup() error: %d"
inline constexpr int32_t SocketError = 26;           // "socket() error: %d"
inline constexpr int32_t BindError = 27;             // "bind() error: %d"
inline constexpr int32_t BroadcastOptionError = 28;  // "setsockopt(SO_BROADCAST) error: %d"
inline constexpr int32_t HostNameError = 29;         // "Error %d when getting local host name."
inline constexpr int32_t BadHostLookup = 30;         // "Bad host lookup."
inline constexpr int32_t SendToError = 40;           // "sendto() error"
inline constexpr int32_t NoSelectedUsers = 41;       // "No selected users"
inline constexpr int32_t MciError = 62;              // "MCI error (%d): %s"
inline constexpr int32_t LogOpenError = 63;          // "Could not open Log file, error %d"
inline constexpr int32_t CaptionStart = 70;          // "Vostel v1.6. User: "
inline constexpr int32_t Banner = 71;                // the pane's first line
inline constexpr int32_t ConfirmExit = 72;           // "Are you sure you want to exit Vostel?"
inline constexpr int32_t LogHeader = 73;             // the log's line at every start
}  // namespace TextId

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
