#include "platform/LogFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/WinError.h"

namespace {

constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kPathNotFound = 3;

// An open-file-description lock belongs to this opening, not to the process, so a
// second opening refuses even within the same process, as a second writer should.
bool LockForWriting(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file, however long it grows
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

int OpenLogForAppend(const std::string& path) {
    // Non-blocking, so that a log path naming a pipe without a reader fails at once
    // instead of holding the start-up, and so that a pipe or terminal that stops
    // taking bytes later fails a write instead of holding the window. A regular
    // file takes every write whole either way.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        // The file itself is created when missing, so a missing entry is a folder.
        const int error = errno;
        SetLastError(error == ENOENT ? kPathNotFound : FileErrorFromErrno(error));
        return 0;
    }
    if (fd == 0) {
        // Descriptor 0 means "closed" in the program state; move the file off it.
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
        const int error = errno;
        close(fd);
        if (moved < 0) {
            SetLastError(FileErrorFromErrno(error));
            return 0;
        }
        fd = moved;
    }
    if (!LockForWriting(fd)) {
        const int error = errno;
        close(fd);
        SetLastError(error == EAGAIN || error == EACCES ? kSharingViolation
                                                        : FileErrorFromErrno(error));
        return 0;
    }
    return fd;
}

void WriteLogBytes(int handle, std::string_view bytes) {
    // A pipe whose reader has gone answers with SIGPIPE, which would end the
    // program: the signal is held back for this thread while it writes, and one
    // that the write raised is taken back. One that was already waiting stays.
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t waiting;
    sigpending(&waiting);
    const bool alreadyWaiting = sigismember(&waiting, SIGPIPE) == 1;
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);

    // A regular file takes the whole line in one call; the loop only covers a write
    // cut short by a signal or a nearly full disk. A descriptor that would block
    // (a pipe nobody reads) fails the write, which goes unnoticed like any other.
    bool broken = false;
    while (!bytes.empty()) {
        const ssize_t n = write(handle, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            broken = errno == EPIPE;
            break;
        }
        if (n == 0) break;
        bytes.remove_prefix(static_cast<size_t>(n));
    }

    if (broken && !alreadyWaiting) {
        const timespec noWait{};
        while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void CloseLogHandle(int handle) {
    if (handle > 0) close(handle);
}
