#pragma once

class TMainForm;

// The parts of the main window's layout that belong to the tray icon: the program
// icon (window and tray), the animation frames, and the routing of a tray host's
// return to TaskbarCreated. Called while the menus are built, after TrayComp1 exists.
void BuildTrayParts(TMainForm& form);
