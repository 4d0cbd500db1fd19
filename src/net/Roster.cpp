#include "net/Roster.h"

#include "app/ProgramState.h"

void CreateSeparators(ChatView& view) {
    for (const char* label : {"--- Online ---", "--- Offline ---"}) {
        auto entry = std::make_unique<UserEntry>();
        entry->Name = label;
        entry->Address = "0.0.0.0";
        entry->Status = SeparatorStatus;
        const int32_t index = State.UserList->GetCount();
        State.UserList->Append(std::move(entry));
        view.InsertRosterRow(index, label);
    }
    State.OnlineCount = 1;
}

void HandleUserId(ChatView&, std::unique_ptr<UserEntry>) {}

void RemoveUserAt(ChatView&, int32_t) {}
