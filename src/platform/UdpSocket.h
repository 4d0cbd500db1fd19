#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The UDP calls of the original socket library over POSIX sockets. Every failing
// call returns a negative value and leaves the Windows code of the failure in
// WSAGetLastError().

// htons and ntohs: a port between host and network byte order.
constexpr uint16_t Htons(uint16_t port) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<uint16_t>((port >> 8) | (port << 8));
    }
    return port;
}
constexpr uint16_t Ntohs(uint16_t port) {
    return Htons(port);
}

// The far end of a datagram; both fields in network byte order.
struct PeerAddress {
    uint32_t Address = 0;
    uint16_t Port = 0;
};

// socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP): the descriptor, never 0, or -1.
int OpenUdpSocket();
// bind to address:port (network byte order) with an address length of 16.
int BindSocket(int socket, uint32_t address, uint16_t port);
// setsockopt(SOL_SOCKET, SO_BROADCAST) with a 4-byte integer value.
int SetBroadcast(int socket, int enable);
// The port the socket is bound to, in host byte order; 0 when unknown.
uint16_t SocketPort(int socket);
// sendto: one whole datagram of length bytes; the number sent or -1.
int SendTo(int socket, const void* data, size_t length, const PeerAddress& to);

// Receives one datagram of at most capacity bytes. A longer datagram is taken off
// the socket and dropped whole, like a receive whose buffer is too small: -1 with
// the message-size code. Returns the datagram length, or -1 on any failure.
int ReceiveFrom(int socket, char* buffer, size_t capacity, PeerAddress& from);

// One datagram of a batch: the caller's buffer of Capacity bytes, and what the
// receive put there. Length is -1 for a datagram longer than Capacity, which is
// taken off the socket and dropped whole, as ReceiveFrom drops it.
struct DatagramSlot {
    char* Data = nullptr;
    size_t Capacity = 0;
    int Length = 0;
    PeerAddress From;
};
// Takes up to count datagrams that wait on the socket, with one call and without
// waiting for more. The number of slots filled, or -1 on failure (nothing waiting
// included, with the would-block code).
int ReceiveBatch(int socket, DatagramSlot* slots, int count);

// Asks for a receive buffer of bytes. A process that may go past the system's cap
// (CAP_NET_ADMIN) gets it in full; any other gets as much as the cap allows. The
// size granted, as the system counts it (twice the bytes asked, bookkeeping
// included), or -1.
int SetReceiveBuffer(int socket, int bytes);
// The receive buffer's size as the system counts it, or -1.
int ReceiveBufferSize(int socket);

// Wakes a thread that waits for a datagram, from any other thread.
class WakeEvent {
  public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // False when the event could not be made; GetLastError() then holds the code.
    bool Valid() const { return Fd >= 0; }
    void Signal();
    int Handle() const { return Fd; }

  private:
    int Fd = -1;
};

enum class WaitResult { Readable, Woken, TimedOut, Failed };
// Waits until a datagram can be read from the socket or wake is signalled (a
// signalled event stays signalled); a negative timeout waits without end.
WaitResult WaitForDatagram(int socket, const WakeEvent* wake, int timeoutMs);

// gethostname into a buffer of length bytes; 0 or -1.
int GetHostName(char* buffer, size_t length);

// The addresses a host-name lookup gives, in network byte order. The machine's own
// name gives the IPv4 addresses of every interface that is up, loopback left out,
// or 127.0.0.1 alone when there is none, as the original system answers it; any
// other name goes to the resolver. Nothing when the name cannot be looked up.
std::optional<std::vector<uint32_t>> GetHostByName(const char* name);
// The own-name answer on its own.
std::optional<std::vector<uint32_t>> LocalInterfaceAddresses();
