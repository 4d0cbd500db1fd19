#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "platform/TerminationSignals.h"

namespace {

bool Readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN) != 0;
}

// The end of the desktop session arrives as SIGTERM or SIGHUP. Once watched, neither
// ends the process; each makes the descriptor readable, so the event loop can stop
// the program in order.
TEST(TerminationSignals, SessionEndSignalsWakeTheLoopInsteadOfEndingTheProcess) {
    const int fd = WatchTerminationSignals();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(Readable(fd, 0));
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(std::raise(signal), 0);
        ASSERT_TRUE(Readable(fd, 1000));
        char byte = 0;
        EXPECT_EQ(read(fd, &byte, 1), 1);
        EXPECT_FALSE(Readable(fd, 0));
    }
}

}  // namespace
