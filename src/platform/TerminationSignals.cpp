/*
 * Turns SIGTERM and SIGHUP into a byte written to a pipe whose read end the caller polls, so
 * shutdown runs outside the handler.
 */
#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

int gWritePipe = -1;

void OnTerminationSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here; a full pipe already carries the news.
    [[maybe_unused]] const ssize_t n = write(gWritePipe, &byte, 1);
}

}  // namespace

int WatchTerminationSignals() {
    int fds[2];
    // A non-blocking write end keeps the handler from stalling when the pipe is full.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    gWritePipe = fds[1];
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART keeps interrupted system calls from failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    return fds[0];
}
