#include "net/Discovery.h"

#include <gtest/gtest.h>

#include "app/ProgramState.h"
#include "chat_view_support.h"
#include "loopback_peer_support.h"
#include "net/Roster.h"

namespace {

class DiscoveryTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetChatState(View); }
    void TearDown() override { FreeState(); }

    // Refreshes until the user's "has disconnected" line appears; the number of
    // the refresh that removed it (the count while it ran), or -1 within limit.
    int64_t RefreshUntilGone(const std::string& name, uint32_t limit = 40) {
        while (State.RefreshCount.load() < limit) {
            const uint32_t k = State.RefreshCount.load();
            RefreshUserList(View);
            for (const auto& line : View.Lines) {
                if (line.Name == name && line.Text == "has disconnected") return k;
            }
        }
        return -1;
    }
    // The answer to the refresh just run, handled after its increment.
    void Answer(const std::string& name, int16_t status = 0) {
        HandleUserId(View, Reply(name, "10.0.0.1", status, State.RefreshCount.load()));
    }

    FakeChatView View;
};

TEST_F(DiscoveryTest, ExpiryCounts) {
    struct Case {
        const char* Title;
        uint32_t K;
        bool Confirmed;  // already listed when the answer to refresh K comes
        bool Overtakes;  // the answer was stamped before refresh K counted itself
        int64_t RemovedAt;
    };
    const Case cases[] = {
        {"new at the start-up refresh", 0, false, false, 4},
        {"new at refresh 6", 6, false, false, 10},
        {"confirmed at refresh 1", 1, true, false, 6},
        {"confirmed at refresh 9", 9, true, false, 14},
        {"new, stamped before the increment", 5, false, true, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        ResetChatState(View);
        State.RefreshCount = c.K;
        if (c.Confirmed) {
            HandleUserId(View, Reply("Ana", "10.0.0.1", 0, c.K - 1));
        }
        RefreshUserList(View);  // refresh K
        EXPECT_EQ(State.RefreshCount.load(), c.K + 1);
        HandleUserId(View, Reply("Ana", "10.0.0.1", 0, c.Overtakes ? c.K : c.K + 1));
        EXPECT_EQ(RefreshUntilGone("Ana"), c.RemovedAt);
        EXPECT_EQ(State.UserList->GetCount(), 2);
        EXPECT_EQ(State.OnlineCount, 1);
        EXPECT_EQ(View.Rows.size(), 2u);
    }
}

TEST_F(DiscoveryTest, ReplyingUsersStayAndSilentOnesGoInRosterOrder) {
    RefreshUserList(View);  // start-up refresh: nothing to remove
    EXPECT_EQ(State.RefreshCount.load(), 1u);
    Answer("Ana");
    Answer("Bo", 1);
    Answer("Cy");
    Answer("Dee", 2);  // ON Cy Ana OFF Dee Bo
    // Ana keeps answering; the three others went silent together and leave in
    // the same refresh, each with its own line, in roster order.
    int64_t removedAt = -1;
    while (removedAt < 0 && State.RefreshCount.load() < 20) {
        const uint32_t k = State.RefreshCount.load();
        RefreshUserList(View);
        if (!View.Lines.empty() && View.Lines.back().Text == "has disconnected") removedAt = k;
        Answer("Ana");
    }
    EXPECT_EQ(removedAt, 4);
    View.Lines.erase(View.Lines.begin(), View.Lines.begin() + 4);  // the four "has connected"
    std::vector<std::string> gone;
    for (const auto& line : View.Lines) {
        EXPECT_EQ(line.Text, "has disconnected");
        EXPECT_EQ(line.Addressee, "");
        gone.push_back(line.Name);
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"Cy", "Dee", "Bo"}));
    EXPECT_EQ(RosterNames(), (std::vector<std::string>{"--- Online ---@0.0.0.0", "Ana@10.0.0.1",
                                                       "--- Offline ---@0.0.0.0"}));
    EXPECT_EQ(State.OnlineCount, 2);
}

TEST_F(DiscoveryTest, SeparatorsAndMinusOneEntriesAreNeverRemoved) {
    HandleUserId(View, Reply("Odd", "10.0.0.9", -1, 0));
    for (uint32_t count : {0u, 3u, 1000u, 4000000000u}) {
        State.RefreshCount = count;
        RefreshUserList(View);
    }
    EXPECT_EQ(State.UserList->GetCount(), 3);
    EXPECT_EQ(View.Lines.size(), 1u);  // only Odd's "has connected"
}

TEST_F(DiscoveryTest, DropsAreAnnouncedOneByOneInRosterOrder) {
    // ON A B C OFF D E F: A, C, D and F are silent; B answered; E has status -1.
    HandleUserId(View, Reply("F", "10.0.0.6", 1, 0));
    HandleUserId(View, Reply("E", "10.0.0.5", -1, 0));
    HandleUserId(View, Reply("D", "10.0.0.4", 2, 0));
    HandleUserId(View, Reply("C", "10.0.0.3", 0, 0));
    HandleUserId(View, Reply("B", "10.0.0.2", 0, 9));
    HandleUserId(View, Reply("A", "10.0.0.1", 0, 0));
    State.EnableMonitor = 1;
    State.RefreshCount = 10;
    CallLogView log;
    RefreshUserList(log);
    // The window sees each removal as if it were made on its own: the line, then
    // the row at the index the user has by then, then the count that is left.
    EXPECT_EQ(log.Calls,
              (std::vector<std::string>{"line A|has disconnected|", "delete 1", "hint 7",
                                        "line C|has disconnected|", "delete 2", "hint 6",
                                        "line D|has disconnected|", "delete 3", "hint 5",
                                        "line F|has disconnected|", "delete 4", "hint 4"}));
    EXPECT_EQ(RosterNames(), (std::vector<std::string>{"--- Online ---@0.0.0.0", "B@10.0.0.2",
                                                       "--- Offline ---@0.0.0.0", "E@10.0.0.5"}));
    EXPECT_EQ(State.OnlineCount, 2);
    // The users that left are gone for good: their next replies list them anew.
    log.Calls.clear();
    HandleUserId(log, Reply("a", "10.0.0.1", 0, 11));
    HandleUserId(log, Reply("D", "10.0.0.4", 1, 11));
    EXPECT_EQ(log.Calls,
              (std::vector<std::string>{"line a|has connected|", "insert 1 a", "hint 5",
                                        "line D|has connected|", "insert 4 D", "hint 6"}));
}

TEST_F(DiscoveryTest, MonitorOnUpdatesTheTrayHintAtEachRemoval) {
    Answer("Ana");
    Answer("Bo");
    State.EnableMonitor = 1;
    State.RefreshCount = 100;
    RefreshUserList(View);
    EXPECT_EQ(View.TrayHints, (std::vector<int32_t>{3, 2}));
}

TEST_F(DiscoveryTest, QueriesGoToEveryHostAddressAtPortInOrder) {
    LoopbackPeer sender("127.0.0.1", 0);
    LoopbackPeer first("127.0.0.2", 0);
    ASSERT_TRUE(sender.Bound() && first.Bound());
    LoopbackPeer second("127.0.0.3", first.Port());
    ASSERT_TRUE(second.Bound());
    State.Socket = sender.Socket();
    State.Port = first.Port();
    for (const char* host : {"127.0.0.3", "127.0.0.2", "127.0.0.3"}) {
        State.HostList->Append(std::make_unique<HostEntry>(HostEntry{host}));
    }
    RefreshUserList(View);
    const std::string query("QueryUserId\0", 12);
    PeerAddress from;
    for (int n = 0; n < 2; ++n) {
        const auto got = second.Receive(1000, &from);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, query);
        EXPECT_EQ(from.Port, Htons(sender.Port()));
    }
    ASSERT_EQ(first.Receive(), std::optional<std::string>(query));
    EXPECT_FALSE(first.Receive(100).has_value());
    EXPECT_FALSE(second.Receive(100).has_value());
    EXPECT_EQ(State.RefreshCount.load(), 1u);
    State.Socket = 0;
}

TEST_F(DiscoveryTest, AnEmptyHostListSendsNothingButStillCountsAndExpires) {
    LoopbackPeer sender("127.0.0.1", 0);
    LoopbackPeer listener("127.0.0.2", 0);
    State.Socket = sender.Socket();
    State.Port = listener.Port();
    HandleUserId(View, Reply("Ana", "127.0.0.2", 0, 0));  // an unsolicited reply
    for (int k = 0; k < 3; ++k) RefreshUserList(View);
    EXPECT_FALSE(listener.Receive(100).has_value());
    EXPECT_EQ(State.RefreshCount.load(), 3u);
    EXPECT_EQ(State.UserList->GetCount(), 3);
    RefreshUserList(View);  // refresh 3 = LastSeen 0 + 3
    EXPECT_EQ(State.UserList->GetCount(), 2);
    State.Socket = 0;
}

}  // namespace
