/*
 * Tests the roster that HandleUserId builds from identity replies. The roster is a list headed by
 * an online and an offline separator: status 0 users sit between them and every other status sits
 * below the offline one, and State.OnlineCount holds the offline separator's index. Each test
 * resets the shared State and a FakeChatView through ResetChatState, feeds replies, then checks
 * the list, the window's rows and pane lines, and the tray hints. The limit tests log window calls
 * through CallLogView, and a seeded random run compares the real roster with PlainRoster, a plain
 * list model, after every operation.
 */
#include "net/Roster.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "app/ProgramState.h"
#include "chat_view_support.h"
#include "net/Discovery.h"
#include "platform/OemCodePage.h"

namespace {

const std::string ON = "--- Online ---@0.0.0.0";
const std::string OFF = "--- Offline ---@0.0.0.0";

struct Step {
    const char* Name;
    const char* Address;
    int16_t Status;
};

// One table case: its replies go in order to a fresh roster, then the list, OnlineCount and the
// order of "has connected" lines are checked.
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
        // Code page 437 fixes how OEM bytes such as 0x81 convert for the rows; TearDown sets it
        // back to 0.
        SetOemCodePage(437);
        ResetChatState(View);
    }
    void TearDown() override {
        SetOemCodePage(0);
        FreeState();
    }
    // The rows must show the roster entry by entry, names converted for display.
    void ExpectRowsParallel() {
        // Asserted first so the loop's GetAt calls stay within both the rows and the roster.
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
    // With only the separators, the offline one sits at index 1, so OnlineCount starts at 1.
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

// A status 0 newcomer goes to index 1 and any other status to OnlineCount + 1, so each group lists
// newest first. Case 4 traced: Ana 0 gives ON Ana OFF with OnlineCount 2; Bo 1 goes to index 3;
// Ana 1 is removed (count 1) and inserted at 1 + 1 = 2, giving ON OFF Ana Bo.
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
        // Reset for every case so each one starts from the two separators alone.
        ResetChatState(View);
        for (const auto& r : c.Replies) HandleUserId(View, Reply(r.Name, r.Address, r.Status));
        EXPECT_EQ(RosterNames(), c.Roster);
        EXPECT_EQ(State.OnlineCount, c.OnlineCount);
        // OnlineCount is always the index of the offline separator.
        EXPECT_EQ(State.UserList->GetAt(State.OnlineCount)->Name, "--- Offline ---");
        std::vector<std::string> connected;
        // Every pane line that filing writes is "has connected" with no addressee; the names
        // collected give the order of insertions.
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
    // Byte 0x81 must reach the row as ü in UTF-8 but stay raw in the pane line.
    HandleUserId(View, Reply("J\x81rgen", "10.0.0.1", 0));
    EXPECT_EQ(View.Rows[1], "J\xC3\xBCrgen");  // ü in window text
    ASSERT_EQ(View.Lines.size(), 1u);
    EXPECT_EQ(View.Lines[0].Name, "J\x81rgen");
}

TEST_F(RosterTest, LastSeenStampsAndStoredFields) {
    // Stamps on in-place updates come from RefreshCount + 1, not from the reply: 7 gives 8 here
    // and 9 gives 10 below, while insertions keep the reply's own stamp.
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
    // With the monitor off, no hint is recorded even though the count grows to 3.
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
    // The three lines are the "has connected" lines from the three filings.
    EXPECT_TRUE(View.Lines.size() == 3u);  // removal itself shows nothing
}

// Lists count users of one status from addresses of their own under 10.<net>.x.y,
// named prefix + number, through a window that keeps no rows (fast at any size).
void FillUsers(const std::string& prefix, int net, int count, int16_t status) {
    CallLogView quiet;
    for (int i = 0; i < count; ++i) {
        // Worked addresses: i = 0 gives 10.net.0.1, i = 249 gives 10.net.0.250 and i = 250 gives
        // 10.net.1.1, so every user has an address of its own.
        const std::string address = "10." + std::to_string(net) + "." + std::to_string(i / 250) +
                                    "." + std::to_string(1 + i % 250);
        HandleUserId(quiet, Reply(prefix + std::to_string(i), address, status));
        // Cleared each time so the log does not grow over tens of thousands of filings.
        quiet.Calls.clear();
    }
}

// Exact, unfolded match on name and address; -1 when no entry has both.
int32_t PositionOf(const std::string& name, const std::string& address) {
    for (int32_t i = 0; i < State.UserList->GetCount(); ++i) {
        const UserEntry* e = State.UserList->GetAt(i);
        if (e->Name == name && e->Address == address) return i;
    }
    return -1;
}

struct LimitStep {
    const char* Title;
    Step Reply;
    std::vector<std::string> Calls;  // what the window is asked to do, in order
    int16_t OnlineCount;
    int32_t Count;
};

// Each step runs on the roster the steps before it left.
void RunLimitSteps(const std::vector<LimitStep>& steps) {
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Title);
        CallLogView log;
        // Every reply carries stamp 5, which a newcomer keeps.
        HandleUserId(log, Reply(step.Reply.Name, step.Reply.Address, step.Reply.Status, 5));
        EXPECT_EQ(log.Calls, step.Calls);
        EXPECT_EQ(State.OnlineCount, step.OnlineCount);
        EXPECT_EQ(State.UserList->GetCount(), step.Count);
        // Checked for null before Name is read, so a count past the roster's end stops the step.
        ASSERT_NE(State.UserList->GetAt(State.OnlineCount), nullptr);
        EXPECT_EQ(State.UserList->GetAt(State.OnlineCount)->Name, "--- Offline ---");
    }
}

TEST_F(RosterTest, TheOnlineCountNeverWraps) {
    constexpr int16_t kFull = std::numeric_limits<int16_t>::max();  // 32,767
    FillUsers("On", 1, kFull - 2, 0);                               // one place left
    CallLogView quiet;
    // Bo is away with stamp 3 and sits below the separator. The refused move later only stamps it
    // with RefreshCount 8 + 1 = 9, as checked at the end.
    HandleUserId(quiet, Reply("Bo", "10.9.0.2", 1, 3));
    State.RefreshCount = 8;
    ASSERT_EQ(State.OnlineCount, kFull - 1);
    const int32_t n = State.UserList->GetCount();  // 32,768: 32,766 users
    RunLimitSteps({
        {"the last place of the first group takes a newcomer",
         {"Ana", "10.9.0.1", 0},
         {"line Ana|has connected|", "insert 1 Ana"},
         kFull,
         n + 1},
        {"a newcomer finds the first group full: no row, no line",
         {"Cy", "10.9.0.3", 0},
         {},
         kFull,
         n + 1},
        {"a newcomer of another status still joins the second group",
         {"Dee", "10.9.0.4", 2},
         {"line Dee|has connected|", "insert 32768 Dee"},
         kFull,
         n + 2},
        {"a move into the full group is refused", {"BO", "10.9.0.2", 0}, {}, kFull, n + 2},
        {"a listed Online user is still confirmed", {"On7", "10.1.0.8", 0}, {}, kFull, n + 2},
        {"moving out of the full group is allowed",
         {"Ana", "10.9.0.1", 1},
         {"delete 1", "line Ana|has connected|", "insert 32767 Ana"},
         kFull - 1,
         n + 2},
    });
    // Bo kept its entry as it was, only stamped as seen: it answered, so it must
    // not expire meanwhile.
    const int32_t bo = PositionOf("Bo", "10.9.0.2");
    ASSERT_GT(bo, State.OnlineCount);
    EXPECT_EQ(State.UserList->GetAt(bo)->Status, 1);
    EXPECT_EQ(State.UserList->GetAt(bo)->LastSeen, 9u);
    // Cy was refused while the group was full and is not kept anywhere.
    EXPECT_EQ(PositionOf("Cy", "10.9.0.3"), -1);
    // With a place free again, Bo's next reply moves it, under its new spelling.
    RunLimitSteps({{"the freed place takes the waiting move",
                    {"BO", "10.9.0.2", 0},
                    {"delete " + std::to_string(bo), "line BO|has connected|", "insert 1 BO"},
                    kFull,
                    n + 2}});
    EXPECT_EQ(PositionOf("BO", "10.9.0.2"), 1);
}

// Trace: 20,000 online users give OnlineCount 20,001. FillUsers lists On0 first, so it ends at
// index 20,000 and On3 at 19,997. BY case folding, ON3 finds On3 there: it is deleted (count
// 20,000) and inserted at 20,000 + 1. Removing index 2 frees the one place Bo then takes.
TEST_F(RosterTest, TheRosterHoldsAtMostItsLimit) {
    FillUsers("On", 1, 20000, 0);
    FillUsers("Off", 2, kRosterLimit - 2 - 20000, 1);
    ASSERT_EQ(State.UserList->GetCount(), kRosterLimit);
    ASSERT_EQ(State.OnlineCount, 20001);
    const int32_t full = kRosterLimit;
    RunLimitSteps({
        {"an Away newcomer finds no room", {"Ana", "10.9.0.1", 1}, {}, 20001, full},
        {"an Online newcomer finds no room either", {"Bo", "10.9.0.2", 0}, {}, 20001, full},
        {"a listed user still moves between the groups",
         {"ON3", "10.1.0.4", 2},
         {"delete 19997", "line ON3|has connected|", "insert 20001 ON3"},
         20000,
         full},
        {"and back",
         {"On3", "10.1.0.4", 0},
         {"delete 20001", "line On3|has connected|", "insert 1 On3"},
         20001,
         full},
    });
    CallLogView log;
    RemoveUserAt(log, 2);
    RunLimitSteps({{"a place freed takes the next newcomer",
                    {"Bo", "10.9.0.2", 0},
                    {"line Bo|has connected|", "insert 1 Bo"},
                    20001,
                    full}});
}

// The roster as it files and drops users, in a few plain lines: a walk from the
// top for the first entry with the same name and address, letters A to Z folded.
// The real roster must give the same entries and the same window calls.
struct PlainRoster {
    struct User {
        std::string Name, Address;
        int16_t Status;
        uint32_t LastSeen;
    };
    // Separators get status -1 and stamp 0; Expire passes over status -1, so neither separator is
    // ever dropped.
    std::vector<User> Users{{"--- Online ---", "0.0.0.0", -1, 0},
                            {"--- Offline ---", "0.0.0.0", -1, 0}};
    // Mirrors OnlineCount: the index of the offline separator.
    int Online = 1;
    // The window calls the real roster must make, written in CallLogView's format.
    std::vector<std::string> Calls;

    // Only a to z are raised to upper case; every other byte, OEM letters included, is compared
    // exactly.
    static std::string Folded(std::string s) {
        for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        return s;
    }
    // Only status 0 entries stand above the offline separator in this model, so only their removal
    // lowers Online.
    void Remove(size_t i) {
        if (Users[i].Status == 0) --Online;
        Users.erase(Users.begin() + static_cast<std::ptrdiff_t>(i));
        Calls.push_back("delete " + std::to_string(i));
        Calls.push_back("hint " + std::to_string(Users.size()));
    }
    // Walks past index 0 and the Online index, so a reply that names a separator and its address
    // becomes a new user. Same status, or both away or DND, updates in place and keeps the first
    // spelling. Any other change removes the entry and refiles the reply.
    void File(const User& r, uint32_t count) {
        for (size_t i = 0; i < Users.size(); ++i) {
            if (static_cast<int>(i) == 0 || static_cast<int>(i) == Online) continue;
            User& e = Users[i];
            if (Folded(e.Name) != Folded(r.Name) || Folded(e.Address) != Folded(r.Address))
                continue;
            const bool aside = (e.Status == 1 || e.Status == 2) && (r.Status == 1 || r.Status == 2);
            if (e.Status == r.Status || aside) {
                e.LastSeen = count + 1;
                e.Status = r.Status;
                return;
            }
            Remove(i);
            break;
        }
        // Status 0 goes to index 1 and anything else just below the offline separator; the model
        // has no size limit.
        const size_t p = r.Status == 0 ? 1 : static_cast<size_t>(Online) + 1;
        Users.insert(Users.begin() + static_cast<std::ptrdiff_t>(p), r);
        if (p == 1) ++Online;
        Calls.push_back("line " + r.Name + "|has connected|");
        Calls.push_back("insert " + std::to_string(p) + " " + r.Name);
        Calls.push_back("hint " + std::to_string(Users.size()));
    }
    void Expire(uint32_t count) {
        for (size_t i = 0; i < Users.size();) {
            // Worked numbers: with count 10, a stamp of 7 is dropped (7 + 3 = 10, not above 10)
            // while a stamp of 8 stays. The index is not advanced after a removal, because the
            // next entry has shifted into place i.
            if (Users[i].LastSeen + 3u > count || Users[i].Status == -1) {
                ++i;
                continue;
            }
            Calls.push_back("line " + Users[i].Name + "|has disconnected|");
            Remove(i);
        }
    }
};

TEST_F(RosterTest, FilesAndDropsAsAWalkAlongTheListWould) {
    const std::vector<std::string> names = {"ana", "ANA", "Ana", "bo", "Bo", "cy", "ab", "aB"};
    const std::vector<std::string> addresses = {"10.0.0.1", "10.0.0.2", "10.0.0.12"};
    const std::vector<int16_t> statuses = {0, 0, 0, 1, 1, 2, -1, 7};
    // A fixed seed makes the 4,000 operations repeat exactly from run to run.
    std::mt19937 random(20031214);
    const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    PlainRoster plain;
    CallLogView log;
    State.EnableMonitor = 1;
    for (int op = 0; op < 4000; ++op) {
        // Values 0 to 6 file a reply, 7 removes an entry when users exist, and anything else (or 7
        // with no users) runs an expiry.
        const size_t what = pick(10);
        if (what < 7) {
            const PlainRoster::User r{names[pick(names.size())], addresses[pick(addresses.size())],
                                      statuses[pick(statuses.size())], State.RefreshCount.load()};
            plain.File(r, State.RefreshCount.load());
            HandleUserId(log, Reply(r.Name, r.Address, r.Status, r.LastSeen));
        } else if (what < 8 && plain.Users.size() > 2) {
            // A user removed on its own (as a group move does).
            size_t i = 1 + pick(plain.Users.size() - 1);
            // Index 0 is excluded by the 1 + above; the offline separator is skipped here, and
            // continue also skips that op's count check.
            if (static_cast<int>(i) == plain.Online) continue;
            plain.Remove(i);
            RemoveUserAt(log, static_cast<int32_t>(i));
        } else {
            plain.Expire(State.RefreshCount.load());
            RefreshUserList(log);
        }
        // Asserted after each operation so the first divergence stops the run at its operation
        // number.
        ASSERT_EQ(State.OnlineCount, plain.Online) << "after operation " << op;
    }
    std::vector<std::string> expected;
    for (const auto& u : plain.Users) expected.push_back(u.Name + "@" + u.Address);
    EXPECT_EQ(RosterNames(), expected);
    for (size_t i = 0; i < plain.Users.size(); ++i) {
        EXPECT_EQ(State.UserList->GetAt(static_cast<int32_t>(i))->Status, plain.Users[i].Status);
        EXPECT_EQ(State.UserList->GetAt(static_cast<int32_t>(i))->LastSeen,
                  plain.Users[i].LastSeen);
    }
    // With the monitor on, the hint calls must match too, in the same order.
    EXPECT_EQ(log.Calls, plain.Calls);
}

}  // namespace
