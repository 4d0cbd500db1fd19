#pragma once

#include <string>

#include "net/ChatView.h"

// The two ways of sending a line: to the users selected in the roster with
// "SendUserToMsg", or to everybody listed with "SendUserMsg".
enum class SendMode { Selected = 1, All = 2 };

// What the window must do with the input line after a send.
enum class InputLineAfterSend {
    Untouched,      // nothing was tried: empty line, or nobody selected
    Focus,          // nobody was reached (the text stays), or the text stays by choice
    ClearAndFocus,  // sent, and ClearInput asks for an empty line
};

// Sends the input line (window text, as typed) in the given mode to every listed
// user that qualifies, one datagram each, shows it in the pane and remembers it
// when at least one send succeeded.
InputLineAfterSend SendInputLine(ChatView& view, SendMode mode, const std::string& input);
