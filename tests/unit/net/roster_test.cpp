#include "net/Roster.h"

#include <gtest/gtest.h>

#include "app/ProgramState.h"
#include "chat_view_support.h"
#include "platform/OemCodePage.h"

namespace {

const std::string ON = "--- Online ---@0.0.0.0";
const std::string OFF = "--- Offline ---@0.0.0.0";

struct Step {
    const char* Name;
    const char* Address;
    int16_t Status;
};

struct OrderCase {
    const char* Title;
    std::vector<Step> Replies;
    std::vector<std::string> Roster;
    int16_t OnlineCount;
    std::vector<std::string> Connected;  // names of the "has connected" lines, in order
};

class RosterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetOemCodePage(437);
        ResetChatState(View);
    }
    void TearDown() override {
        SetOemCodePage(0);
        FreeState();
    }
    // The rows must show the roster entry by entry, names converted for display.
    void ExpectRowsParallel() {
        ASSERT_EQ(static_cast<int32_t>(View.Rows.size()), State.UserList->GetCount());
        for (int32_t i = 0; i < State.UserList->GetCount(); ++i) {
            EXPECT_EQ(View.Rows[i], OemToChar(State.UserList->GetAt(i)->Name)) << "row " << i;
        }
    }
    FakeChatView View;
};

TEST_F(RosterTest, StartsWithTheTwoSeparatorsOnly) {
    EXPECT_EQ(RosterNames(), (std::vector<std::string>{ON, OFF}));
    EXPECT_EQ(View.Rows, (std::vector<std::string>{"--- Online ---", "--- Offline ---"}));
    EXPECT_EQ(State.OnlineCount, 1);
    for (int32_t i = 0; i < 2; ++i) {
        const UserEntry* e = State.UserList->GetAt(i);
        EXPECT_EQ(e->Status, SeparatorStatus);
        EXPECT_EQ(e->System, "");
        EXPECT_EQ(e->Info, "");
        EXPECT_EQ(e->LastSeen, 0u);
    }
    EXPECT_TRUE(View.Lines.empty());
}

TEST_F(RosterTest, OrderTable) {
    const std::vector<OrderCase> cases = {
        {"first online user goes to index 1",
         {{"Ana", "10.0.0.1", 0}},
         {ON, "Ana@10.0.0.1", OFF},
         2,
         {"Ana"}},
        {"a second online user pushes the first down",
         {{"Ana", "10.0.0.1", 0}, {"Bo", "10.0.0.2", 0}},
         {ON, "Bo@10.0.0.2", "Ana@10.0.0.1", OFF},
         3,
         {"Ana", "Bo"}},
        {"away and DND users go just below the offline separator, newest first",
         {{"Ana", "10.0.0.1", 1}, {"Bo", "10.0.0.2", 2}, {"Cy", "10.0.0.3", 0}},
         {ON, "Cy@10.0.0.3", OFF, "Bo@10.0.0.2", "Ana@10.0.0.1"},
         2,
         {"Ana", "Bo", "Cy"}},
        {"online to away moves to the top of the second group with a new line",
         {{"Ana", "10.0.0.1", 0}, {"Bo", "10.0.0.2", 1}, {"Ana", "10.0.0.1", 1}},
         {ON, OFF, "Ana@10.0.0.1", "Bo@10.0.0.2"},
         1,
         {"Ana", "Bo", "Ana"}},
        {"away back to online moves to index 1",
         {{"Ana", "10.0.0.1", 0}, {"Bo", "10.0.0.2", 1}, {"Bo", "10.0.0.2", 0}},
         {ON, "Bo@10.0.0.2", "Ana@10.0.0.1", OFF},
         3,
         {"Ana", "Bo", "Bo"}},
        {"away to DND stays in place without a line",
         {{"Ana", "10.0.0.1", 1}, {"Bo", "10.0.0.2", 1}, {"Ana", "10.0.0.1", 2}},
         {ON, OFF, "Bo@10.0.0.2", "Ana@10.0.0.1"},
         1,
         {"Ana", "Bo"}},
        {"a repeated reply changes nothing visible",
         {{"Ana", "10.0.0.1", 0}, {"Ana", "10.0.0.1", 0}},
         {ON, "Ana@10.0.0.1", OFF},
         2,
         {"Ana"}},
        {"the same name from two addresses is two users",
         {{"Ana", "10.0.0.1", 0}, {"Ana", "10.0.0.2", 0}},
         {ON, "Ana@10.0.0.2", "Ana@10.0.0.1", OFF},
         3,
         {"Ana", "Ana"}},
        {"ASCII case does not make another user; the first spelling stays",
         {{"Ana", "10.0.0.1", 0}, {"ANA", "10.0.0.1", 0}, {"aNa", "10.0.0.1", 0}},
         {ON, "Ana@10.0.0.1", OFF},
         2,
         {"Ana"}},
        {"a move replaces the entry, which takes the latest spelling",
         {{"Ana", "10.0.0.1", 0}, {"ANA", "10.0.0.1", 1}},
         {ON, OFF, "ANA@10.0.0.1"},
         1,
         {"Ana", "ANA"}},
        {"OEM letters other than A to Z are compared exactly",
         {{"\x81la", "10.0.0.1", 0}, {"\x9Ala", "10.0.0.1", 0}},
         {ON, "\x9Ala@10.0.0.1", "\x81la@10.0.0.1", OFF},
         3,
         {"\x81la", "\x9Ala"}},
        {"a name switch lists a second entry at once",
         {{"Ana", "10.0.0.1", 0}, {"Anka", "10.0.0.1", 0}},
         {ON, "Anka@10.0.0.1", "Ana@10.0.0.1", OFF},
         3,
         {"Ana", "Anka"}},
        {"an unknown status goes to the second group and leaves it on a change",
         {{"Ana", "10.0.0.1", 4464}, {"Ana", "10.0.0.1", 1}, {"Bo", "10.0.0.2", 2}},
         {ON, OFF, "Bo@10.0.0.2", "Ana@10.0.0.1"},
         1,
         {"Ana", "Ana", "Bo"}},
        {"a reply naming a separator and its address is a new user, the separators stay",
         {{"--- Offline ---", "0.0.0.0", 0}, {"--- Online ---", "0.0.0.0", 2}},
         {ON, "--- Offline ---@0.0.0.0", OFF, "--- Online ---@0.0.0.0"},
         2,
         {"--- Offline ---", "--- Online ---"}},
        {"a status of -1 is filed in the second group",
         {{"Odd", "10.0.0.9", -1}, {"Ana", "10.0.0.1", 0}},
         {ON, "Ana@10.0.0.1", OFF, "Odd@10.0.0.9"},
         2,
         {"Odd", "Ana"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        ResetChatState(View);
        for (const auto& r : c.Replies) HandleUserId(View, Reply(r.Name, r.Address, r.Status));
        EXPECT_EQ(RosterNames(), c.Roster);
        EXPECT_EQ(State.OnlineCount, c.OnlineCount);
        // OnlineCount is always the index of the offline separator.
        EXPECT_EQ(State.UserList->GetAt(State.OnlineCount)->Name, "--- Offline ---");
        std::vector<std::string> connected;
        for (const auto& line : View.Lines) {
            EXPECT_EQ(line.Text, "has connected");
            EXPECT_EQ(line.Addressee, "");
            connected.push_back(line.Name);
        }
        EXPECT_EQ(connected, c.Connected);
        ExpectRowsParallel();
    }
}

TEST_F(RosterTest, RowsShowNamesConvertedFromOemWhilePaneLinesKeepOem) {
    HandleUserId(View, Reply("J\x81rgen", "10.0.0.1", 0));
    EXPECT_EQ(View.Rows[1], "J\xC3\xBCrgen");  // ü in window text
    ASSERT_EQ(View.Lines.size(), 1u);
    EXPECT_EQ(View.Lines[0].Name, "J\x81rgen");
}

TEST_F(RosterTest, LastSeenStampsAndStoredFields) {
    State.RefreshCount = 7;
    // A new user keeps the stamp the receiver gave it.
    HandleUserId(View, Reply("Ana", "10.0.0.1", 0, 6, "Sys A", "desk 1"));
    EXPECT_EQ(State.UserList->GetAt(1)->LastSeen, 6u);
    // Confirmed in its group: count + 1; system and information stay as first stored.
    HandleUserId(View, Reply("Ana", "10.0.0.1", 0, 7, "Sys B", "desk 2"));
    const UserEntry* ana = State.UserList->GetAt(1);
    EXPECT_EQ(ana->LastSeen, 8u);
    EXPECT_EQ(ana->System, "Sys A");
    EXPECT_EQ(ana->Info, "desk 1");
    // A move brings the reply's own stamp and fields.
    HandleUserId(View, Reply("Ana", "10.0.0.1", 1, 7, "Sys C", "desk 3"));
    ana = State.UserList->GetAt(2);
    EXPECT_EQ(ana->Status, 1);
    EXPECT_EQ(ana->LastSeen, 7u);
    EXPECT_EQ(ana->System, "Sys C");
    EXPECT_EQ(ana->Info, "desk 3");
    // Away to DND in place: the status word follows, the stamp is count + 1.
    State.RefreshCount = 9;
    HandleUserId(View, Reply("Ana", "10.0.0.1", 2, 9, "Sys D", "desk 4"));
    ana = State.UserList->GetAt(2);
    EXPECT_EQ(ana->Status, 2);
    EXPECT_EQ(ana->LastSeen, 10u);
    EXPECT_EQ(ana->System, "Sys C");
}

TEST_F(RosterTest, TrayHintFollowsTheCountOnlyWithTheMonitorOn) {
    HandleUserId(View, Reply("Ana", "10.0.0.1", 0));
    EXPECT_TRUE(View.TrayHints.empty());

    State.EnableMonitor = 1;
    HandleUserId(View, Reply("Bo", "10.0.0.2", 0));  // added: 4 entries
    HandleUserId(View, Reply("Bo", "10.0.0.2", 0));  // confirmed: no hint
    HandleUserId(View, Reply("Bo", "10.0.0.2", 1));  // moved: removed (3) then added (4)
    RemoveUserAt(View, 1);                           // Ana goes: 3
    EXPECT_EQ(View.TrayHints, (std::vector<int32_t>{4, 3, 4, 3}));
}

TEST_F(RosterTest, RemovalKeepsOnlineCountAndRowsInStep) {
    HandleUserId(View, Reply("Ana", "10.0.0.1", 0));
    HandleUserId(View, Reply("Bo", "10.0.0.2", 1));
    HandleUserId(View, Reply("Cy", "10.0.0.3", 0));
    // ON Cy Ana OFF Bo
    RemoveUserAt(View, 4);
    EXPECT_EQ(State.OnlineCount, 3);
    RemoveUserAt(View, 1);
    EXPECT_EQ(State.OnlineCount, 2);
    EXPECT_EQ(RosterNames(), (std::vector<std::string>{ON, "Ana@10.0.0.1", OFF}));
    ExpectRowsParallel();
    // An index outside the roster changes nothing.
    RemoveUserAt(View, 3);
    RemoveUserAt(View, -1);
    EXPECT_EQ(State.UserList->GetCount(), 3);
    EXPECT_TRUE(View.Lines.size() == 3u);  // removal itself shows nothing
}

}  // namespace
