// The message pane, the log file and the receiver's events reaching the window.
#include <string_view>

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "net/Roster.h"
#include "platform/LocalTime.h"
#include "platform/OemCodePage.h"
#include "ui/AppEvents.h"
#include "ui/MainForm.h"
#include "ui/MessagePane.h"
#include "ui/core/IncomingMessage.h"
#include "ui/core/LineFormat.h"
#include "ui/core/LogWriter.h"

void TMainForm::ShowLine(const std::string& name, const std::string& text,
                         const std::string& addressee) {
    // Names, addressee and text arrive in the OEM code page and are converted to UTF-8 before
    // formatting with the current local time and the InsertTime setting.
    const std::string line = FormatPaneLine(State.InsertTime, GetLocalTime(), OemToChar(name),
                                            OemToChar(addressee), OemToChar(text));
    // The same formatted line goes to the pane and to the chat log.
    Memo1->InsertUtf8Line(line);
    WriteChatLogLine(line);
}

void TMainForm::OpenLogFile() {
    const uint32_t error = OpenChatLog();
    // A nonzero result is the error from opening the log, shown in the pane with the resource
    // text.
    if (error != 0) {
        // Logging is already off, so this line reaches the pane only.
        ShowLine("Vostel", FormatResText(TextId::LogOpenError, static_cast<int>(error)), "");
    }
}

void TMainForm::CloseLogFile() {
    CloseChatLog();
}

void TMainForm::HandleReceived(ReceiverSink::Item& item) {
    // User-id items carry an entry rather than text; an empty entry is dropped.
    if (item.Message == UM_USER_ID) {
        if (item.Entry) HandleUserId(*this, std::move(item.Entry));
        return;
    }
    // Taking the text into a local owner frees it once handling returns.
    const std::unique_ptr<char[]> payload = std::move(item.Text);
    HandleIncomingMessage(*this, item.Message, payload.get());
}

// Returns false for event types it does not handle or events of the wrong class, so the caller can
// pass them on.
bool TMainForm::HandleAppMessage(QEvent* event) {
    const int type = static_cast<int>(event->type());
    if (type == UM_USER_ID) {
        // The cast guards against an event that has this type number but another class.
        auto* reply = dynamic_cast<UserIdEvent*>(event);
        if (reply == nullptr || !reply->Entry) return false;
        HandleUserId(*this, std::move(reply->Entry));
        return true;
    }
    if (type != UM_USER_MSG && type != UM_USER_TO_MSG) return false;
    auto* posted = dynamic_cast<UserMessageEvent*>(event);
    if (posted == nullptr) return false;
    // The payload is ours now and goes on every path.
    const std::unique_ptr<char[]> payload = std::move(posted->Text);
    return HandleIncomingMessage(*this, type, payload.get());
}
