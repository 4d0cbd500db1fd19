/*
 * Wraps POSIX UDP sockets in calls that return -1 on failure and record a translated errno with
 * WSASetLastError through Fail. Receives never block, because they use MSG_DONTWAIT;
 * WaitForDatagram waits instead, polling the socket together with an optional WakeEvent eventfd
 * that another thread can signal. ReceiveFrom and ReceiveBatch report a datagram longer than its
 * buffer as an error or a -1 length, never as a cut copy. A lookup of the machine's own name is
 * answered from its up, non-loopback interfaces, and any other name goes to LookupHostName.
 */
#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/capability.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Resolver.h"
#include "platform/WinError.h"

namespace {

// errno is read first, before any other call can change it, and returning -1 lets failing paths
// end with return Fail().
int Fail() {
    WSASetLastError(SocketErrorFromErrno(errno));
    return -1;
}

sockaddr_in ToSockaddr(uint32_t address, uint16_t port) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = address;
    // Address and port are stored as given, because both already come in network byte order.
    in.sin_port = port;
    return in;
}

}  // namespace

int OpenUdpSocket() {
    // SOCK_CLOEXEC sets close-on-exec at creation, with no gap in which an exec could inherit the
    // socket.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) return Fail();
    if (fd == 0) {
        // The program takes descriptor 0 for "no socket": move it out of the way.
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
        // close may change errno, so the failure code of the copy is saved first and restored for
        // Fail.
        const int error = errno;
        // Descriptor 0 is closed whether or not the copy worked, so 0 is never returned.
        close(fd);
        if (moved < 0) {
            errno = error;
            return Fail();
        }
        fd = moved;
    }
    return fd;
}

int BindSocket(int socket, uint32_t address, uint16_t port) {
    const sockaddr_in in = ToSockaddr(address, port);
    // This checks that sockaddr_in has the 16-byte length that the header promises.
    static_assert(sizeof in == 16);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0) return Fail();
    return 0;
}

int SetBroadcast(int socket, int enable) {
    // Any nonzero enable turns broadcast on.
    const int32_t value = enable;
    if (setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) != 0) return Fail();
    return 0;
}

uint16_t SocketPort(int socket) {
    sockaddr_in in{};
    socklen_t length = sizeof in;
    // An unbound socket also reads back port 0.
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&in), &length) != 0) return 0;
    return ntohs(in.sin_port);
}

int SendTo(int socket, const void* data, size_t length, const PeerAddress& to) {
    const sockaddr_in in = ToSockaddr(to.Address, to.Port);
    // MSG_NOSIGNAL keeps a send error from raising SIGPIPE.
    const ssize_t sent = sendto(socket, data, length, MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&in), sizeof in);
    if (sent < 0) return Fail();
    return static_cast<int>(sent);
}

int ReceiveFrom(int socket, char* buffer, size_t capacity, PeerAddress& from) {
    sockaddr_in in{};
    // recvmsg is used so that the returned msg_flags can also be checked for MSG_TRUNC.
    iovec part{buffer, capacity};
    msghdr message{};
    message.msg_name = &in;
    message.msg_namelen = sizeof in;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // MSG_TRUNC makes the kernel report the datagram's real length, so that a
    // datagram longer than the buffer is noticed instead of being cut silently.
    const ssize_t length = recvmsg(socket, &message, MSG_TRUNC | MSG_DONTWAIT);
    if (length < 0) return Fail();
    // Example: with capacity 512 and a 600-byte datagram, 512 bytes are copied, 600 is returned
    // and MSG_TRUNC is set, so the call fails with the code for EMSGSIZE. The datagram is off the
    // socket either way.
    if ((message.msg_flags & MSG_TRUNC) != 0 || static_cast<size_t>(length) > capacity) {
        WSASetLastError(SocketErrorFromErrno(EMSGSIZE));
        return -1;
    }
    // from is written only for a datagram that fit.
    from.Address = in.sin_addr.s_addr;
    from.Port = in.sin_port;
    return static_cast<int>(length);
}

int ReceiveBatch(int socket, DatagramSlot* slots, int count) {
    // The stack arrays hold 64 entries, so larger counts are clamped and a busy socket may need
    // several calls to drain; a count of 0 or less returns 0 without a system call.
    constexpr int kMost = 64;
    if (count > kMost) count = kMost;
    if (count <= 0) return 0;
    sockaddr_in sources[kMost];
    iovec parts[kMost];
    mmsghdr messages[kMost];
    for (int k = 0; k < count; ++k) {
        // Each slot gets its own address buffer and iovec, and msg_namelen is set for each,
        // because the kernel overwrites it with the real length.
        sources[k] = sockaddr_in{};
        parts[k] = iovec{slots[k].Data, slots[k].Capacity};
        messages[k] = mmsghdr{};
        messages[k].msg_hdr.msg_name = &sources[k];
        messages[k].msg_hdr.msg_namelen = sizeof sources[k];
        messages[k].msg_hdr.msg_iov = &parts[k];
        messages[k].msg_hdr.msg_iovlen = 1;
    }
    // As in ReceiveFrom, MSG_TRUNC makes the kernel report each datagram's real
    // length, so that one longer than its buffer is noticed and not cut silently.
    const int got =
        recvmmsg(socket, messages, static_cast<unsigned>(count), MSG_TRUNC | MSG_DONTWAIT, nullptr);
    // With nothing waiting, recvmmsg fails with EAGAIN, so an empty socket gives -1, not 0.
    if (got < 0) return Fail();
    for (int k = 0; k < got; ++k) {
        DatagramSlot& slot = slots[k];
        // Under MSG_TRUNC, msg_len holds the full length, so the size test also catches a datagram
        // longer than Capacity.
        const bool cut =
            (messages[k].msg_hdr.msg_flags & MSG_TRUNC) != 0 || messages[k].msg_len > slot.Capacity;
        slot.Length = cut ? -1 : static_cast<int>(messages[k].msg_len);
        // The sender is filled in even for a dropped datagram.
        slot.From.Address = sources[k].sin_addr.s_addr;
        slot.From.Port = sources[k].sin_port;
    }
    return got;
}

namespace {

// Whether the process may raise a receive buffer past the system's cap.
bool MayPassBufferCap() {
    // capget version 3 fills two 32-bit words, and pid 0 means the calling thread; CAP_TO_INDEX
    // and CAP_TO_MASK pick the word and bit of CAP_NET_ADMIN.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    return (data[CAP_TO_INDEX(CAP_NET_ADMIN)].effective & CAP_TO_MASK(CAP_NET_ADMIN)) != 0;
}

}  // namespace

int SetReceiveBuffer(int socket, int bytes) {
    const int32_t value = bytes;
    // SO_RCVBUFFORCE is tried only with the capability; without it, or if it fails, SO_RCVBUF is
    // used, which the kernel caps at the system maximum without an error.
    const bool forced = MayPassBufferCap() &&
                        setsockopt(socket, SOL_SOCKET, SO_RCVBUFFORCE, &value, sizeof value) == 0;
    if (!forced && setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &value, sizeof value) != 0) {
        return Fail();
    }
    // The size is read back because the kernel doubles it after capping. With a cap of 200000, a
    // request of 100000 reads back as 200000, and one of 300000 reads back as 400000.
    return ReceiveBufferSize(socket);
}

int ReceiveBufferSize(int socket) {
    int32_t value = 0;
    socklen_t length = sizeof value;
    if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &value, &length) != 0) return Fail();
    return value;
}

WakeEvent::WakeEvent() {
    // The counter starts at 0, which is unsignalled; EFD_NONBLOCK makes Signal's write return at
    // once even when the counter is full.
    Fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // When eventfd fails, Fd stays -1, so Signal does nothing and WaitForDatagram polls the socket
    // alone.
    if (Fd < 0) SetLastError(FileErrorFromErrno(errno));
}

WakeEvent::~WakeEvent() {
    if (Fd >= 0) close(Fd);
}

void WakeEvent::Signal() {
    if (Fd < 0) return;
    const uint64_t one = 1;
    // A full counter already wakes the waiter; the result needs no check.
    [[maybe_unused]] const ssize_t n = write(Fd, &one, sizeof one);
}

WaitResult WaitForDatagram(int socket, const WakeEvent* wake, int timeoutMs) {
    // With no usable wake, count is 1, so the second entry is never passed to poll.
    pollfd fds[2] = {{socket, POLLIN, 0}, {wake ? wake->Handle() : -1, POLLIN, 0}};
    const nfds_t count = wake && wake->Valid() ? 2 : 1;
    for (;;) {
        const int ready = poll(fds, count, timeoutMs);
        if (ready < 0) {
            // After a signal, poll restarts with the full timeout, so the total wait can run past
            // timeoutMs.
            if (errno == EINTR) continue;
            Fail();
            return WaitResult::Failed;
        }
        if (ready == 0) return WaitResult::TimedOut;
        // The wake is tested before the socket, so it wins even when a datagram is waiting. It is
        // never read here, so later waits also return Woken at once.
        if (count == 2 && (fds[1].revents & POLLIN) != 0) return WaitResult::Woken;
        // POLLNVAL means the socket descriptor is not open, which is reported with the code for
        // EBADF.
        if ((fds[0].revents & POLLNVAL) != 0) {
            WSASetLastError(SocketErrorFromErrno(EBADF));
            return WaitResult::Failed;
        }
        // Errors pending on the socket are collected by the receive that follows.
        return WaitResult::Readable;
    }
}

int GetHostName(char* buffer, size_t length) {
    if (gethostname(buffer, length) != 0) return Fail();
    return 0;
}

std::optional<std::vector<uint32_t>> LocalInterfaceAddresses() {
    ifaddrs* list = nullptr;
    // On failure list is not set, so there is nothing to free.
    if (getifaddrs(&list) != 0) {
        Fail();
        return std::nullopt;
    }
    std::vector<uint32_t> addresses;
    for (const ifaddrs* p = list; p != nullptr; p = p->ifa_next) {
        if (p->ifa_addr == nullptr || p->ifa_addr->sa_family != AF_INET) continue;
        // An interface with several entries gives each address once, in list order.
        if ((p->ifa_flags & IFF_UP) == 0 || (p->ifa_flags & IFF_LOOPBACK) != 0) continue;
        sockaddr_in in{};
        std::memcpy(&in, p->ifa_addr, sizeof in);
        bool seen = false;
        for (const uint32_t a : addresses) seen = seen || a == in.sin_addr.s_addr;
        if (!seen) addresses.push_back(in.sin_addr.s_addr);
    }
    freeifaddrs(list);
    // INADDR_LOOPBACK is in host order, so htonl puts it in network order like the other entries.
    if (addresses.empty()) addresses.push_back(htonl(INADDR_LOOPBACK));
    return addresses;
}

std::optional<std::vector<uint32_t>> GetHostByName(const char* name) {
    if (name == nullptr) return std::nullopt;
    // own is zeroed and gethostname gets one byte less than its size, so the compare always sees a
    // terminated string even when the name is cut.
    char own[1024] = {};
    // If gethostname fails, this shortcut is skipped and the name goes to the resolver.
    if (gethostname(own, sizeof own - 1) == 0 && strcasecmp(name, own) == 0) {
        return LocalInterfaceAddresses();
    }
    std::vector<uint32_t> addresses = LookupHostName(name);
    if (addresses.empty()) {
        WSASetLastError(11001);  // host not found
        return std::nullopt;
    }
    return addresses;
}
