#pragma once

class TMainForm;
class TrayIcon;

// The parts of the main window's layout that belong to the tray icon: the program
// icon (window and tray) and the animation frames. Called while the menus are
// built, after the tray icon exists.
void BuildTrayParts(TMainForm& form, TrayIcon& tray);
