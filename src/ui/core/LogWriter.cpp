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
        const uint32_t error = GetLastError();
        State.EnableLog = 0;
        return error;
    }
    State.LogHandle = handle;
    WriteLogBytes(handle, FormatLogHeader(GetLocalTime()));
    return 0;
}

std::string LogLineBytes(const std::string& windowLine) {
    const std::string oem = CharToOem(windowLine);
    std::string bytes;
    bytes.reserve(oem.size() + 2);
    for (size_t k = 0; k < oem.size(); ++k) {
        const auto c = static_cast<unsigned char>(oem[k]);
        if (c == '\n') {
            bytes += "\n\t";
        } else if (c == '\r' && k + 1 < oem.size() && oem[k + 1] == '\n') {
            // The break of a sender that ends its lines the Windows way.
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            bytes += '?';
        } else {
            bytes += static_cast<char>(c);
        }
    }
    bytes += '\n';
    return bytes;
}

void WriteChatLogLine(const std::string& windowLine) {
    if (State.LogHandle == 0) return;
    WriteLogBytes(State.LogHandle, LogLineBytes(windowLine));
}

void CloseChatLog() {
    if (State.LogHandle == 0) return;
    CloseLogHandle(State.LogHandle);
    State.LogHandle = 0;
}

bool ChatLogIsOpen() {
    return State.LogHandle != 0;
}
