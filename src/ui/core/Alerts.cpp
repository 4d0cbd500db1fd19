#include "ui/core/Alerts.h"

#include <cstdio>
#include <string>

#include "app/ErrorBox.h"
#include "app/ProgramState.h"
#include "app/Texts.h"
#include "platform/Audio.h"
#include "platform/Foreground.h"
#include "platform/Mci.h"
#include "platform/OemCodePage.h"

namespace {

const char* const kSoundAlias = "VostelSnd";

// Formats one MCI command into the program's 512-byte command buffer. A command
// that does not fit is not sent cut short; the caller gets false.
bool FormatCommand(char (&buffer)[512], const char* format, const char* argument,
                   const char* alias = nullptr) {
    const int length = alias != nullptr
                           ? std::snprintf(buffer, sizeof buffer, format, argument, alias)
                           : std::snprintf(buffer, sizeof buffer, format, argument);
    return length >= 0 && static_cast<size_t>(length) < sizeof buffer;
}

bool Online() {
    return State.Status.load() == UserStatus::Online;
}

// The file through the three MCI commands; a failed play is reported in the pane.
void PlaySoundFile(ChatView& view) {
    char command[512];
    // A path too long for the command is not opened, so the play reports the
    // alias as not open, as for a missing file.
    if (FormatCommand(command, "open %s alias %s wait", State.PlayFile.c_str(), kSoundAlias)) {
        mciSendString(command);
    }
    FormatCommand(command, "play %s wait", kSoundAlias);
    const uint32_t code = mciSendString(command);
    if (code != 0) {
        char error[129];
        mciGetErrorString(code, error, sizeof error);
        const std::string line = FormatResText(TextId::MciError, static_cast<int>(code), error);
        view.ShowLine("Vostel", CharToOem(line), "");
    }
    FormatCommand(command, "close %s wait", kSoundAlias);
    mciSendString(command);
}

void PlayBeeps() {
    const GrowList<int16_t>* frequencies = State.BeepFreqList.get();
    const GrowList<int16_t>* durations = State.BeepTimeList.get();
    if (frequencies == nullptr) return;
    for (int32_t i = 0; i < frequencies->GetCount(); ++i) {
        const int16_t* f = frequencies->GetAt(i);
        const int16_t* t = durations != nullptr ? durations->GetAt(i) : nullptr;
        // A frequency without a duration has nothing to sound for; it is skipped.
        if (f == nullptr || t == nullptr) continue;
        const int32_t milliseconds = int32_t{*t} * 10;
        if (*f != 0) {
            Beep(*f, milliseconds);
        } else {
            Sleep(milliseconds);
        }
    }
}

}  // namespace

bool AlertWanted(int16_t setting, int message) {
    return (setting == AlertOn::ToSelected && message == UM_USER_TO_MSG) ||
           (setting == AlertOn::ToAll && message == UM_USER_MSG);
}

bool PopUpWanted(int message) {
    return AlertWanted(State.PopUp, message) && Online();
}

bool SoundWanted(int message) {
    return State.PlaySound != AlertSound::None && AlertWanted(State.PlayMessage, message) &&
           Online();
}

void PopupStep(WindowView& view, int message) {
    if (!PopUpWanted(message)) return;
    switch (AllowSetForegroundWindow()) {
        case ForegroundFailure::LoadModule:
            Boxes().ShowMessage("LoadModule() failed!", "Error");
            break;
        case ForegroundFailure::GetProcAddress:
            Boxes().ShowMessage("GetProcAddress() failed!", "Error");
            break;
        case ForegroundFailure::Call:
            Boxes().ShowMessage("AllowSetForegroundWindow() failed!", "Error");
            break;
        case ForegroundFailure::None:
            break;
    }
    view.SetForegroundWindow();
}

void SoundStep(ChatView& view, int message) {
    if (SoundWanted(message)) PlayAlert(view);
}

void PlayAlert(ChatView& view) {
    if (State.PlaySound == AlertSound::File) {
        PlaySoundFile(view);
    } else if (State.PlaySound == AlertSound::Beeps) {
        PlayBeeps();
    }
}
