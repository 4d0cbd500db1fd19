#pragma once

class QKeyEvent;

// The key the window's key handler sees for a key event: for a key that stands
// for a letter, Qt::Key_A to Qt::Key_Z by the letter rule of ui/core/LetterKeys
// (the active layout's Latin letter, else the first Latin layout's, else the US
// place); any other key as Qt reports it. Events that come from no keyboard (no
// native key code, as a test's synthesised events) are taken as Qt reports them.
int WindowKey(const QKeyEvent& event);
