#pragma once

#include <cstdint>
#include <memory>

#include "app/Records.h"
#include "net/ChatView.h"

// Appends the "--- Online ---" and "--- Offline ---" separators to the empty
// roster, sets OnlineCount to 1 and adds their rows.
void CreateSeparators(ChatView& view);
// Files one identity reply (the roster takes ownership).
void HandleUserId(ChatView& view, std::unique_ptr<UserEntry> entry);
// Removes the entry at index, with its row and the tray hint.
void RemoveUserAt(ChatView& view, int32_t index);
