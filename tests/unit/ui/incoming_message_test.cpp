// The incoming-message branch without a window: what the own status lets through,
// the addressee, and the order of the steps after the line is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "ui/core/IncomingMessage.h"
#include "window_view_support.h"

namespace {

using Events = std::vector<std::string>;

class IncomingMessageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetWindowState();
        State.UserName = "Mira";
        // The current name points into UserName and is the addressee shown for messages to the own
        // user.
        State.CurrentName = State.UserName.c_str();
        // The monitor is on, so a message arriving at an inactive window starts the animation.
        State.EnableMonitor = 1;
    }
    void TearDown() override { FreeState(); }
    FakeWindowView View;
};

TEST_F(IncomingMessageTest, ShownAsTheOwnStatusAllows) {
    struct Case {
        const char* what;
        int16_t status;
        int kind;
        const char* payload;
        bool handled;
        Events expected;
    };
    const int all = UM_USER_MSG, to = UM_USER_TO_MSG;
    // A payload is the command line, then the sender line, then the text. Online shows the line
    // and animates, away shows it without alerts, and DND drops it and returns false. An unknown
    // status behaves like away, and a payload with fewer than two line feeds is not handled.
    const Case cases[] = {
        {"online, to all",
         0,
         all,
         "SendUserMsg\nOlek\nhello",
         true,
         {"line Olek|hello|", "animated 1"}},
        {"online, to me: the current name is the addressee",
         0,
         to,
         "SendUserToMsg\nOlek\nhello",
         true,
         {"line Olek|hello|Mira", "animated 1"}},
        {"away: shown without alerts",
         1,
         all,
         "SendUserMsg\nOlek\nhello",
         true,
         {"line Olek|hello|"}},
        {"away, to me", 1, to, "SendUserToMsg\nOlek\nhi", true, {"line Olek|hi|Mira"}},
        {"dnd: dropped unseen", 2, all, "SendUserMsg\nOlek\nhello", false, {}},
        {"dnd, to me", 2, to, "SendUserToMsg\nOlek\nhello", false, {}},
        {"an unknown status shows without alerts",
         5,
         all,
         "SendUserMsg\nOlek\nx",
         true,
         {"line Olek|x|"}},
        {"no line feed", 0, all, "SendUserMsg", false, {}},
        {"one line feed", 0, to, "SendUserToMsg\nOlek", false, {}},
        {"empty name", 0, all, "SendUserMsg\n\nhi", true, {"line |hi|", "animated 1"}},
        {"line feeds stay in the text",
         0,
         all,
         "SendUserMsg\nOlek\na\nb\n",
         true,
         {"line Olek|a\nb\n|", "animated 1"}},
        {"OEM bytes pass unconverted",
         1,
         all,
         "SendUserMsg\n\x8e\x99\n\x81",
         true,
         {"line \x8e\x99|\x81|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        View.Events.clear();
        State.Status = c.status;
        // The return value says whether the message was shown.
        EXPECT_EQ(HandleIncomingMessage(View, c.kind, c.payload), c.handled);
        EXPECT_EQ(View.Events, c.expected);
    }
}

TEST_F(IncomingMessageTest, NoPayloadIsNoMessage) {
    // A null payload is rejected before anything is shown.
    EXPECT_FALSE(HandleIncomingMessage(View, UM_USER_MSG, nullptr));
    EXPECT_TRUE(View.Events.empty());
}

TEST_F(IncomingMessageTest, StepsFollowTheLineInOrder) {
    // Animation, then the pop-up, then the sound.
    State.PopUp = AlertOn::ToSelected;
    State.PlayMessage = AlertOn::ToSelected;
    State.PlaySound = AlertSound::Beeps;
    // One beep of 440 for 2, reported as "tone 440 20".
    State.BeepFreqList->Append(NewShort(440));
    State.BeepTimeList->Append(NewShort(2));
    EXPECT_TRUE(HandleIncomingMessage(View, UM_USER_TO_MSG, "SendUserToMsg\nAda\nfor you"));
    EXPECT_EQ(View.Events, (Events{"line Ada|for you|Mira", "animated 1", "front", "tone 440 20"}));
    // The same message to all raises neither alert; the name in use is read each time.
    View.Events.clear();
    // For a message to all, the addressee stays empty whatever the name is.
    State.CurrentName = "";
    EXPECT_TRUE(HandleIncomingMessage(View, UM_USER_MSG, "SendUserMsg\nAda\nfor all"));
    EXPECT_EQ(View.Events, (Events{"line Ada|for all|", "animated 1"}));
}

TEST_F(IncomingMessageTest, ActiveProgramOrMonitorOffStartsNoAnimation) {
    // An active window shows the line but starts no animation.
    View.Active = true;
    EXPECT_TRUE(HandleIncomingMessage(View, UM_USER_MSG, "SendUserMsg\nAda\nx"));
    View.Active = false;
    // With the window inactive again, turning the monitor off also suppresses the animation.
    State.EnableMonitor = 0;
    EXPECT_TRUE(HandleIncomingMessage(View, UM_USER_MSG, "SendUserMsg\nAda\ny"));
    EXPECT_EQ(View.Events, (Events{"line Ada|x|", "line Ada|y|"}));
}

}  // namespace
