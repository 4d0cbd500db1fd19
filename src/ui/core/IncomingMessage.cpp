#include "ui/core/IncomingMessage.h"

#include <optional>
#include <string>
#include <string_view>

#include "app/ProgramState.h"
#include "net/Datagram.h"
#include "ui/core/Alerts.h"
#include "ui/core/TrayRules.h"

bool HandleIncomingMessage(WindowView& view, int message, const char* payload) {
    if (payload == nullptr) return false;
    // The keyword is not looked at again: the receiver has recognised it.
    const std::optional<UserMessageFields> fields = SplitUserMessage(payload);
    if (!fields) return false;
    if (State.Status.load() == UserStatus::Dnd) return false;
    const std::string addressee = message == UM_USER_TO_MSG ? CurrentNameText() : "";
    view.ShowLine(std::string(fields->Sender), std::string(fields->Text), addressee);
    // Each step decides by itself whether it applies; the window comes to the front
    // before the sound starts.
    AnimationStart(view);
    PopupStep(view, message);
    SoundStep(view, message);
    return true;
}
