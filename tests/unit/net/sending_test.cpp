#include "net/Sending.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "app/ProgramState.h"
#include "chat_view_support.h"
#include "loopback_peer_support.h"
#include "net/Roster.h"
#include "platform/OemCodePage.h"

namespace {

// Three peers on loopback addresses sharing one port; the sender's socket has no
// broadcast permission, so a send to 255.255.255.255 fails the way a failed
// sendto does.
const char* const kFailing = "255.255.255.255";

struct User {
    const char* Name;
    const char* Address;
    int16_t Status;
};

// The expected payload, for example ("SendUserMsg", "hi") gives "SendUserMsg\nMira\nhi" followed
// by a NUL byte.
std::string Datagram(const std::string& keyword, const std::string& text) {
    return keyword + "\nMira\n" + text + std::string(1, '\0');
}

class SendingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetOemCodePage(437);
        ResetChatState(View);
        // Port 0 takes a free port; the first peer's port is then reused for the other two so all
        // peers share it.
        Sender = std::make_unique<LoopbackPeer>("127.0.0.1", 0);
        ASSERT_TRUE(Sender->Bound());
        auto first = std::make_unique<LoopbackPeer>("127.0.0.2", 0);
        ASSERT_TRUE(first->Bound());
        Port = first->Port();
        Peers["127.0.0.2"] = std::move(first);
        for (const char* a : {"127.0.0.3", "127.0.0.4"}) {
            Peers[a] = std::make_unique<LoopbackPeer>(a, Port);
            ASSERT_TRUE(Peers[a]->Bound());
        }
        Prepare({});
    }
    void TearDown() override {
        // State.Socket only borrows Sender's descriptor and is cleared so State holds no reference
        // to it once the fixture's Sender is gone.
        State.Socket = 0;
        SetOemCodePage(0);
        FreeState();
    }

    // Each case starts from fresh state, files its users, then clears the "has connected" lines so
    // only the send's own line remains.
    void Prepare(const std::vector<User>& users) {
        ResetChatState(View);
        State.Socket = Sender->Socket();
        State.Port = Port;
        for (const auto& u : users) HandleUserId(View, Reply(u.Name, u.Address, u.Status));
        View.Lines.clear();
    }
    // Everything each peer received, drained.
    std::map<std::string, std::vector<std::string>> Received() {
        // A peer is drained until 50 ms pass without a datagram; a peer that got nothing gets no
        // key, which is why expected maps omit it.
        std::map<std::string, std::vector<std::string>> got;
        for (auto& [address, peer] : Peers) {
            while (auto d = peer->Receive(50)) got[address].push_back(*d);
        }
        return got;
    }
    // The first row with that exact name, or -1.
    int32_t RowOf(const std::string& name) {
        for (int32_t i = 0; i < State.UserList->GetCount(); ++i) {
            if (State.UserList->GetAt(i)->Name == name) return i;
        }
        return -1;
    }

    FakeChatView View;
    std::unique_ptr<LoopbackPeer> Sender;
    std::map<std::string, std::unique_ptr<LoopbackPeer>> Peers;
    uint16_t Port = 0;
};

const std::vector<User> kThree = {
    {"Ana", "127.0.0.2", 0}, {"Bo", "127.0.0.3", 1}, {"Cy", "127.0.0.4", 2}};

// Addressee rules shown by the cases: empty in All mode, the name when exactly one user was
// reached, "*" for two or more. Separators among the selected rows are skipped. A failed send
// raises one box each, and the text is kept when nobody was reached.
TEST_F(SendingTest, ModesRecipientsAndAddressees) {
    struct Case {
        const char* Title;
        std::vector<User> Users;
        SendMode Mode;
        std::vector<std::string> Selected;  // names of selected rows
        std::string Input;
        std::map<std::string, std::vector<std::string>> Expected;
        std::vector<std::string> Boxes;
        std::optional<PaneLine> Line;
        InputLineAfterSend After;
    };
    const std::string all = "SendUserMsg", to = "SendUserToMsg";
    const std::vector<Case> cases = {
        {"Send&All reaches every user whatever its status",
         kThree,
         SendMode::All,
         {},
         "hello",
         {{"127.0.0.2", {Datagram(all, "hello")}},
          {"127.0.0.3", {Datagram(all, "hello")}},
          {"127.0.0.4", {Datagram(all, "hello")}}},
         {},
         PaneLine{"Mira", "hello", ""},
         InputLineAfterSend::ClearAndFocus},
        {"Send&All to one listed user still shows no addressee",
         {{"Ana", "127.0.0.2", 0}},
         SendMode::All,
         {},
         "hi",
         {{"127.0.0.2", {Datagram(all, "hi")}}},
         {},
         PaneLine{"Mira", "hi", ""},
         InputLineAfterSend::ClearAndFocus},
        {"Send&All with only the separators reaches nobody",
         {},
         SendMode::All,
         {},
         "anyone?",
         {},
         {},
         std::nullopt,
         InputLineAfterSend::Focus},
        {"&SendTo with nothing selected",
         kThree,
         SendMode::Selected,
         {},
         "psst",
         {},
         {"No selected users"},
         std::nullopt,
         InputLineAfterSend::Untouched},
        {"&SendTo with only a separator selected sends nothing, without a box",
         kThree,
         SendMode::Selected,
         {"--- Offline ---"},
         "psst",
         {},
         {},
         std::nullopt,
         InputLineAfterSend::Focus},
        {"&SendTo one user names that user",
         kThree,
         SendMode::Selected,
         {"Bo"},
         "psst",
         {{"127.0.0.3", {Datagram(to, "psst")}}},
         {},
         PaneLine{"Mira", "psst", "Bo"},
         InputLineAfterSend::ClearAndFocus},
        {"&SendTo one user plus a separator still names the user",
         kThree,
         SendMode::Selected,
         {"--- Online ---", "Cy"},
         "psst",
         {{"127.0.0.4", {Datagram(to, "psst")}}},
         {},
         PaneLine{"Mira", "psst", "Cy"},
         InputLineAfterSend::ClearAndFocus},
        {"&SendTo two users shows a star",
         kThree,
         SendMode::Selected,
         {"Ana", "Cy"},
         "lunch?",
         {{"127.0.0.2", {Datagram(to, "lunch?")}}, {"127.0.0.4", {Datagram(to, "lunch?")}}},
         {},
         PaneLine{"Mira", "lunch?", "*"},
         InputLineAfterSend::ClearAndFocus},
        {"one failure among three selected: one box, a star for the two reached",
         {{"Ana", "127.0.0.2", 0}, {"Gone", kFailing, 0}, {"Bo", "127.0.0.3", 1}},
         SendMode::Selected,
         {"Ana", "Gone", "Bo"},
         "x",
         {{"127.0.0.2", {Datagram(to, "x")}}, {"127.0.0.3", {Datagram(to, "x")}}},
         {"sendto() error"},
         PaneLine{"Mira", "x", "*"},
         InputLineAfterSend::ClearAndFocus},
        {"one failure and one success: the reached user is the addressee",
         {{"Gone", kFailing, 0}, {"Ana", "127.0.0.2", 0}},
         SendMode::Selected,
         {"Gone", "Ana"},
         "x",
         {{"127.0.0.2", {Datagram(to, "x")}}},
         {"sendto() error"},
         PaneLine{"Mira", "x", "Ana"},
         InputLineAfterSend::ClearAndFocus},
        {"every send failing: a box each, the text stays",
         {{"Gone", kFailing, 0}, {"Lost", kFailing, 1}},
         SendMode::All,
         {},
         "x",
         {},
         {"sendto() error", "sendto() error"},
         std::nullopt,
         InputLineAfterSend::Focus},
        {"blanks are a text like any other",
         {{"Ana", "127.0.0.2", 0}},
         SendMode::All,
         {},
         "   ",
         {{"127.0.0.2", {Datagram(all, "   ")}}},
         {},
         PaneLine{"Mira", "   ", ""},
         InputLineAfterSend::ClearAndFocus},
        {"an empty line does nothing at all, not even the selection box",
         kThree,
         SendMode::Selected,
         {},
         "",
         {},
         {},
         std::nullopt,
         InputLineAfterSend::Untouched},
        {"two entries with one address get a datagram each",
         {{"Ana", "127.0.0.2", 0}, {"Anka", "127.0.0.2", 0}},
         SendMode::All,
         {},
         "twice",
         {{"127.0.0.2", {Datagram(all, "twice"), Datagram(all, "twice")}}},
         {},
         PaneLine{"Mira", "twice", ""},
         InputLineAfterSend::ClearAndFocus},
        {"the text goes out and into the pane in the OEM code page",
         {{"Ana", "127.0.0.2", 0}},
         SendMode::All,
         {},
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         {{"127.0.0.2",
           {Datagram(all,
                     "Gr\x81\xE1"
                     "e ?")}}},
         {},
         PaneLine{"Mira",
                  "Gr\x81\xE1"
                  "e ?",
                  ""},
         InputLineAfterSend::ClearAndFocus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        Prepare(c.Users);
        for (const auto& name : c.Selected) View.Select(RowOf(name));
        // Collects the texts of boxes raised during this one send.
        RecordingBoxes boxes;
        const InputLineAfterSend after = SendInputLine(View, c.Mode, c.Input);
        EXPECT_EQ(after, c.After);
        EXPECT_EQ(Received(), c.Expected);
        EXPECT_EQ(boxes.Errors, c.Boxes);
        if (c.Line) {
            EXPECT_EQ(View.Lines, std::vector<PaneLine>{*c.Line});
            ASSERT_EQ(State.SentHistory->GetCount(), 1);
            EXPECT_EQ(State.SentHistory->GetAt(0)->Line, c.Input);  // as typed
            // One entry stored leaves the cursor at 1, one past the last entry.
            EXPECT_EQ(State.HistoryCursor, 1);
        } else {
            EXPECT_TRUE(View.Lines.empty());
            EXPECT_EQ(State.SentHistory->GetCount(), 0);
            EXPECT_EQ(State.HistoryCursor, 0);
        }
    }
}

TEST_F(SendingTest, ClearInputOffKeepsTheLineButRecordsIt) {
    Prepare(kThree);
    State.ClearInput = 0;
    // With ClearInput off, a successful send returns Focus rather than ClearAndFocus, yet still
    // writes the pane line and history.
    EXPECT_EQ(SendInputLine(View, SendMode::All, "keep me"), InputLineAfterSend::Focus);
    // One key per peer: all three users were reached.
    EXPECT_EQ(Received().size(), 3u);
    EXPECT_EQ(State.SentHistory->GetCount(), 1);
    EXPECT_EQ(State.HistoryCursor, 1);
    // The same line sent again is stored again.
    EXPECT_EQ(SendInputLine(View, SendMode::All, "keep me"), InputLineAfterSend::Focus);
    EXPECT_EQ(State.SentHistory->GetCount(), 2);
    EXPECT_EQ(State.SentHistory->GetAt(1)->Line, "keep me");
    EXPECT_EQ(State.HistoryCursor, 2);
}

TEST_F(SendingTest, RosterShrinkingWhileAnErrorBoxIsOpen) {
    // The failing user comes first; while its box is open a refresh drops the next
    // entry. The walk goes on at the next index and the addressee is the name of
    // the user actually reached, read when it was reached.
    Prepare({{"Cy", "127.0.0.4", 0},
             {"Bo", "127.0.0.3", 0},
             {"Gone", kFailing, 0},
             {"Ana", "127.0.0.2", 0}});
    // ON Ana Gone Bo Cy OFF
    for (const char* name : {"Ana", "Gone", "Bo", "Cy"}) View.Select(RowOf(name));
    RecordingBoxes boxes;
    // Runs while the error box for Gone is open, in the middle of the send walk.
    boxes.WhileOpen = [this] {
        RemoveUserAt(View, 3);  // Bo leaves
        RemoveUserAt(View, 1);  // and Ana, already served: ON Gone Cy OFF
    };
    EXPECT_EQ(SendInputLine(View, SendMode::Selected, "x"), InputLineAfterSend::ClearAndFocus);
    EXPECT_EQ(boxes.Errors, std::vector<std::string>{"sendto() error"});
    const auto got = Received();
    // Ana before the box; after it the walk goes on at index 3, now the separator.
    EXPECT_EQ(got.count("127.0.0.2"), 1u);
    // Bo was removed before the walk reached it, and Cy shifted to index 2, behind the walk, so
    // neither receives anything.
    EXPECT_EQ(got.count("127.0.0.3"), 0u);
    EXPECT_EQ(got.count("127.0.0.4"), 0u);
    ASSERT_EQ(View.Lines.size(), 1u);
    // Only Ana was reached, so the addressee is her name rather than a star.
    EXPECT_EQ(View.Lines[0].Addressee, "Ana");
}

}  // namespace
