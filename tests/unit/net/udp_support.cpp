/*
 * Backs the network tests with real UDP sockets on loopback addresses. A TestSocket binds to a
 * port the system chooses and trades datagrams with the code under test. CollectingSink takes what
 * the receiver thread posts and lets the test thread wait for a given number of items. Both of its
 * lists share one mutex and one condition variable, so every post wakes every waiter.
 */
#include "udp_support.h"

#include <gtest/gtest.h>

#include <bit>

#include "platform/Sockets.h"
#include "platform/WinError.h"

namespace {
// Upper bound on how long UserIds and Messages wait; after it they return whatever has arrived,
// possibly fewer items.
constexpr std::chrono::seconds kPatience(5);
}  // namespace

uint32_t Loopback(uint8_t last) {
    // Network byte order is the order of the dotted parts in memory.
    const uint8_t bytes[4] = {127, 0, 0, last};
    // For Loopback(2) the bytes in memory are 127, 0, 0, 2; on a little-endian machine the integer
    // reads 0x0200007F.
    return std::bit_cast<uint32_t>(bytes);
}

uint16_t FreeUdpPort() {
    TestSocket probe;
    return probe.Port();
}

TestSocket::TestSocket(uint32_t address) {
    Fd = OpenUdpSocket();
    EXPECT_GT(Fd, 0) << WSAGetLastError();
    // Port 0 lets the system choose a free port, which SocketPort then reads back.
    EXPECT_EQ(BindSocket(Fd, address, 0), 0) << WSAGetLastError();
    PortNumber = SocketPort(Fd);
}

TestSocket::~TestSocket() {
    closesocket(Fd);
}

void TestSocket::SendTo(uint16_t port, const std::string& bytes) const {
    const PeerAddress to{Loopback(), Htons(port)};
    ASSERT_EQ(::SendTo(Fd, bytes.data(), bytes.size(), to), static_cast<int>(bytes.size()))
        << WSAGetLastError();
}

std::optional<ReceivedDatagram> TestSocket::Receive(std::chrono::milliseconds wait) const {
    if (WaitForDatagram(Fd, nullptr, static_cast<int>(wait.count())) != WaitResult::Readable) {
        return std::nullopt;
    }
    char buffer[2048];
    ReceivedDatagram datagram;
    const int length = ReceiveFrom(Fd, buffer, sizeof buffer, datagram.From);
    if (length < 0) return std::nullopt;
    datagram.Bytes.assign(buffer, static_cast<size_t>(length));
    datagram.From.Port = Ntohs(datagram.From.Port);  // host order for the tests
    return datagram;
}

void CollectingSink::PostUserId(std::unique_ptr<UserEntry> entry) {
    {
        std::lock_guard guard(Lock);
        Entries.push_back(*entry);
    }
    Arrived.notify_all();
}

void CollectingSink::PostUserMessage(int message, std::unique_ptr<char[]> text) {
    {
        std::lock_guard guard(Lock);
        Texts.push_back({message, text.get()});
    }
    Arrived.notify_all();
}

std::vector<UserEntry> CollectingSink::UserIds(size_t count) {
    std::unique_lock guard(Lock);
    Arrived.wait_for(guard, kPatience, [&] { return Entries.size() >= count; });
    return Entries;
}

std::vector<CollectingSink::Message> CollectingSink::Messages(size_t count) {
    std::unique_lock guard(Lock);
    Arrived.wait_for(guard, kPatience, [&] { return Texts.size() >= count; });
    return Texts;
}
