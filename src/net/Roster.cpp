#include "net/Roster.h"

#include "app/ProgramState.h"
#include "platform/Ascii.h"
#include "platform/OemCodePage.h"

namespace {

bool AwayOrDnd(int16_t status) {
    return status == UserStatus::Away || status == UserStatus::Dnd;
}

int32_t FindUser(const UserEntry& reply) {
    const int32_t count = State.UserList->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        // The two group separators are never a peer, whatever a reply claims: a
        // forged reply from 0.0.0.0 must not replace one and break the groups.
        if (i == 0 || i == State.OnlineCount) continue;
        const UserEntry* entry = State.UserList->GetAt(i);
        // Names and addresses match whatever the case of the ASCII letters; every
        // other byte, OEM letters included, must be equal.
        if (SameIgnoringAsciiCase(entry->Name, reply.Name) &&
            SameIgnoringAsciiCase(entry->Address, reply.Address)) {
            return i;
        }
    }
    return NoIndex;
}

void AnnounceCount(ChatView& view) {
    if (State.EnableMonitor != 0) view.UpdateTrayHint(State.UserList->GetCount());
}

}  // namespace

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

void HandleUserId(ChatView& view, std::unique_ptr<UserEntry> entry) {
    const int32_t found = FindUser(*entry);
    if (found != NoIndex) {
        UserEntry* known = State.UserList->GetAt(found);
        if (known->Status == entry->Status ||
            (AwayOrDnd(known->Status) && AwayOrDnd(entry->Status))) {
            // Still in its group: only the stamp and the status word change. One
            // more than the count, so a confirmed user outlives a new one by a refresh.
            known->LastSeen = State.RefreshCount.load() + 1;
            known->Status = entry->Status;
            return;
        }
        // Crossing between the groups (or to or from an unknown status) replaces
        // the entry, which then takes the reply's name, system and information.
        RemoveUserAt(view, found);
    }

    int32_t position;
    if (entry->Status == UserStatus::Online) {
        position = 1;
    } else {
        position = State.OnlineCount + 1;
    }
    const std::string name = entry->Name;
    if (State.UserList->InsertAt(position, std::move(entry)) == NoIndex) return;
    if (position == 1) ++State.OnlineCount;
    view.ShowLine(name, "has connected", "");
    view.InsertRosterRow(position, OemToChar(name));
    AnnounceCount(view);
}

void RemoveUserAt(ChatView& view, int32_t index) {
    const UserEntry* entry = State.UserList->GetAt(index);
    if (entry == nullptr) return;
    if (entry->Status == UserStatus::Online) --State.OnlineCount;
    State.UserList->RemoveAt(index);
    view.DeleteRosterRow(index);
    AnnounceCount(view);
}
