#pragma once

#include <cstdint>

// A window's WM_HINTS on an X server, over the application's xcb connection.

// Makes a window that asks to start iconic (initial_state IconicState) ask to start
// normal, so that mapping it again shows it. Nothing changes for a window without
// that request; false when the hints could not be read or written.
bool AskToStartNormal(void* xcbConnection, uint32_t window);
