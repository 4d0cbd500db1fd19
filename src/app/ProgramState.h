#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/GrowList.h"
#include "app/Records.h"
#include "app/RosterIndex.h"

class TMainForm;

// Message numbers of the receiver thread's hand-over to the main thread.
inline constexpr int UM_USER_ID = 1125;
inline constexpr int UM_USER_MSG = 1126;
inline constexpr int UM_USER_TO_MSG = 1127;

// The one process-wide record of settings, handles, texts, counters and lists.
// Fields keep the names of their settings keys. The receiver thread reads
// CurrentName, Status and RefreshCount while the main thread changes them, so
// those three are atomic; everything else it reads is final before it starts.
struct ProgramState {
    bool ThreadStarted = false;  // stands in for the thread handle
    uint32_t ThreadId = 0;
    int Socket = 0;  // descriptor; 0 until the endpoint is opened
    uint32_t TaskbarCreatedMsg = 0;
    int LogHandle = 0;  // descriptor of the open log file; 0 while closed
    // The one main window, kept by the record as the program keeps it; only the window
    // sets and clears it, and nothing below the UI reads it (those reach it as ChatView).
    TMainForm* MainForm = nullptr;
    std::string ExeDir;
    std::unique_ptr<GrowList<HostEntry>> HostList;
    std::string UserName;
    std::string UserName2;
    std::atomic<const char*> CurrentName{nullptr};  // UserName or UserName2, never owned
    std::string UserInfo;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    std::string SystemText;
    uint16_t Port = 0;
    int32_t IntervalBroadcast = 0;
    int32_t ClearInput = 0;
    int32_t OnTop = 0;
    int32_t ShowScrollBar = 0;
    int16_t InsertTime = 0;
    int16_t PopUp = 0;
    int32_t EnableLog = 0;
    std::string LogFile;
    int32_t EnableMonitor = 0;
    std::atomic<int16_t> Status{0};
    int16_t OnlineCount = 0;
    int32_t ConfirmQuit = 0;
    int32_t Everlasting = 0;
    int32_t EscMinimizeKey = 0;
    int16_t PlaySound = 0;
    int16_t PlayMessage = 0;
    std::string PlayFile;
    std::unique_ptr<GrowList<int16_t>> BeepFreqList;
    std::unique_ptr<GrowList<int16_t>> BeepTimeList;
    uint32_t DialogFG = 0, DialogBG = 0;
    uint32_t UsersFG = 0, UsersBG = 0;
    uint32_t MessagesFG = 0, MessagesBG = 0;
    uint32_t MessageFG = 0, MessageBG = 0;
    std::string Facename;
    int32_t PointSize = 0;
    std::unique_ptr<GrowList<HistoryEntry>> SentHistory;
    int32_t HistoryCursor = 0;
    std::atomic<uint32_t> RefreshCount{0};
    std::unique_ptr<GrowList<uint32_t>> LocalAddressList;
    std::unique_ptr<GrowList<UserEntry>> UserList;
    // The users of UserList (never the two separators) by a hash of their name and
    // address, so that an identity reply finds its user without walking the list.
    // Kept by the roster beside the list; it owns nothing.
    RosterIndex UserIndex;
};

extern ProgramState State;

// Gives every field its initial value and creates the lists (UserList stays null).
void InitState();
// Releases the lists and texts in a fixed order; the receiver thread has ended.
void FreeState();

// The active user name as a text (empty while no name is set).
inline const char* CurrentNameText() {
    const char* name = State.CurrentName.load(std::memory_order_relaxed);
    return name ? name : "";
}
