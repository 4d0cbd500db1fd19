/*
 * Opens, writes and closes the chat log held in State.LogHandle, where 0 means no log is open;
 * writing and closing do nothing until OpenChatLog succeeds.
 */
#include "ui/core/LogWriter.h"

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "platform/LogFile.h"
#include "platform/OemCodePage.h"
#include "platform/WinError.h"

std::string FormatLogHeader(const SystemTime& now) {
    return FormatResText(TextId::LogHeader, now.Day, now.Month, now.Year, now.Hour, now.Minute,
                         now.Second);
}

uint32_t OpenChatLog() {
    const int handle = OpenLogForAppend(State.LogFile);
    if (handle == 0) {
        // The error is read at once, before another call can replace it.
        const uint32_t error = GetLastError();
        State.EnableLog = 0;
        return error;
    }
    State.LogHandle = handle;
    WriteLogBytes(handle, FormatLogHeader(GetLocalTime()));
    return 0;
}

void WriteChatLogLine(const std::string& windowLine) {
    if (State.LogHandle == 0) return;
    // The converted line and its line feed go out in one write.
    std::string bytes = CharToOem(windowLine);
    bytes += '\n';
    WriteLogBytes(State.LogHandle, bytes);
}

void CloseChatLog() {
    if (State.LogHandle == 0) return;
    CloseLogHandle(State.LogHandle);
    State.LogHandle = 0;
}

bool ChatLogIsOpen() {
    return State.LogHandle != 0;
}
