// The alert decisions and the sounds they make, without a window: which kinds of
// message raise the pop-up and the sound, the MCI commands with their error line,
// the beep walk, and the foreground permission's failure boxes.
#include "ui/core/Alerts.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "platform/Foreground.h"
#include "platform/Mci.h"
#include "platform/OemCodePage.h"
#include "window_view_support.h"

namespace {

using Events = std::vector<std::string>;

// Replaces the list's contents with the given values, in order.
void SetList(GrowList<int16_t>& list, std::initializer_list<int> values) {
    list.Clear();
    for (int value : values) list.Append(NewShort(static_cast<int16_t>(value)));
}

class AlertsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetWindowState();
        // A fixed OEM code page, so the CharToOem conversions in the expected lines are the same
        // on every machine.
        SetOemCodePage(437);
    }
    void TearDown() override {
        // The forced foreground failure and the code page are reset so later tests do not inherit
        // them. FreeState releases the state's lists.
        SetForegroundFailureForTesting(ForegroundFailure::None);
        SetOemCodePage(0);
        FreeState();
    }
    FakeWindowView View;
};

TEST_F(AlertsTest, EachSettingNamesOneKindOfMessageAndOnlyOnlineAlerts) {
    struct Case {
        const char* what;
        int16_t popUp, playMessage, playSound, status;
        int message;
        Events expected;
    };
    // Setting 1 alerts only on messages to the selected user and 2 only on messages to all, while
    // 3 matches neither. Only status 0 alerts, and a PlaySound of 0 means no sound.
    const int all = UM_USER_MSG, to = UM_USER_TO_MSG;
    const Case cases[] = {
        {"pop-up 1, to selected", 1, 0, 2, 0, to, {"front"}},
        {"pop-up 1, to all", 1, 0, 2, 0, all, {}},
        {"pop-up 2, to all", 2, 0, 2, 0, all, {"front"}},
        {"pop-up 2, to selected", 2, 0, 2, 0, to, {}},
        {"sound 1, to selected", 0, 1, 2, 0, to, {"tone 440 50"}},
        {"sound 1, to all", 0, 1, 2, 0, all, {}},
        {"sound 2, to all", 0, 2, 2, 0, all, {"tone 440 50"}},
        {"sound 2, to selected", 0, 2, 2, 0, to, {}},
        {"sound 2 but no sound chosen", 0, 2, 0, 0, all, {}},
        {"both: the window comes forward before the sound",
         2,
         2,
         2,
         0,
         all,
         {"front", "tone 440 50"}},
        {"both, Away", 2, 2, 2, 1, all, {}},
        {"both, DND", 1, 1, 2, 2, to, {}},
        {"both, an unknown status", 2, 2, 2, 7, all, {}},
        {"nothing chosen", 0, 0, 2, 0, all, {}},
        {"an identity reply is no message", 1, 1, 2, 0, UM_USER_ID, {}},
        {"a setting beyond the two kinds", 3, 3, 2, 0, all, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        View.Events.clear();
        State.PopUp = c.popUp;
        State.PlayMessage = c.playMessage;
        State.PlaySound = c.playSound;
        State.Status = c.status;
        // One beep of 440 for 5, which plays as "tone 440 50", since durations are reported ten
        // times over.
        SetList(*State.BeepFreqList, {440});
        SetList(*State.BeepTimeList, {5});
        // PopUpWanted must agree with PopupStep: the window comes forward exactly when a pop-up is
        // wanted.
        EXPECT_EQ(PopUpWanted(c.message), !c.expected.empty() && c.expected[0] == "front");
        // Pop-up before sound, the order the "both" case expects.
        PopupStep(View, c.message);
        SoundStep(View, c.message);
        EXPECT_EQ(View.Events, c.expected);
    }
}

TEST_F(AlertsTest, BeepWalk) {
    struct Case {
        const char* what;
        std::initializer_list<int> frequencies, durations;
        Events expected;
    };
    // Frequencies and durations pair by index, and the walk stops at the shorter list. For
    // example, 440 with 20 gives "tone 440 200" and frequency 0 with 10 gives "pause 100", while a
    // negative frequency or a negative pause gives no event.
    const Case cases[] = {
        {"tones and a pause",
         {440, 0, 880},
         {20, 10, 20},
         {"tone 440 200", "pause 100", "tone 880 200"}},
        {"empty list: nothing, and nothing reported", {}, {}, {}},
        {"extra durations are never used", {440}, {20, 30, 40}, {"tone 440 200"}},
        {"a frequency without a duration is skipped", {440, 880}, {20}, {"tone 440 200"}},
        {"a frequency out of range and a negative pause sound nothing",
         {-1, 0, 440},
         {3, -2, 1},
         {"tone 440 10"}},
    };
    // Beeps are chosen once; each case only swaps the lists.
    State.PlaySound = AlertSound::Beeps;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        View.Events.clear();
        SetList(*State.BeepFreqList, c.frequencies);
        SetList(*State.BeepTimeList, c.durations);
        PlayAlert(View);
        EXPECT_EQ(View.Events, c.expected);
    }
}

TEST_F(AlertsTest, SoundFileThroughTheMciCommands) {
    State.PlaySound = AlertSound::File;
    State.PlayFile = "/sounds/ding.wav";
    PlayAlert(View);
    EXPECT_EQ(View.Events, Events{"file /sounds/ding.wav"});
    // The alias is free again: the next alert opens it anew.
    PlayAlert(View);
    // A second event rather than a failure shows that the alias was closed after the first play.
    EXPECT_EQ(View.Events.size(), 2u);
}

TEST_F(AlertsTest, FailedPlayGivesOneLineFromVostel) {
    char notOpen[129];
    // The expected line carries the MCI error text for an invalid device name, since each case
    // ends in a play that finds no open alias.
    mciGetErrorString(MCIERR_INVALID_DEVICE_NAME, notOpen, sizeof notOpen);
    struct Case {
        const char* what;
        std::string file;
        std::string missing;
        std::string line;
    };
    const Case cases[] = {
        // The failed open is not reported; the play then finds no alias.
        {"missing file", "/nowhere/x.wav", "/nowhere/x.wav",
         FormatResText(TextId::MciError, 263, notOpen)},
        {"empty path", "", "", FormatResText(TextId::MciError, 263, notOpen)},
        // The open does not fit the command buffer, so the play finds no alias.
        {"path too long for the command", std::string(600, 'a'), "",
         FormatResText(TextId::MciError, 263, notOpen)},
    };
    State.PlaySound = AlertSound::File;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        View.Events.clear();
        // The fake view treats this path as missing; an empty path means no file is missing.
        View.MissingFile = c.missing;
        State.PlayFile = c.file;
        PlayAlert(View);
        // One line with Vostel as sender, the error text in the OEM code page and no addressee.
        EXPECT_EQ(View.Events, Events{"line Vostel|" + CharToOem(c.line) + "|"});
    }
}

TEST_F(AlertsTest, ForegroundFailuresShowTheirBoxAndStillComeForward) {
    struct Case {
        ForegroundFailure failure;
        Events expected;
    };
    const Case cases[] = {
        {ForegroundFailure::None, {"front"}},
        {ForegroundFailure::LoadModule, {"box LoadModule() failed!|Error", "front"}},
        {ForegroundFailure::GetProcAddress, {"box GetProcAddress() failed!|Error", "front"}},
        {ForegroundFailure::Call, {"box AllowSetForegroundWindow() failed!|Error", "front"}},
    };
    State.PopUp = AlertOn::ToAll;
    for (const auto& c : cases) {
        // Each failure shows its error box first, and the window still comes forward after it.
        SCOPED_TRACE(static_cast<int>(c.failure));
        View.Events.clear();
        SetForegroundFailureForTesting(c.failure);
        PopupStep(View, UM_USER_MSG);
        EXPECT_EQ(View.Events, c.expected);
    }
}

}  // namespace
