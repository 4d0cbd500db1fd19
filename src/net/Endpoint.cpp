/*
 * Sets up the socket in a fixed order: open, bind, then allow broadcast. Each failure there shows
 * its error box and returns 0. It then records the machine's own addresses in LocalAddressList. A
 * failure in that part still shows a box but returns 1, because the socket is already usable.
 */
#include "net/Endpoint.h"

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/ErrorBox.h"
#include "app/ProgramState.h"
#include "app/Texts.h"
#include "platform/UdpSocket.h"
#include "platform/WinError.h"

int InitNetwork() {
    const int socket = OpenUdpSocket();
    if (socket < 0) {
        ErrorBox(FormatResText(TextId::SocketError, WSAGetLastError()));
        return 0;
    }
    State.Socket = socket;
    // The any-address; no address reuse, so a port holds one copy per machine.
    if (BindSocket(State.Socket, 0, Htons(State.Port)) < 0) {
        ErrorBox(FormatResText(TextId::BindError, WSAGetLastError()));
        return 0;
    }
    if (SetBroadcast(State.Socket, 1) < 0) {
        ErrorBox(FormatResText(TextId::BroadcastOptionError, WSAGetLastError()));
        return 0;
    }

    char hostName[1024];
    std::memset(hostName, 0, sizeof hostName);
    if (GetHostName(hostName, sizeof hostName) < 0) {
        ErrorBox(FormatResText(TextId::HostNameError, WSAGetLastError()));
        // With no addresses recorded, the receiver's own-address filter matches nothing, so this
        // machine's own datagrams are not dropped.
        return 1;
    }
    const std::optional<std::vector<uint32_t>> addresses = GetHostByName(hostName);
    if (!addresses) {
        ErrorBox(LoadResText(TextId::BadHostLookup));
        return 1;
    }
    for (const uint32_t address : *addresses) {
        // A failed append leaves that address unfiltered.
        State.LocalAddressList->Append(std::make_unique<uint32_t>(address));
    }
    return 1;
}
