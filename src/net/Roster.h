#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/Records.h"
#include "net/ChatView.h"

// The most entries the roster holds, the two separators included: 65,534 users.
// A port holds one copy per machine, so even a /16 network, the widest one that a
// broadcast commonly reaches, lists no more users than it has host addresses; more
// can only be forged. The bound keeps the memory a flood of forged identities can
// take, and the work of the list box and the user information dialog, to that of
// the largest real network, with every row number within 16 bits like the online
// count, which on its own already caps the first group at 32,766 users.
inline constexpr int32_t kRosterLimit = 65536;

// Appends the "--- Online ---" and "--- Offline ---" separators to the empty
// roster, sets OnlineCount to 1 and adds their rows.
void CreateSeparators(ChatView& view);
// Files one identity reply (the roster takes ownership). A newcomer finds no room
// when the roster holds kRosterLimit entries or, if it is Online, when OnlineCount
// is at its largest; a listed user that would move into a full first group stays
// where it is, only stamped as seen.
void HandleUserId(ChatView& view, std::unique_ptr<UserEntry> entry);
// Removes the entry at index, with its row and the tray hint.
void RemoveUserAt(ChatView& view, int32_t index);
// Removes every user that leaving picks (never an entry of status -1), as
// RemoveUserAt would one at a time from the top: for each in roster order,
// farewell(entry) first, then its row at the index it has by then and the tray
// hint. The list itself closes up in one pass.
void RemoveUsersWhere(ChatView& view, const std::function<bool(const UserEntry&)>& leaving,
                      const std::function<void(const UserEntry&)>& farewell);
