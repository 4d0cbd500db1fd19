/*
 * Wraps a UDP socket for tests. The constructor opens the socket and binds it to the given address
 * and port, where port 0 lets the system choose and Port reads the choice back; Receive waits up
 * to a timeout for one datagram.
 */
#include "loopback_peer_support.h"

#include "platform/Resolver.h"
#include "platform/Sockets.h"
#include "platform/UdpSocket.h"

LoopbackPeer::LoopbackPeer(const std::string& address, uint16_t port) {
    Fd = OpenUdpSocket();
    if (Fd < 0) return;
    IsBound = BindSocket(Fd, InetAddr(address), Htons(port)) == 0;
}

LoopbackPeer::~LoopbackPeer() {
    if (Fd > 0) closesocket(Fd);
}

uint16_t LoopbackPeer::Port() const {
    return SocketPort(Fd);
}

std::optional<std::string> LoopbackPeer::Receive(int timeoutMs, PeerAddress* from) {
    if (WaitForDatagram(Fd, nullptr, timeoutMs) != WaitResult::Readable) return std::nullopt;
    char buffer[2048];
    PeerAddress source;
    const int n = ReceiveFrom(Fd, buffer, sizeof buffer, source);
    if (n < 0) return std::nullopt;
    if (from) *from = source;
    return std::string(buffer, static_cast<size_t>(n));
}
