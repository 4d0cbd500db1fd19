#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/ProfileText.h"
#include "platform/WinError.h"

namespace {

constexpr uint32_t kInvalidParameter = 87;

// The whole file; 0 or the errno of the failure.
int ReadWhole(const std::string& path, std::string& text) {
    text.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[65536];
    int error = 0;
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
    close(fd);
    if (error != 0) text.clear();
    return error;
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
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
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

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultText, const std::string& path) {
    std::string text;
    if (ReadWhole(path, text) == 0) {
        if (auto value = ProfileTextValue(text, section, key)) return *std::move(value);
    }
    return defaultText.substr(0, ProfileValueMax);
}

std::vector<std::string> GetPrivateProfileKeys(const std::string& section,
                                               const std::string& path) {
    std::string text;
    if (ReadWhole(path, text) != 0) return {};
    return ProfileTextKeys(text, section);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
    // A line break would split the line and a NUL would cut the value on reading;
    // no value that a read gives holds one.
    if (!ProfileTextWritable(section, key, value)) {
        SetLastError(kInvalidParameter);
        return false;
    }

    // Through a symbolic link the file it points at is updated, the link stays.
    std::string target = path;
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (!ec) target = real.string();

    std::string text;
    const int readError = ReadWhole(target, text);
    if (readError != 0 && readError != ENOENT) return Fail(readError);
    const bool exists = readError == 0;
    // A write-protected file stays as it is, like on Windows, even though its folder
    // would allow replacing it.
    if (exists && access(target.c_str(), W_OK) != 0) return Fail(errno);

    const std::string updated = ProfileTextWithValue(text, section, key, value);
    if (exists && updated == text) return true;
    return exists ? ReplaceWith(target, text, updated) : CreateWith(target, updated);
}
