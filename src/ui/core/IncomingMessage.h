#pragma once

#include "ui/core/WindowView.h"

// The incoming-message branch of the application hook, for a message of kind
// UM_USER_MSG or UM_USER_TO_MSG with its payload (the datagram's text): split into
// sender and text, then shown as the user's status allows, followed by the alert
// steps. In DND the message is dropped unseen; in Away it is shown (and logged)
// without alerts. A message to selected users shows the user's current name as its
// addressee. False when the payload is no message (fewer than two line feeds) or
// was dropped.
bool HandleIncomingMessage(WindowView& view, int message, const char* payload);
