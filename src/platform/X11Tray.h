#pragma once

#include <cstdint>

// The X11 system tray: a tray manager that starts takes the selection
// _NET_SYSTEM_TRAY_S<n> of screen n and announces it to everyone with a MANAGER
// client message on the root window.

// True when the event (an xcb_generic_event_t of the application's connection
// `xcbConnection`) is such an announcement for the screen.
bool IsTrayManagerAnnouncement(void* xcbConnection, const void* xcbEvent, int screen);

// The screen number of an X display name such as ":0.1" (0 when none is given).
int ScreenOfDisplay(const char* display);
