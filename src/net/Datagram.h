#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Records.h"

// The four datagrams peers exchange: line-feed separated fields, the keyword
// first, ended by one NUL that is sent too. Builders return the exact bytes to
// send, NUL included; the other functions take the text without its NUL.

inline constexpr std::string_view kQueryUserId = "QueryUserId";
inline constexpr std::string_view kSendUserId = "SendUserId";
inline constexpr std::string_view kSendUserMsg = "SendUserMsg";
inline constexpr std::string_view kSendUserToMsg = "SendUserToMsg";

// The largest datagram a receiver accepts; a longer one is lost.
inline constexpr size_t kMaxDatagram = 1024;

enum class DatagramKind { Unknown, QueryUserId, SendUserId, SendUserMsg, SendUserToMsg };

// The text of a received datagram: up to its first NUL, or all size bytes when it
// has none (a datagram that fills the whole receive buffer).
std::string_view DatagramText(const char* data, size_t size);

// The kind by the keyword at the start of the text; what follows the keyword is
// not looked at.
DatagramKind RecognizeDatagram(std::string_view text);

std::string BuildQueryUserId();
std::string BuildUserId(std::string_view name, std::string_view system, int16_t status,
                        std::string_view info);
// kind is SendUserMsg or SendUserToMsg; the text is already in OEM form.
std::string BuildUserMessage(DatagramKind kind, std::string_view name, std::string_view text);

struct UserIdFields {
    std::string_view Name;
    std::string_view System;
    int16_t Status = 0;
    std::string_view Info;
};
// Splits an identity reply; nothing when one of its first three line feeds is missing.
std::optional<UserIdFields> SplitUserId(std::string_view text);

struct UserMessageFields {
    std::string_view Sender;
    std::string_view Text;
};
// Splits a message of either kind; nothing when one of its first two line feeds is missing.
std::optional<UserMessageFields> SplitUserMessage(std::string_view text);

// The roster entry an identity reply from source (network byte order) makes;
// null when the reply is malformed.
std::unique_ptr<UserEntry> UserEntryFromReply(std::string_view text, uint32_t source,
                                              uint32_t lastSeen);
