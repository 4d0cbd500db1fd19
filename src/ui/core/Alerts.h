#pragma once

#include <cstdint>

#include "net/ChatView.h"
#include "ui/core/WindowView.h"

// The two alerts after an incoming message has been shown: the pop-up, which
// brings the program to the front, and the sound (a file through the MCI commands
// or a beep sequence). PopUp and PlayMessage each name the one kind of message
// that raises their alert; both are raised only while the user is Online.

// True when the setting (AlertOn) names the kind of message (UM_USER_MSG or
// UM_USER_TO_MSG); neither setting covers both kinds.
bool AlertWanted(int16_t setting, int message);
// Whether each step applies to a message of this kind, from the settings and Status.
bool PopUpWanted(int message);
bool SoundWanted(int message);

// The pop-up: the right to come to the front is asked for (a failure shows its box
// and the step goes on), then the window comes to the front.
void PopupStep(WindowView& view, int message);
// The sound, when it applies: PlayAlert.
void SoundStep(ChatView& view, int message);
// Plays what PlaySound selects: the file through open, play and close under the
// alias "VostelSnd", a failed play giving one pane line from "Vostel"; or the beep
// sequence, a frequency of 0 being a pause.
void PlayAlert(ChatView& view);
