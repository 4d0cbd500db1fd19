/*
 * Applies EnableMonitor to the tray icon and main window through WindowView: start-up and
 * shut-down turn the icon on and off, a new tray host gets it put up again, an incoming message
 * starts its animation, and activation stops it and brings the window forward.
 */
#include "ui/core/TrayRules.h"

#include "app/ProgramState.h"

namespace {

int32_t ListedCount() {
    return State.UserList ? State.UserList->GetCount() : 0;
}

}  // namespace

// Example: 5 entries give "Vostel. 4 users"; the 64-bit sum keeps the smallest count from
// overflowing.
std::string TrayHintText(int32_t count) {
    return "Vostel. " + std::to_string(int64_t{count} - 1) + " users";
}

void TrayStartup(WindowView& view) {
    const bool on = State.EnableMonitor != 0;
    view.SetTrayEnabled(on);
    view.SetTrayActive(on);
    if (on) view.UpdateTrayHint(ListedCount());
}

void TrayShutdown(WindowView& view) {
    if (State.EnableMonitor == 0) return;
    view.SetTrayEnabled(false);
    view.SetTrayActive(false);
}

void TaskbarCreated(WindowView& view) {
    if (State.EnableMonitor == 0) return;
    // Off then on, so the icon is put up again for the new host even though it was already active.
    view.SetTrayActive(false);
    view.SetTrayActive(true);
    view.UpdateTrayHint(ListedCount());
}

void AnimationStart(WindowView& view) {
    if (!view.ApplicationActive() && State.EnableMonitor != 0 &&
        State.Status.load() == UserStatus::Online) {
        view.SetTrayAnimated(true);
    }
}

void OnActivate(WindowView& view) {
    if (view.WindowMinimized()) return;
    if (State.EnableMonitor != 0) view.SetTrayAnimated(false);
    view.ShowAppWindow(SW_RESTORE);
    view.SetForegroundWindow();
}

void OnMinimize(WindowView& view) {
    if (!view.WindowMinimized()) return;
    // Without a host the window is only minimised, so the taskbar can still bring it back.
    const bool toTray = State.EnableMonitor != 0 && view.TrayHostAvailable();
    view.ShowAppWindow(toTray ? SW_HIDE : SW_MINIMIZE);
}

void TrayRestore(WindowView& view) {
    view.ShowAppWindow(SW_RESTORE);
    view.SetForegroundWindow();
}
