#pragma once

// Opens the program's UDP socket on Port with broadcast allowed and records the
// machine's own addresses. 1 when usable, 0 when the program must end (its error
// box has been shown).
int InitNetwork();
