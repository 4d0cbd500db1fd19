#pragma once

#include <cstdint>
#include <string>

#include "ui/core/WindowView.h"

// When the tray icon shows, animates and stops, what its hint says, and how the
// window goes to the tray and comes back. All of it follows EnableMonitor: with
// the monitor off the icon never shows and minimising keeps the taskbar entry.

// "Vostel. <n> users": the UserList entry count less one.
std::string TrayHintText(int32_t count);

// The create handler's tray start-up: icon present with the current hint, or
// absent and ignoring the mouse.
void TrayStartup(WindowView& view);
// The close handler's shut-down: the icon leaves the notification area.
void TrayShutdown(WindowView& view);
// A tray host has come (back): the icon is put there again, an animation goes on.
void TaskbarCreated(WindowView& view);

// After an incoming message: the icon animates while the program is not the active
// application and the user is Online.
void AnimationStart(WindowView& view);
// The application became active: unless the window is minimised, the animation
// stops and the window comes back to the front.
void OnActivate(WindowView& view);
// The window has been minimised: it goes to the tray (its taskbar entry goes)
// when the icon is on and the desktop has a notification area to bring it back
// from; otherwise it stays minimised in the taskbar.
void OnMinimize(WindowView& view);
// "&Restore" in the tray menu and a double click on the icon.
void TrayRestore(WindowView& view);
