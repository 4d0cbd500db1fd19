#include "app/Texts.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

struct TableEntry {
    int32_t id;
    const char* text;
};

constexpr TableEntry kStringTable[] = {
    {20, "CreateThread() error: return code = %u"},
    {25, "WSAStartup() error: %d"},
    {26, "socket() error: %d"},
    {27, "bind() error: %d"},
    {28, "setsockopt(SO_BROADCAST) error: %d"},
    {29, "Error %d when getting local host name."},
    {30, "Bad host lookup."},
    {40, "sendto() error"},
    {41, "No selected users"},
    {62, "MCI error (%d): %s"},
    {63, "Could not open Log file, error %d"},
    {70, "Vostel v1.6. User: "},
    {71, "Vostel v1.6 (c) 2003-2026 the Vostel developers. Free to use and share."},
    {72, "Are you sure you want to exit Vostel?"},
    {73, "\nVostel log started %02d/%02d/%d at %02d:%02d:%02d\n"},
};

}  // namespace

std::string LoadResText(int32_t id) {
    for (const auto& entry : kStringTable) {
        if (entry.id == id) return entry.text;
    }
    return {};
}

std::string FormatResText(int32_t id, ...) {
    const std::string format = LoadResText(id);
    char buffer[1024];
    va_list args;
    va_start(args, id);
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

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
}  // namespace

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
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    const size_t last = text.find_last_not_of(" \t");
    text = text.substr(first, last - first + 1);
}
