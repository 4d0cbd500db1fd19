/*
 * Checks the global State through InitState and FreeState. InitState builds the lists with fixed
 * capacities and sets the port and flags; FreeState releases every list, empties the names and
 * clears CurrentName. The two can run again in turn.
 */
#include <gtest/gtest.h>

#include "app/ProgramState.h"

namespace {

TEST(ProgramState, InitStateGivesTheInitialValues) {
    InitState();
    // InitState leaves UserList null; the settings tests see ReadSettings create it.
    EXPECT_EQ(State.UserList, nullptr);
    ASSERT_NE(State.HostList, nullptr);
    EXPECT_EQ(State.HostList->GetCapacity(), 5);
    EXPECT_EQ(State.BeepFreqList->GetCapacity(), 10);
    EXPECT_EQ(State.BeepTimeList->GetCapacity(), 10);
    EXPECT_EQ(State.SentHistory->GetCapacity(), 100);
    EXPECT_EQ(State.LocalAddressList->GetCapacity(), 1);
    EXPECT_EQ(State.Port, 27777);
    EXPECT_EQ(State.ClearInput, 1);
    EXPECT_EQ(State.ShowScrollBar, 0);
    EXPECT_EQ(State.Status.load(), 0);
    EXPECT_EQ(State.RefreshCount.load(), 0u);
    EXPECT_EQ(State.HistoryCursor, 0);
    EXPECT_STREQ(CurrentNameText(), "");
    FreeState();
}

TEST(ProgramState, FreeStateReleasesEverythingOnceAfterANameSwitch) {
    InitState();
    State.UserList = std::make_unique<GrowList<UserEntry>>(10);
    State.UserName = "Mira";
    State.UserName2 = "Olek";
    // CurrentName points into UserName2's own buffer, so FreeState must null it when it empties
    // the names.
    State.CurrentName = State.UserName2.c_str();
    EXPECT_STREQ(CurrentNameText(), "Olek");
    State.HostList->Append(std::make_unique<HostEntry>(HostEntry{"192.168.1.255"}));
    State.SentHistory->Append(std::make_unique<HistoryEntry>(HistoryEntry{"hello"}));
    FreeState();
    EXPECT_EQ(State.UserList, nullptr);
    EXPECT_EQ(State.HostList, nullptr);
    EXPECT_EQ(State.SentHistory, nullptr);
    EXPECT_EQ(State.LocalAddressList, nullptr);
    EXPECT_TRUE(State.UserName.empty());
    EXPECT_TRUE(State.UserName2.empty());
    EXPECT_EQ(State.CurrentName.load(), nullptr);
    // A second run starts clean again.
    InitState();
    // The second run builds new, empty lists.
    EXPECT_EQ(State.HostList->GetCount(), 0);
    FreeState();
}

}  // namespace
