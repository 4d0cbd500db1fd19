#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/UdpSocket.h"

// A real UDP socket on a loopback address for the chat tests: every 127.x.y.z
// address reaches this machine, so several "peers" can share one port the way
// copies on a network share the program's port.
class LoopbackPeer {
  public:
    // Binds to address:port (host byte order; port 0 takes a free one).
    LoopbackPeer(const std::string& address, uint16_t port);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    bool Bound() const { return IsBound; }
    int Socket() const { return Fd; }
    uint16_t Port() const;
    // The next datagram's bytes (NUL included) within the timeout, or nothing.
    std::optional<std::string> Receive(int timeoutMs = 1000, PeerAddress* from = nullptr);

  private:
    int Fd = -1;
    bool IsBound = false;
};
