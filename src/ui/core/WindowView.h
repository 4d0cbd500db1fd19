#pragma once

#include <string>

#include "net/ChatView.h"

// How the application window is shown, by the numbers the program passes.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// What the incoming-message, alert and tray rules need of the main window besides
// the pane and the roster: its tray icon's properties, whether it is active or
// minimised, and the calls that show it and bring it to the front.
class WindowView : public ChatView {
  public:
    // The tray icon: in the notification area, taking the mouse, animated, its tool tip.
    virtual void SetTrayActive(bool active) = 0;
    virtual void SetTrayEnabled(bool enabled) = 0;
    virtual void SetTrayAnimated(bool animated) = 0;
    virtual void SetTrayHint(const std::string& hint) = 0;
    // True when the desktop has a notification area to show the icon in.
    virtual bool TrayHostAvailable() const = 0;
    // True while one of the program's windows is the active window.
    virtual bool ApplicationActive() const = 0;
    virtual bool WindowMinimized() const = 0;
    // SW_HIDE, SW_MINIMIZE or SW_RESTORE on the application window.
    virtual void ShowAppWindow(int how) = 0;
    // Shows the window if hidden, raises it and gives it the focus.
    virtual void SetForegroundWindow() = 0;
};
