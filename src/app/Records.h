#pragma once

#include <cstdint>
#include <string>

// The element records of the program's lists. Texts are byte strings: names,
// user information and message texts in the OEM code page, addresses in dotted form.

// One roster entry; a Status of -1 marks one of the two group separators.
struct UserEntry {
    std::string Name;
    std::string Address;
    std::string System;
    int16_t Status = 0;
    std::string Info;
    uint32_t LastSeen = 0;
};

// Status codes: a user's own status and the one a reply carries. The status
// words "Online", "Away" and "DND" are indexed by them; -1 marks a separator.
inline constexpr int16_t SeparatorStatus = -1;
namespace UserStatus {
inline constexpr int16_t Online = 0;
inline constexpr int16_t Away = 1;
inline constexpr int16_t Dnd = 2;
}  // namespace UserStatus

// "Online", "Away" or "DND" for those codes; null for any other number.
constexpr const char* StatusWord(int16_t status) {
    constexpr const char* kWords[] = {"Online", "Away", "DND"};
    return (status >= UserStatus::Online && status <= UserStatus::Dnd) ? kWords[status] : nullptr;
}

// The PopUp and PlayMessage settings: which kind of incoming message raises the
// alert. No value covers both kinds.
namespace AlertOn {
inline constexpr int16_t Never = 0;
inline constexpr int16_t ToSelected = 1;  // messages to selected users (UM_USER_TO_MSG)
inline constexpr int16_t ToAll = 2;       // messages to all (UM_USER_MSG)
}  // namespace AlertOn

// The PlaySound setting: what the alert sounds.
namespace AlertSound {
inline constexpr int16_t None = 0;
inline constexpr int16_t File = 1;   // PlayFile through the MCI commands
inline constexpr int16_t Beeps = 2;  // the BeepFreq/BeepTime sequence
}  // namespace AlertSound

// One destination of the identity queries: an address text that InetAddr accepts.
struct HostEntry {
    std::string Address;
};

// One sent input line, as typed (window text, not converted).
struct HistoryEntry {
    std::string Line;
};
