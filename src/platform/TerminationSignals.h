#pragma once

// SIGTERM and SIGHUP mean the desktop session is ending. After this call they no
// longer end the process; instead the returned descriptor becomes readable, so the
// event loop can stop the program in order. -1 when the pipe cannot be made.
int WatchTerminationSignals();
