#pragma once

// A control channel for the end-to-end tests, off unless the environment variable
// VOSTEL_TEST_CONTROL names an existing directory. Nothing else changes: without
// the variable this does nothing at all.
//
// The test drops one command per file named <sequence>.cmd into the directory
// (written elsewhere and renamed in, so that it appears whole). The program picks
// the files up in name order every 20 ms on the main thread, also while a modal
// box is open, removes each, carries it out and answers in <sequence>.out (also
// renamed in whole): "ok" or "error <why>" on the first line, then the data.
//
// Commands (object names are the controls' layout names):
//   ping                        answers "ok": the channel is up
//   windows                     one line per visible top-level window:
//                               class, object name, title, box text (tab-separated)
//   type <object> <text>        key press and release events, one per character
//   key <object> <keys>         one key with modifiers, as "Return", "Ctrl+Return",
//                               "Alt+S", "Shift+Up"
//   click <object>              a left mouse click in the middle of a button
//   select <row text>...        makes exactly the rows with these texts selected
//   trigger <action or command> a menu action by object name (RefreshUserlist1,
//                               StatusDND, ...) or the window command of that name
//   hint <row>                  moves the pointer over a row (-1: below the last)
//                               and answers the roster's hint
//   roster                      one line per roster entry: row text, address,
//                               status, last seen, selected
//   state                       RefreshCount, OnlineCount, Status, HistoryCursor,
//                               the history's size, the input line and the focus
//   pane                        the pane's lines, newest first
//   dismiss                     presses OK on every open message box
//   close                       closes the main window as the user would
void StartTestControl();
