#include "net/Discovery.h"

#include "app/ProgramState.h"
#include "net/Datagram.h"
#include "net/Roster.h"
#include "platform/Resolver.h"
#include "platform/UdpSocket.h"

void RefreshUserList(ChatView& view) {
    // Expiry: a user goes at the first refresh that starts with the count at its
    // LastSeen + 3 or more; the separators stay whatever their stamp.
    const uint32_t count = State.RefreshCount.load();
    RemoveUsersWhere(
        view, [count](const UserEntry& entry) { return entry.LastSeen + 3u <= count; },
        [&view](const UserEntry& entry) { view.ShowLine(entry.Name, "has disconnected", ""); });

    const std::string query = BuildQueryUserId();
    for (int32_t h = 0; h < State.HostList->GetCount(); ++h) {
        const HostEntry* host = State.HostList->GetAt(h);
        const PeerAddress to{InetAddr(host->Address), Htons(State.Port)};
        SendTo(State.Socket, query.data(), query.size(), to);
    }
    State.RefreshCount.fetch_add(1);
}
