#pragma once

// What a screen reader finds of the message pane: one read-only, multi-line
// text named by the pane's accessible name ("Messages" when it has none), whose
// text is the lines as shown, newest first, joined by line feeds. The text can
// be read, searched by offset, selected and so copied through the text
// interface; each new line comes as text inserted at the start, which a screen
// reader speaks while the pane has the focus. The pane's scroll bars and
// viewport are not listed: the text is all there is to read.
//
// The first pane installs this for all panes; later calls do nothing.
void InstallMessagePaneAccessibility();
