/*
 * Holds the one program-wide State and the pair of functions that prepare and release it.
 * InitState empties the texts and the user index, gives the settings their defaults (which
 * ReadSettings later overwrites) and creates every list except UserList. FreeState runs once the
 * receiver thread has ended and releases the index, the lists and the texts.
 */
#include "app/ProgramState.h"

ProgramState State;

namespace {
void Release(std::string& text) {
    // Swapping with an empty temporary hands the buffer to the temporary, which frees it at the
    // end of the statement; clear() would keep the capacity.
    std::string().swap(text);
}
}  // namespace

void InitState() {
    // Clear keeps the table's memory, while FreeState gives it back.
    State.UserIndex.Clear();
    State.UserList.reset();
    State.Facename.clear();
    State.LogFile.clear();
    State.PlayFile.clear();
    State.SystemText.clear();
    State.UserInfo.clear();
    State.UserName2.clear();
    State.UserName.clear();
    State.ExeDir.clear();
    // Null until ReadSettings points it at UserName; CurrentNameText gives the empty text
    // meanwhile.
    State.CurrentName = nullptr;
    State.HostList = std::make_unique<GrowList<HostEntry>>(5);
    // Kept unless the settings file gives a positive Port.
    State.Port = 27777;
    State.IntervalBroadcast = 0;
    State.ClearInput = 1;
    State.OnTop = 0;
    State.ShowScrollBar = 0;
    State.InsertTime = 0;
    State.PopUp = AlertOn::Never;
    State.EnableLog = 0;
    State.EnableMonitor = 0;
    State.Status = UserStatus::Online;
    State.ConfirmQuit = 0;
    State.Everlasting = 0;
    State.EscMinimizeKey = 0;
    State.PlaySound = AlertSound::None;
    State.PlayMessage = AlertOn::Never;
    State.BeepFreqList = std::make_unique<GrowList<int16_t>>(10);
    State.BeepTimeList = std::make_unique<GrowList<int16_t>>(10);
    State.SentHistory = std::make_unique<GrowList<HistoryEntry>>(100);
    State.HistoryCursor = 0;
    State.RefreshCount = 0;
    State.LocalAddressList = std::make_unique<GrowList<uint32_t>>(1);
}

void FreeState() {
    // The index points into the list: it goes first.
    State.UserIndex.Release();
    State.UserList.reset();
    // CurrentName points into one of the two names; it is cleared, never freed.
    State.CurrentName = nullptr;
    Release(State.ExeDir);
    Release(State.UserName);
    Release(State.UserName2);
    Release(State.UserInfo);
    Release(State.SystemText);
    Release(State.PlayFile);
    Release(State.LogFile);
    Release(State.Facename);
    State.HostList.reset();
    State.BeepFreqList.reset();
    State.BeepTimeList.reset();
    State.SentHistory.reset();
    State.LocalAddressList.reset();
}
