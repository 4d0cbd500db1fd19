/*
 * Builds and parses the four peer datagrams. Builders join the keyword and the fields with line
 * feeds and append the NUL. A received text is first cut at its NUL by DatagramText, then
 * classified by its leading keyword, then split at its line feeds. The split fields are views into
 * the caller's text and live only as long as it does. UserEntryFromReply copies a split identity
 * reply into an owned roster entry.
 */
#include "net/Datagram.h"

#include <charconv>
#include <cstring>

#include "platform/Resolver.h"

namespace {

bool StartsWith(std::string_view text, std::string_view keyword) {
    // substr clamps the length, so a text shorter than the keyword compares unequal instead of
    // throwing.
    return text.substr(0, keyword.size()) == keyword;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a decimal number the way the C library's atoi does (leading white space,
// an optional sign, digits up to the first other byte, none giving 0) and keeps its
// low 16 bits. Working modulo 2^16 from the start gives those bits for any length
// of number without overflow.
int16_t ReadStatus(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint16_t value = 0;
    // Example: "70000" gives 70000 - 65536 = 4464, and "-1" gives 65535, read back as -1.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
    }
    if (negative) value = static_cast<uint16_t>(0u - value);
    return static_cast<int16_t>(value);
}

void AppendLine(std::string& out, std::string_view field) {
    out.push_back('\n');
    out.append(field);
}

}  // namespace

std::string_view DatagramText(const char* data, size_t size) {
    const void* nul = std::memchr(data, '\0', size);
    if (nul != nullptr) size = static_cast<size_t>(static_cast<const char*>(nul) - data);
    return {data, size};
}

DatagramKind RecognizeDatagram(std::string_view text) {
    // No keyword is a prefix of another, so the order of these tests does not change the result.
    if (StartsWith(text, kQueryUserId)) return DatagramKind::QueryUserId;
    if (StartsWith(text, kSendUserId)) return DatagramKind::SendUserId;
    if (StartsWith(text, kSendUserMsg)) return DatagramKind::SendUserMsg;
    if (StartsWith(text, kSendUserToMsg)) return DatagramKind::SendUserToMsg;
    return DatagramKind::Unknown;
}

std::string BuildQueryUserId() {
    // The NUL is part of the returned bytes, so size() already counts it for the send.
    std::string out(kQueryUserId);
    out.push_back('\0');
    return out;
}

std::string BuildUserId(std::string_view name, std::string_view system, int16_t status,
                        std::string_view info) {
    // An int16_t needs at most six characters ("-32768"). to_chars writes no terminator, so the
    // length is taken from the returned end.
    char number[8];
    const auto end = std::to_chars(number, number + sizeof number, int{status}).ptr;
    std::string out;
    // The 16 spare bytes cover four line feeds, up to six digits and the NUL.
    out.reserve(kSendUserId.size() + name.size() + system.size() + info.size() + 16);
    out.append(kSendUserId);
    AppendLine(out, name);
    AppendLine(out, system);
    AppendLine(out, std::string_view(number, static_cast<size_t>(end - number)));
    AppendLine(out, info);
    out.push_back('\0');
    return out;
}

std::string BuildUserMessage(DatagramKind kind, std::string_view name, std::string_view text) {
    const std::string_view keyword =
        kind == DatagramKind::SendUserToMsg ? kSendUserToMsg : kSendUserMsg;
    std::string out;
    // Three more bytes: two line feeds and the NUL.
    out.reserve(keyword.size() + name.size() + text.size() + 3);
    out.append(keyword);
    AppendLine(out, name);
    AppendLine(out, text);
    out.push_back('\0');
    return out;
}

std::optional<UserIdFields> SplitUserId(std::string_view text) {
    // Example: "SendUserId\nbob\nNT\n1\nhi" gives Name "bob", System "NT", Status 1 and Info "hi".
    // The status read stops at the fourth line feed because it is no digit.
    const size_t l1 = text.find('\n');
    if (l1 == std::string_view::npos) return std::nullopt;
    const size_t l2 = text.find('\n', l1 + 1);
    if (l2 == std::string_view::npos) return std::nullopt;
    const size_t l3 = text.find('\n', l2 + 1);
    if (l3 == std::string_view::npos) return std::nullopt;
    UserIdFields fields;
    fields.Name = text.substr(l1 + 1, l2 - l1 - 1);
    fields.System = text.substr(l2 + 1, l3 - l2 - 1);
    fields.Status = ReadStatus(text.substr(l3 + 1));
    const size_t l4 = text.find('\n', l3 + 1);
    // Without a fourth line feed Info stays empty; with one it keeps everything after it, later
    // line feeds included.
    if (l4 != std::string_view::npos) fields.Info = text.substr(l4 + 1);
    return fields;
}

std::optional<UserMessageFields> SplitUserMessage(std::string_view text) {
    const size_t l1 = text.find('\n');
    if (l1 == std::string_view::npos) return std::nullopt;
    const size_t l2 = text.find('\n', l1 + 1);
    if (l2 == std::string_view::npos) return std::nullopt;
    // The text keeps everything after the second line feed, further line feeds included.
    return UserMessageFields{text.substr(l1 + 1, l2 - l1 - 1), text.substr(l2 + 1)};
}

std::unique_ptr<UserEntry> UserEntryFromReply(std::string_view text, uint32_t source,
                                              uint32_t lastSeen) {
    const std::optional<UserIdFields> fields = SplitUserId(text);
    if (!fields) return nullptr;
    auto entry = std::make_unique<UserEntry>();
    entry->Name = fields->Name;
    entry->Address = InetNtoa(source);
    entry->System = fields->System;
    entry->Status = fields->Status;
    entry->Info = fields->Info;
    // The stamp comes from the caller; the receiver passes the current RefreshCount.
    entry->LastSeen = lastSeen;
    return entry;
}
