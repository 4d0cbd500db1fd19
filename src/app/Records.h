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

inline constexpr int16_t SeparatorStatus = -1;

// One destination of the identity queries: an address text that InetAddr accepts.
struct HostEntry {
    std::string Address;
};

// One sent input line, as typed (window text, not converted).
struct HistoryEntry {
    std::string Line;
};
