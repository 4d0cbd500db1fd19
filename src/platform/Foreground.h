#pragma once

// The right to bring the program's window to the front. Windows grants it through
// an entry point of its user library that is looked up at run time; X11 and
// Wayland have nothing to grant, so the call succeeds there.

// The step at which granting failed.
enum class ForegroundFailure {
    None,            // granted
    LoadModule,      // the library could not be loaded
    GetProcAddress,  // the library has no such entry point
    Call,            // the entry point refused
};

// Grants the right to come to the front to this process.
ForegroundFailure AllowSetForegroundWindow();

// Makes AllowSetForegroundWindow fail at the given step from now on, so that the
// program's handling of each failure can be exercised; None restores success.
void SetForegroundFailureForTesting(ForegroundFailure failure);
