#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Resolver.h"
#include "platform/Sockets.h"
#include "platform/UdpSocket.h"
#include "platform/WinError.h"

namespace {

const uint32_t kLoopback = InetAddr("127.0.0.1");

// A socket bound to 127.0.0.1 on a free port.
struct BoundSocket {
    BoundSocket() {
        Fd = OpenUdpSocket();
        // Greater than zero, not just non-negative: descriptor 0 stands for no socket here.
        EXPECT_GT(Fd, 0);
        EXPECT_EQ(BindSocket(Fd, kLoopback, 0), 0);
        // Binding to port 0 lets the system choose the port. SocketPort reads it back in host
        // order, which is why Address() and the tests wrap it in Htons.
        Port = SocketPort(Fd);
    }
    ~BoundSocket() { closesocket(Fd); }
    PeerAddress Address() const { return {kLoopback, Htons(Port)}; }
    int Fd = -1;
    uint16_t Port = 0;
};

}  // namespace

TEST(UdpSocket, SecondBindOnAPortFailsWithAddressInUse) {
    BoundSocket first;
    const int second = OpenUdpSocket();
    ASSERT_GT(second, 0);
    // Address 0 binds every interface, which overlaps the loopback binding of first. The port is
    // passed in network order.
    EXPECT_EQ(BindSocket(second, 0, Htons(first.Port)), -1);
    // 10048 is the Winsock address-in-use code.
    EXPECT_EQ(WSAGetLastError(), 10048);
    closesocket(second);
}

TEST(UdpSocket, ReceiveTakesUpToTheBufferAndDropsLongerDatagramsWhole) {
    BoundSocket receiver;
    BoundSocket sender;
    // The sizes straddle the 1024-byte receive buffer. The trailing 1024 shows that a dropped long
    // datagram leaves no tail for the next receive.
    const std::vector<size_t> sizes = {0, 1, 1023, 1024, 1025, 4000, 1024};
    for (const size_t size : sizes) {
        // Each datagram's fill letter depends on its size, so a mixed-up datagram shows as wrong
        // content; for example, 1025 gives 'a' + 11 = 'l'.
        const std::string bytes(size, static_cast<char>('a' + size % 26));
        ASSERT_EQ(SendTo(sender.Fd, bytes.data(), bytes.size(), receiver.Address()),
                  static_cast<int>(size));
    }
    for (const size_t size : sizes) {
        SCOPED_TRACE(size);
        ASSERT_EQ(WaitForDatagram(receiver.Fd, nullptr, 5000), WaitResult::Readable);
        // One byte past the capacity handed to ReceiveFrom, which must stay zero.
        char buffer[1024 + 1];
        std::memset(buffer, 0, sizeof buffer);
        PeerAddress from;
        const int length = ReceiveFrom(receiver.Fd, buffer, 1024, from);
        if (size > 1024) {
            // Gone whole: the next receive gets the next datagram, not the rest.
            EXPECT_EQ(length, -1);
            // 10040 is the Winsock message-too-long code.
            EXPECT_EQ(WSAGetLastError(), 10040);
            continue;
        }
        ASSERT_EQ(length, static_cast<int>(size));
        EXPECT_EQ(std::string(buffer, size), std::string(size, static_cast<char>('a' + size % 26)));
        EXPECT_EQ(buffer[1024], '\0');
        EXPECT_EQ(from.Address, kLoopback);
        EXPECT_EQ(from.Port, Htons(sender.Port));
    }
    // A zero timeout returns at once, so this shows that every queued datagram, the dropped ones
    // included, has been consumed.
    EXPECT_EQ(WaitForDatagram(receiver.Fd, nullptr, 0), WaitResult::TimedOut);
}

TEST(UdpSocket, ABatchTakesEveryWaitingDatagramAndMarksTheLongOnes) {
    BoundSocket receiver;
    BoundSocket sender;
    const std::vector<size_t> sizes = {0, 1, 1023, 1024, 1025, 4000, 1024, 7};
    for (const size_t size : sizes) {
        const std::string bytes(size, static_cast<char>('a' + size % 26));
        ASSERT_EQ(SendTo(sender.Fd, bytes.data(), bytes.size(), receiver.Address()),
                  static_cast<int>(size));
    }
    ASSERT_EQ(WaitForDatagram(receiver.Fd, nullptr, 5000), WaitResult::Readable);
    // Ten slots for eight datagrams, so the returned count shows how many were waiting. Each
    // buffer keeps a guard byte after its 1024 bytes of capacity.
    std::vector<std::array<char, 1025>> buffers(10);
    std::vector<DatagramSlot> slots(10);
    for (size_t k = 0; k < slots.size(); ++k) {
        buffers[k].fill('\0');
        slots[k].Data = buffers[k].data();
        slots[k].Capacity = 1024;
    }
    // Loopback delivers at once, so one call takes all eight.
    ASSERT_EQ(ReceiveBatch(receiver.Fd, slots.data(), 10), static_cast<int>(sizes.size()));
    for (size_t k = 0; k < sizes.size(); ++k) {
        SCOPED_TRACE(sizes[k]);
        // The sender is filled in even for slots whose datagram was dropped.
        EXPECT_EQ(slots[k].From.Address, kLoopback);
        EXPECT_EQ(slots[k].From.Port, Htons(sender.Port));
        EXPECT_EQ(buffers[k][1024], '\0');
        if (sizes[k] > 1024) {
            EXPECT_EQ(slots[k].Length, -1);  // gone whole, as ReceiveFrom drops it
            continue;
        }
        ASSERT_EQ(slots[k].Length, static_cast<int>(sizes[k]));
        EXPECT_EQ(std::string(buffers[k].data(), sizes[k]),
                  std::string(sizes[k], static_cast<char>('a' + sizes[k] % 26)));
    }
    // Nothing waits any more: a failure with the would-block code, not a wait.
    EXPECT_EQ(ReceiveBatch(receiver.Fd, slots.data(), 10), -1);
    // 10035 is the Winsock would-block code.
    EXPECT_EQ(WSAGetLastError(), 10035);
}

TEST(UdpSocket, WaitEndsOnTheWakeEventAndStaysWoken) {
    BoundSocket socket;
    WakeEvent wake;
    ASSERT_TRUE(wake.Valid());
    // With the event unsignalled and a zero timeout, the idle socket makes the wait time out.
    EXPECT_EQ(WaitForDatagram(socket.Fd, &wake, 0), WaitResult::TimedOut);
    wake.Signal();
    EXPECT_EQ(WaitForDatagram(socket.Fd, &wake, -1), WaitResult::Woken);
    // A wait does not reset the event: a second infinite wait also returns Woken at once.
    EXPECT_EQ(WaitForDatagram(socket.Fd, &wake, -1), WaitResult::Woken);
}

TEST(UdpSocket, ReceiveOnAnEmptySocketFailsInsteadOfBlocking) {
    BoundSocket socket;
    char buffer[16];
    PeerAddress from;
    EXPECT_EQ(ReceiveFrom(socket.Fd, buffer, sizeof buffer, from), -1);
    EXPECT_EQ(WSAGetLastError(), 10035);  // would block
}

TEST(UdpSocket, BroadcastSendNeedsTheOption) {
    BoundSocket socket;
    const char byte = 0;
    const PeerAddress everybody{InetAddr("255.255.255.255"), Htons(9)};
    // Without the broadcast option, a send to the broadcast address fails with 10013, the Winsock
    // access-denied code. Only the option call itself is checked afterwards.
    EXPECT_EQ(SendTo(socket.Fd, &byte, 1, everybody), -1);
    EXPECT_EQ(WSAGetLastError(), 10013);
    EXPECT_EQ(SetBroadcast(socket.Fd, 1), 0);
}

TEST(UdpSocket, NeverHandsOutDescriptorZero) {
    // Descriptor 0 means "no socket" to the program; free it and ask for a socket.
    const int saved = dup(0);
    ASSERT_GE(saved, 0);
    // Closing 0 makes it the lowest free descriptor, the one a plain socket call would get.
    close(0);
    const int fd = OpenUdpSocket();
    // Standard input is restored before any assertion can end the test.
    dup2(saved, 0);
    close(saved);
    EXPECT_GT(fd, 0);
    closesocket(fd);
}

TEST(UdpSocket, OwnAddressesAreTheInterfacesWithoutLoopback) {
    const auto own = LocalInterfaceAddresses();
    ASSERT_TRUE(own);
    ASSERT_FALSE(own->empty());
    // A machine without a network reports only the loopback address, and that is the one case
    // where 127.x.x.x may appear.
    const bool offline = *own == std::vector<uint32_t>{kLoopback};
    for (const uint32_t address : *own) {
        // The address is in network order, so its first byte in memory is the first octet.
        const auto bytes = std::bit_cast<std::array<uint8_t, 4>>(address);
        EXPECT_TRUE(offline || bytes[0] != 127) << InetNtoa(address);
    }
    char name[1024] = {};
    ASSERT_EQ(GetHostName(name, sizeof name), 0);
    EXPECT_NE(name[0], '\0');
    // The own name answers with the interfaces, not with what /etc/hosts maps it to.
    EXPECT_EQ(GetHostByName(name), own);
    // localhost must still resolve, with loopback among its addresses.
    const auto local = GetHostByName("localhost");
    ASSERT_TRUE(local);
    EXPECT_NE(std::find(local->begin(), local->end(), kLoopback), local->end());
}
