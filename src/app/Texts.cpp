/*
 * Serves the program's fixed texts by number from a table built into the program and formats them
 * printf-style. It also offers small helpers that copy a text or a number onto the heap and trim
 * blanks from both ends of a text.
 */
#include "app/Texts.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/Ascii.h"

namespace {

struct TableEntry {
    int32_t id;
    const char* text;
};

// Searched front to back by LoadResText; each id must equal its TextId constant, and when two
// share an id the first wins.
constexpr TableEntry kStringTable[] = {
    {TextId::CreateThreadError, "CreateThread() error: return code = %u"},
    {TextId::WsaStartupError, "WSAStartup() error: %d"},
    {TextId::SocketError, "socket() error: %d"},
    {TextId::BindError, "bind() error: %d"},
    {TextId::BroadcastOptionError, "setsockopt(SO_BROADCAST) error: %d"},
    {TextId::HostNameError, "Error %d when getting local host name."},
    {TextId::BadHostLookup, "Bad host lookup."},
    {TextId::SendToError, "sendto() error"},
    {TextId::NoSelectedUsers, "No selected users"},
    {TextId::MciError, "MCI error (%d): %s"},
    {TextId::LogOpenError, "Could not open Log file, error %d"},
    {TextId::CaptionStart, "Vostel v1.6. User: "},
    {TextId::Banner, "Vostel v1.6 (c) 2003-2026 the Vostel developers. Free to use and share."},
    {TextId::ConfirmExit, "Are you sure you want to exit Vostel?"},
    {TextId::LogHeader, "\nVostel log started %02d/%02d/%d at %02d:%02d:%02d\n"},
};

}  // namespace

std::string LoadResText(int32_t id) {
    for (const auto& entry : kStringTable) {
        if (entry.id == id) return entry.text;
    }
    return {};
}

// An unknown id gives an empty format and so an empty result; the arguments must match the
// conversions of the format the id names.
std::string FormatResText(int32_t id, ...) {
    const std::string format = LoadResText(id);
    char buffer[1024];
    va_list args;
    va_start(args, id);
    // Output longer than 1023 bytes is cut there and still terminated; n is the untruncated
    // length, negative only on an encoding error.
    const int n = std::vsnprintf(buffer, sizeof buffer, format.c_str(), args);
    va_end(args);
    if (n < 0) return {};
    return buffer;
}

std::unique_ptr<char[]> DupString(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text, size);
    return copy;
}

std::unique_ptr<int16_t> NewShort(int16_t value) {
    return std::make_unique<int16_t>(value);
}

// text must be non-null and terminated. The part after the leading blanks moves to the front with
// its terminator, then trailing blanks are cut, so "  ab  " gives "ab".
void TrimBlanks(char* text) {
    size_t start = 0;
    while (IsBlank(text[start])) ++start;
    const size_t length = std::strlen(text + start);
    std::memmove(text, text + start, length + 1);
    if (length == 0) return;
    size_t end = length;
    while (end > 0 && IsBlank(text[end - 1])) --end;
    text[end] = '\0';
}

void TrimBlanks(std::string& text) {
    // A new string is built from WithoutBlanks' result and then moved into text.
    text = std::string(WithoutBlanks(text));
}
