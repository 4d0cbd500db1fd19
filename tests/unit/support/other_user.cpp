/*
 * Runs test bodies in a forked child under the unprivileged user, and makes folders under /tmp
 * that this user can enter.
 */
#include "support/other_user.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

int RunAsUnprivilegedUser(const std::function<int()>& body) {
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (geteuid() == 0) {
            const gid_t group = kUnprivilegedUser;
            // Groups go first and the user id last, because once the user id is dropped the
            // process may no longer change its groups.
            if (setgroups(1, &group) != 0 ||
                setresgid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) != 0 ||
                setresuid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) != 0) {
                // 255 is reserved for this failure, so the parent reports -1.
                _exit(255);
            }
        }
        const int result = body();
        std::fflush(nullptr);
        // _exit skips the exit handlers inherited from the parent. Only the low byte of the result
        // survives, so a result of 255 or -1 also reads as failure.
        _exit(result & 0xff);
    }
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
    return WEXITSTATUS(status);
}

std::string MakeReachableTempDir(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    // mkdtemp fills in the X's in place and creates the folder for its owner only. Mode 0755 lets
    // other users enter it.
    if (mkdtemp(pattern.data()) == nullptr || chmod(pattern.c_str(), 0755) != 0) {
        throw std::runtime_error("cannot make a folder under /tmp");
    }
    return pattern;
}
