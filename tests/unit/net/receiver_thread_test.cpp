#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/ProgramState.h"
#include "net/Datagram.h"
#include "net/Endpoint.h"
#include "net/Receiver.h"
#include "platform/Sockets.h"
#include "udp_support.h"

using namespace std::string_literals;

namespace {

// A running receiver on a free port, as the program has it after start-up. The
// machine's own interface addresses are filtered; the loopback address is not,
// so the test sockets on 127.x reach it like peers on the network.
class ReceiverThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitState();
        State.Port = FreeUdpPort();
        State.UserName = "Lab3";
        State.UserName2 = "Other";
        State.CurrentName = State.UserName.c_str();
        State.SystemText = "Unknow v6.1 build 0 (Linux 6.1.0)";
        State.UserInfo = "2nd floor";
        State.Status = 1;
        State.RefreshCount = 7;
    }
    void TearDown() override {
        StopReceiverThread();
        closesocket(State.Socket);
        State.Socket = 0;
        FreeState();
    }
    // Opens the endpoint, makes the given addresses the only own ones (a machine
    // without a network card would list 127.0.0.1, from which the tests send),
    // and starts the thread.
    void Start(std::initializer_list<uint32_t> ownAddresses = {}) {
        // The port was free when it was picked; another program may have taken it
        // since, so a port found taken is picked again.
        for (int attempt = 1; InitNetwork() != 1; ++attempt) {
            ASSERT_LT(attempt, 5) << "no free port: " << ::testing::PrintToString(Boxes.Errors);
            ASSERT_EQ(Boxes.Errors.back(), "bind() error: 10048");
            Boxes.Errors.clear();
            closesocket(State.Socket);
            State.Socket = 0;
            State.Port = FreeUdpPort();
        }
        State.LocalAddressList->Clear();
        for (const uint32_t a : ownAddresses) {
            State.LocalAddressList->Append(std::make_unique<uint32_t>(a));
        }
        ASSERT_TRUE(StartReceiverThread(Sink));
    }
    // A query from a socket of its own, answered: everything sent before it to the
    // receiver has been dealt with once this returns.
    void Settle() {
        TestSocket marker(Loopback(9));
        marker.SendTo(State.Port, BuildQueryUserId());
        ASSERT_TRUE(marker.Receive()) << "the receiver did not answer";
    }

    BoxRecorder Boxes;
    CollectingSink Sink;
};

std::string Padded(const std::string& head, size_t size, char fill) {
    std::string bytes = head;
    bytes.resize(size, fill);
    return bytes;
}

}  // namespace

TEST_F(ReceiverThreadTest, AnswersQueriesToTheirSourcePortWithTheExactReply) {
    Start();
    struct Case {
        const char* what;
        std::string query;
        int16_t status;
        std::string info;
        std::string reply;
    };
    const Case cases[] = {
        {"bare query", BuildQueryUserId(), 1, "2nd floor",
         "SendUserId\nLab3\nUnknow v6.1 build 0 (Linux 6.1.0)\n1\n2nd floor\0"s},
        {"query with more bytes", "QueryUserIdXYZ\nmore\0"s, 0, "2nd floor",
         "SendUserId\nLab3\nUnknow v6.1 build 0 (Linux 6.1.0)\n0\n2nd floor\0"s},
        {"query without NUL", "QueryUserId", 2, "2nd floor",
         "SendUserId\nLab3\nUnknow v6.1 build 0 (Linux 6.1.0)\n2\n2nd floor\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        State.Status = c.status;  // DND (2) answers too
        TestSocket peer(Loopback(2));
        peer.SendTo(State.Port, c.query);
        const auto reply = peer.Receive();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->Bytes, c.reply);
        EXPECT_EQ(reply->From.Port, State.Port);  // sent from the program's one socket
    }
    EXPECT_TRUE(Sink.UserIds(0).empty());
    EXPECT_TRUE(Sink.Messages(0).empty());
}

TEST_F(ReceiverThreadTest, EmptyUserInfoLeavesTheFourthLineFeed) {
    State.UserInfo.clear();
    Start();
    TestSocket peer;
    peer.SendTo(State.Port, BuildQueryUserId());
    const auto reply = peer.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Bytes, "SendUserId\nLab3\nUnknow v6.1 build 0 (Linux 6.1.0)\n1\n\0"s);
}

TEST_F(ReceiverThreadTest, DatagramsFromOwnAddressesAreNeitherAnsweredNorPosted) {
    Start({Loopback(1)});
    TestSocket own(Loopback(1));
    own.SendTo(State.Port, BuildQueryUserId());
    own.SendTo(State.Port, BuildUserId("Me", "S", 0, ""));
    own.SendTo(State.Port, BuildUserMessage(DatagramKind::SendUserMsg, "Me", "hi"));
    // Another source is still answered, and after it the own datagrams are done with.
    Settle();
    EXPECT_FALSE(own.Receive(std::chrono::milliseconds(0)));
    EXPECT_TRUE(Sink.UserIds(0).empty());
    EXPECT_TRUE(Sink.Messages(0).empty());
}

TEST_F(ReceiverThreadTest, IdentityRepliesArePostedAsRosterEntries) {
    Start();
    TestSocket peer(Loopback(3));
    peer.SendTo(State.Port,
                "SendUserId\nLab3\nWindows NT v5.1 build 2600\n1\n2nd floor\0"s);  // worked example
    peer.SendTo(State.Port, "SendUserId\nB\nS\n70000"s);        // three line feeds, no NUL
    peer.SendTo(State.Port, "SendUserId\nC\nS\0"s);             // two line feeds: ignored
    peer.SendTo(State.Port, "SendUserId\nD\nS\n2\nl1\nl2\0"s);  // info with a line feed
    const auto entries = Sink.UserIds(3);
    ASSERT_EQ(entries.size(), 3u);

    EXPECT_EQ(entries[0].Name, "Lab3");
    EXPECT_EQ(entries[0].Address, "127.0.0.3");
    EXPECT_EQ(entries[0].System, "Windows NT v5.1 build 2600");
    EXPECT_EQ(entries[0].Status, 1);
    EXPECT_EQ(entries[0].Info, "2nd floor");
    EXPECT_EQ(entries[0].LastSeen, 7u);

    EXPECT_EQ(entries[1].Name, "B");
    EXPECT_EQ(entries[1].Status, 4464);
    EXPECT_EQ(entries[1].Info, "");

    EXPECT_EQ(entries[2].Name, "D");
    EXPECT_EQ(entries[2].Status, 2);
    EXPECT_EQ(entries[2].Info, "l1\nl2");
    Settle();
    EXPECT_EQ(Sink.UserIds(0).size(), 3u);
    EXPECT_TRUE(Sink.Messages(0).empty());
}

TEST_F(ReceiverThreadTest, MessagesArePostedWholeByKind) {
    Start();
    TestSocket peer;
    peer.SendTo(State.Port, BuildUserMessage(DatagramKind::SendUserMsg, "Lab3", "Hello all"));
    peer.SendTo(State.Port, "Unknown\nA\nB\0"s);
    peer.SendTo(State.Port, BuildUserMessage(DatagramKind::SendUserToMsg, "Lab3", "Lunch?"));
    peer.SendTo(State.Port, "SendUserMsg\nonly one line feed\0"s);  // the main thread discards it
    const auto messages = Sink.Messages(3);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].Kind, UM_USER_MSG);
    EXPECT_EQ(messages[0].Text, "SendUserMsg\nLab3\nHello all");
    EXPECT_EQ(messages[1].Kind, UM_USER_TO_MSG);
    EXPECT_EQ(messages[1].Text, "SendUserToMsg\nLab3\nLunch?");
    EXPECT_EQ(messages[2].Kind, UM_USER_MSG);
    EXPECT_EQ(messages[2].Text, "SendUserMsg\nonly one line feed");
    EXPECT_TRUE(Sink.UserIds(0).empty());
}

TEST_F(ReceiverThreadTest, DatagramsOver1024BytesAreDroppedWhole) {
    Start();
    TestSocket peer;
    // Cut to 1024 bytes this would still be a valid message; it must not arrive.
    peer.SendTo(State.Port, Padded("SendUserMsg\ncut\n", 1025, 'x'));
    peer.SendTo(State.Port, Padded("QueryUserId", 1025, 'q'));
    // Exactly 1024 bytes without a NUL: taken, its text ends at the buffer's end.
    const std::string full = Padded("SendUserToMsg\nfull\n", 1024, 'y');
    peer.SendTo(State.Port, full);
    peer.SendTo(State.Port, Padded("QueryUserId", 1024, 'q'));

    Settle();
    const auto reply = peer.Receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(RecognizeDatagram(DatagramText(reply->Bytes.data(), reply->Bytes.size())),
              DatagramKind::SendUserId);
    EXPECT_FALSE(peer.Receive(std::chrono::milliseconds(0))) << "the long query was answered";
    const auto messages = Sink.Messages(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Kind, UM_USER_TO_MSG);
    EXPECT_EQ(messages[0].Text, full);
}

TEST_F(ReceiverThreadTest, NameAndStatusChangedWhileRunningReachLaterReplies) {
    Start();
    TestSocket peer;
    std::thread flipper([] {
        for (int i = 0; i < 200; ++i) {
            State.CurrentName = (i % 2 ? State.UserName : State.UserName2).c_str();
            State.Status = static_cast<int16_t>(i % 3);
            State.RefreshCount.fetch_add(1);
        }
    });
    for (int i = 0; i < 50; ++i) {
        peer.SendTo(State.Port, BuildQueryUserId());
        const auto reply = peer.Receive();
        ASSERT_TRUE(reply);
        const auto fields = SplitUserId(DatagramText(reply->Bytes.data(), reply->Bytes.size()));
        ASSERT_TRUE(fields);
        EXPECT_TRUE(fields->Name == "Lab3" || fields->Name == "Other") << fields->Name;
        EXPECT_TRUE(fields->Status >= 0 && fields->Status <= 2);
    }
    flipper.join();
    State.CurrentName = State.UserName2.c_str();
    State.Status = 0;
    peer.SendTo(State.Port, BuildQueryUserId());
    const auto last = peer.Receive();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Bytes, "SendUserId\nOther\nUnknow v6.1 build 0 (Linux 6.1.0)\n0\n2nd floor\0"s);
}

TEST_F(ReceiverThreadTest, StopEndsABlockedThreadAndStartsAgain) {
    StopReceiverThread();  // none running: nothing to do
    Start();
    for (int round = 0; round < 3; ++round) {
        StopReceiverThread();  // returns only once the thread has ended
        TestSocket peer;
        peer.SendTo(State.Port, BuildQueryUserId());
        EXPECT_FALSE(peer.Receive(std::chrono::milliseconds(100))) << "answered after the stop";
        // The query waits in the socket for the next thread.
        ASSERT_TRUE(StartReceiverThread(Sink));
        EXPECT_TRUE(peer.Receive());
    }
}

TEST_F(ReceiverThreadTest, ABurstOfRepliesIsHandedOverWhole) {
    Start();
    // 2,000 short replies sent at once take well under 4 MiB of buffer as the
    // system counts it. Where a process cannot get that much, some may be dropped
    // whatever the receiver does, and the test has nothing to show.
    constexpr int kReplies = 2000;
    {
        const int fd = OpenUdpSocket();
        const int granted = SetReceiveBuffer(fd, 4 * 1024 * 1024);
        closesocket(fd);
        if (granted < 4 * 1024 * 1024) {
            GTEST_SKIP() << "this system grants a process only " << granted
                         << " bytes of receive buffer";
        }
    }
    TestSocket peer(Loopback(2));
    for (int i = 0; i < kReplies; ++i) {
        peer.SendTo(State.Port, "SendUserId\nU" + std::to_string(100000 + i) + "\nOS\n0\ni\0"s);
    }
    const auto entries = Sink.UserIds(kReplies);
    ASSERT_EQ(entries.size(), static_cast<size_t>(kReplies));
    // In the order sent, each once.
    for (int i = 0; i < kReplies; ++i) {
        EXPECT_EQ(entries[static_cast<size_t>(i)].Name, "U" + std::to_string(100000 + i));
        EXPECT_EQ(entries[static_cast<size_t>(i)].Address, "127.0.0.2");
    }
}
