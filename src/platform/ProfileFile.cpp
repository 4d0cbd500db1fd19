#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/ProfileText.h"
#include "platform/WinError.h"

namespace {

constexpr uint32_t kInvalidParameter = 87;

constexpr int64_t kNanoseconds = 1000000000;

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * kNanoseconds + t.tv_nsec;
}

// The same file with the same size and times: nothing has written to it in between.
bool SameState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           Nanoseconds(a.st_mtim) == Nanoseconds(b.st_mtim) &&
           Nanoseconds(a.st_ctim) == Nanoseconds(b.st_ctim);
}

// Whether a later change to the file is sure to show in its times. A change takes the
// time of the file system's clock, which steps a tick at a time (some file systems
// keep only whole seconds or two), so a change made in the same step as the one before
// it may leave the times as they were. Times that were already a step behind when the
// read began cannot be met again. Times without a fraction of 10 ms are taken to come
// from a file system that keeps whole seconds.
bool Settled(const struct stat& info, const timespec& readStart) {
    const bool coarse =
        info.st_mtim.tv_nsec % 10000000 == 0 && info.st_ctim.tv_nsec % 10000000 == 0;
    const int64_t step = coarse ? 3 * kNanoseconds : kNanoseconds / 50;
    const int64_t latest = std::max(Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim));
    return latest + step <= Nanoseconds(readStart);
}

int NotRegular(const struct stat& info) {
    return S_ISDIR(info.st_mode) ? EISDIR : EACCES;
}

// The whole file, if it is a regular one (a pipe, a device or a directory reads as
// nothing and fails, without ever waiting for a writer); 0 or the errno of the
// failure. info tells the file's state before the read; settled, whether a later
// change to it will show in that state.
int ReadWhole(const std::string& path, std::string& text, struct stat& info, bool& settled) {
    text.clear();
    settled = false;
    timespec start{};
    clock_gettime(CLOCK_REALTIME, &start);
    // A pipe or a device is not even opened; the check after opening covers a file
    // put in its place in between.
    if (stat(path.c_str(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return NotRegular(info);
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    if (fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        error = NotRegular(info);
    } else {
        text.reserve(static_cast<size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<size_t>(n));
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                error = errno;
                break;
            }
        }
    }
    struct stat after {};
    if (error == 0 && fstat(fd, &after) == 0) {
        settled = SameState(info, after) && Settled(info, start);
    }
    close(fd);
    if (error != 0) text.clear();
    return error;
}

// The parsed file kept while a ProfileFileInUse lives: the last file read, with the
// state it had then. It is used again only while the file is still in that state.
struct Kept {
    std::mutex mutex;
    int users = 0;
    std::string path;
    struct stat info {};
    std::shared_ptr<const ProfileIndex> index;
};

Kept& TheKept() {
    static Kept kept;
    return kept;
}

struct Loaded {
    int error = 0;
    std::shared_ptr<const ProfileIndex> index;  // set when error is 0
};

// The parsed file at path, from what is kept when the file has not changed since,
// else read afresh. Called with the kept state locked.
Loaded Load(Kept& kept, const std::string& path) {
    if (kept.index && kept.path == path) {
        struct stat now {};
        if (stat(path.c_str(), &now) == 0 && SameState(now, kept.info)) return {0, kept.index};
        kept.index.reset();
    }
    std::string text;
    struct stat info {};
    bool settled = false;
    const int error = ReadWhole(path, text, info, settled);
    if (error != 0) return {error, nullptr};
    auto index = std::make_shared<const ProfileIndex>(std::move(text));
    if (kept.users > 0 && settled) {
        kept.path = path;
        kept.info = info;
        kept.index = index;
    }
    return {0, index};
}

// The whole text written at the start of the file.
bool WriteAllAt(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n =
            pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Fail(int error) {
    SetLastError(FileErrorFromErrno(error));
    return false;
}

// A missing file is made under its own name: until it exists there is nothing to lose.
bool CreateWith(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(errno);
    if (!WriteAllAt(fd, text) || fsync(fd) != 0) {
        const int error = errno;
        close(fd);
        unlink(path.c_str());
        return Fail(error);
    }
    if (close(fd) != 0) {
        const int error = errno;
        unlink(path.c_str());
        return Fail(error);
    }
    return true;
}

// The folder refuses a new name in it (or the replacement of one) while the file
// itself may still be written.
bool FolderRefuses(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// The file rewritten under its own name, for a folder that takes no copy beside it
// (set up by an administrator, or shared with the sticky bit). The new size is taken
// on the disk before a byte of the old text is overwritten, so that a full disk or a
// size limit fails with the file as it was.
bool RewriteInPlace(const std::string& path, const std::string& old, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    struct stat info {};
    const int checked = fstat(fd, &info) != 0   ? errno
                        : S_ISREG(info.st_mode) ? 0
                                                : NotRegular(info);
    if (checked != 0) {
        close(fd);
        return Fail(checked);
    }
    const int reserved = text.empty() ? 0 : posix_fallocate(fd, 0, static_cast<off_t>(text.size()));
    if (reserved != 0) {
        // Whatever the reservation added to the file is cut off again.
        [[maybe_unused]] const int cut = ftruncate(fd, static_cast<off_t>(old.size()));
        close(fd);
        return Fail(reserved);
    }
    if (!WriteAllAt(fd, text) || ftruncate(fd, static_cast<off_t>(text.size())) != 0 ||
        fsync(fd) != 0) {
        const int error = errno;
        // Not expected once the space is taken; the old text is put back if it can be.
        if (WriteAllAt(fd, old)) {
            [[maybe_unused]] const int cut = ftruncate(fd, static_cast<off_t>(old.size()));
        }
        close(fd);
        return Fail(error);
    }
    if (close(fd) != 0) return Fail(errno);
    return true;
}

// An existing file is replaced by a complete new copy renamed over it, so that a full
// disk or a crash leaves either the old or the new file, never a cut one. Where the
// folder allows no such copy, the file is rewritten in place.
bool ReplaceWith(const std::string& path, const std::string& old, const std::string& text) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return Fail(errno);
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = dir + "." + base + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return FolderRefuses(error) ? RewriteInPlace(path, old, text) : Fail(error);
    }
    int error = 0;
    if (fchmod(fd, info.st_mode & 07777) != 0) error = errno;
    // Keep the owner when that is allowed (root saving a user's file); otherwise the
    // writer owns the new copy.
    if (error == 0) {
        [[maybe_unused]] const int owned = fchown(fd, info.st_uid, info.st_gid);
    }
    if (error == 0 && (!WriteAllAt(fd, text) || fsync(fd) != 0)) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    bool renamed = false;
    if (error == 0) {
        renamed = rename(temp.c_str(), path.c_str()) == 0;
        if (!renamed) error = errno;
    }
    if (!renamed) {
        unlink(temp.c_str());
        // A sticky folder lets anyone add a file but not replace another's.
        if (FolderRefuses(error)) return RewriteInPlace(path, old, text);
        return Fail(error);
    }
    return true;
}

}  // namespace

ProfileFileInUse::ProfileFileInUse() {
    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    ++kept.users;
}

ProfileFileInUse::~ProfileFileInUse() {
    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    if (--kept.users == 0) kept.index.reset();
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultText, const std::string& path) {
    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    const Loaded loaded = Load(kept, path);
    if (loaded.error == 0) {
        if (auto value = loaded.index->Value(section, key)) return *std::move(value);
    }
    return defaultText.substr(0, ProfileValueMax);
}

std::vector<std::string> GetPrivateProfileKeys(const std::string& section,
                                               const std::string& path) {
    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    const Loaded loaded = Load(kept, path);
    if (loaded.error != 0) return {};
    return loaded.index->Keys(section);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
    // A line break would split the line and a NUL would cut the value on reading;
    // no value that a read gives holds one.
    if (!ProfileTextWritable(section, key, value)) {
        SetLastError(kInvalidParameter);
        return false;
    }

    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    const Loaded loaded = Load(kept, path);
    if (loaded.error != 0 && loaded.error != ENOENT) return Fail(loaded.error);
    const bool exists = loaded.error == 0;
    // A write-protected file stays as it is, like on Windows, even though its folder
    // would allow replacing it.
    if (exists && access(path.c_str(), W_OK) != 0) return Fail(errno);
    if (exists && loaded.index->Holds(section, key, value)) return true;

    // Through a symbolic link the file it points at is updated, the link stays.
    std::string target = path;
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (!ec) target = real.string();

    // What is kept is of the file before this write.
    kept.index.reset();
    static const std::string kNone;
    const std::string& text = exists ? loaded.index->Text() : kNone;
    const std::string updated = ProfileTextWithValue(text, section, key, value);
    return exists ? ReplaceWith(target, text, updated) : CreateWith(target, updated);
}
