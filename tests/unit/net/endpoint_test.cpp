#include "net/Endpoint.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include "app/ProgramState.h"
#include "platform/Sockets.h"
#include "udp_support.h"

namespace {

class EndpointTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitState();
        State.Port = FreeUdpPort();
    }
    void TearDown() override {
        closesocket(State.Socket);
        State.Socket = 0;
        FreeState();
    }
    BoxRecorder Boxes;
};

std::vector<uint32_t> LocalAddresses() {
    std::vector<uint32_t> list;
    for (int32_t i = 0; i < State.LocalAddressList->GetCount(); ++i) {
        list.push_back(*State.LocalAddressList->GetAt(i));
    }
    return list;
}

}  // namespace

TEST_F(EndpointTest, OpensTheConfiguredPortAndRecordsTheOwnAddresses) {
    ASSERT_EQ(InitNetwork(), 1);
    EXPECT_TRUE(Boxes.Errors.empty());
    EXPECT_GT(State.Socket, 0);
    EXPECT_EQ(SocketPort(State.Socket), State.Port);
    // Broadcast sends are allowed: the host list may hold broadcast addresses.
    int broadcast = 0;
    socklen_t size = sizeof broadcast;
    ASSERT_EQ(getsockopt(State.Socket, SOL_SOCKET, SO_BROADCAST, &broadcast, &size), 0);
    EXPECT_NE(broadcast, 0);
    // The own-name lookup: every interface that is up, never the 127.0.1.1 that
    // /etc/hosts gives the host name.
    const auto expected = LocalInterfaceAddresses();
    ASSERT_TRUE(expected);
    EXPECT_EQ(LocalAddresses(), *expected);
    ASSERT_FALSE(expected->empty());
    for (const uint32_t address : *expected) {
        const bool loopback = (reinterpret_cast<const uint8_t*>(&address)[0]) == 127;
        EXPECT_TRUE(!loopback || *expected == std::vector<uint32_t>{Loopback(1)})
            << "a loopback address beside others";
    }

    // The socket takes datagrams for that port on any local address.
    TestSocket peer;
    peer.SendTo(State.Port, "x");
    EXPECT_EQ(WaitForDatagram(State.Socket, nullptr, 5000), WaitResult::Readable);
}

TEST_F(EndpointTest, SecondCopyOnTheSamePortFailsAtBind) {
    ASSERT_EQ(InitNetwork(), 1);
    const int first = State.Socket;
    State.Socket = 0;
    EXPECT_EQ(InitNetwork(), 0);
    ASSERT_EQ(Boxes.Errors.size(), 1u);
    EXPECT_EQ(Boxes.Errors[0], "bind() error: 10048");
    // The socket was made before bind failed; closing it is the caller's part.
    EXPECT_GT(State.Socket, 0);
    EXPECT_NE(State.Socket, first);
    closesocket(first);
}

TEST_F(EndpointTest, NoDescriptorLeftFailsAtSocket) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer runtime probes memory through a pipe of its own; with no
    // descriptor left it reports a false error inside the error box call.
    GTEST_SKIP() << "needs descriptors the sanitizer runtime uses itself";
#endif
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    const int result = InitNetwork();
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Boxes.Errors, std::vector<std::string>{"socket() error: 10024"});
    EXPECT_EQ(State.LocalAddressList->GetCount(), 0);
}

TEST_F(EndpointTest, AsksForRoomForABurstOfReplies) {
    ASSERT_EQ(InitNetwork(), 1);
    EXPECT_TRUE(Boxes.Errors.empty());
    // More than the 208 KiB a socket gets by default: 4 MiB where the process may
    // pass the system's cap, otherwise as much as the cap allows, which on a stock
    // system is twice the default as counted.
    EXPECT_GE(ReceiveBufferSize(State.Socket), 2 * 212992);
}
