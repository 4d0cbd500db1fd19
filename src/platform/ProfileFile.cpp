#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/WinError.h"

namespace {

constexpr uint32_t kInvalidParameter = 87;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// One line of the file as offsets into its text.
struct Line {
    size_t begin;  // first byte
    size_t end;    // end of the content, before "\n" or "\r\n"
    size_t next;   // first byte of the following line
};

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t pos = 0;
    // Some editors start the file with a UTF-8 byte-order mark; it is kept but is not
    // part of the first line's content.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    while (pos < text.size()) {
        const size_t newline = text.find('\n', pos);
        const size_t next = newline == std::string::npos ? text.size() : newline + 1;
        size_t end = newline == std::string::npos ? text.size() : newline;
        if (end > pos && text[end - 1] == '\r') --end;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

// The line end that new lines take: the file's first one, LF when it has none.
std::string LineEndOf(const std::string& text) {
    const size_t newline = text.find('\n');
    if (newline != std::string::npos && newline > 0 && text[newline - 1] == '\r') return "\r\n";
    return "\n";
}

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;
    size_t valueBegin = 0;  // offsets into the text, for a key line
    size_t valueEnd = 0;
};

Parsed ParseLine(const std::string& text, const Line& line) {
    Parsed parsed;
    const std::string_view content(text.data() + line.begin, line.end - line.begin);
    const std::string_view trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() == ';') return parsed;
    if (trimmed.front() == '[') {
        const size_t close = trimmed.find(']');
        if (close != std::string_view::npos) {
            parsed.kind = Kind::Section;
            parsed.name = Trim(trimmed.substr(1, close - 1));
            return parsed;
        }
    }
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos) return parsed;
    parsed.kind = Kind::Key;
    parsed.name = Trim(content.substr(0, equals));
    size_t begin = line.begin + equals + 1;
    size_t end = line.end;
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    parsed.valueBegin = begin;
    parsed.valueEnd = end;
    return parsed;
}

// Where a key sits in the first section of its name.
struct Place {
    std::optional<size_t> section;  // index of the header line
    std::optional<size_t> key;      // index of the key's line
    size_t lastKey = 0;             // last key line of the section, or its header
};

Place Find(const std::string& text, const std::vector<Line>& lines, std::string_view section,
           std::string_view key) {
    Place place;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Parsed parsed = ParseLine(text, lines[i]);
        if (parsed.kind == Kind::Section) {
            if (place.section) break;  // only the first section of that name counts
            if (SameName(parsed.name, section)) place.section = place.lastKey = i;
        } else if (parsed.kind == Kind::Key && place.section) {
            place.lastKey = i;
            if (!place.key && SameName(parsed.name, key)) place.key = i;
        }
    }
    return place;
}

std::string Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    // The Windows functions hand out a zero-terminated text.
    const size_t nul = value.find('\0');
    if (nul != std::string_view::npos) value = value.substr(0, nul);
    return std::string(value.substr(0, ProfileValueMax));
}

// A value that would not read back as itself goes in double quotes.
std::string Encode(const std::string& value) {
    bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        quote = true;
    }
    return quote ? '"' + value + '"' : value;
}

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

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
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
    if (!WriteAll(fd, text) || fsync(fd) != 0) {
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

// An existing file is replaced by a complete new copy renamed over it, so that a full
// disk or a crash leaves either the old or the new file, never a cut one.
bool ReplaceWith(const std::string& path, const std::string& text) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return Fail(errno);
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = dir + "." + base + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    int error = 0;
    if (fchmod(fd, info.st_mode & 07777) != 0) error = errno;
    // Keep the owner when that is allowed (root saving a user's file); otherwise the
    // writer owns the new copy.
    if (error == 0) {
        [[maybe_unused]] const int owned = fchown(fd, info.st_uid, info.st_gid);
    }
    if (error == 0 && (!WriteAll(fd, text) || fsync(fd) != 0)) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temp.c_str());
        return Fail(error);
    }
    return true;
}

bool HoldsLineBreak(const std::string& s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

// What ends the line that stops at next, when it has no line end of its own.
std::string EndOfLastLine(const std::string& text, size_t next, const std::string& eol) {
    if (next > 0 && text[next - 1] == '\n') return "";
    if (next > 0 && text[next - 1] == '\r') return "\n";
    return eol;
}

bool IsBlankLine(const std::string& text, const Line& line) {
    return Trim(std::string_view(text).substr(line.begin, line.end - line.begin)).empty();
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultText, const std::string& path) {
    std::string text;
    if (ReadWhole(path, text) == 0) {
        const std::vector<Line> lines = SplitLines(text);
        const Place place = Find(text, lines, section, key);
        if (place.key) {
            const Parsed parsed = ParseLine(text, lines[*place.key]);
            return Unquote(std::string_view(text).substr(parsed.valueBegin,
                                                         parsed.valueEnd - parsed.valueBegin));
        }
    }
    return defaultText.substr(0, ProfileValueMax);
}

std::vector<std::string> GetPrivateProfileKeys(const std::string& section,
                                               const std::string& path) {
    std::vector<std::string> keys;
    std::string text;
    if (ReadWhole(path, text) != 0) return keys;
    bool inside = false;
    for (const Line& line : SplitLines(text)) {
        const Parsed parsed = ParseLine(text, line);
        if (parsed.kind == Kind::Section) {
            if (inside) break;
            inside = SameName(parsed.name, section);
        } else if (parsed.kind == Kind::Key && inside) {
            bool seen = false;
            for (const std::string& k : keys) seen = seen || SameName(k, parsed.name);
            if (!seen) keys.emplace_back(parsed.name);
        }
    }
    return keys;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
    // A line break would split the line and a NUL would cut the value on reading.
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value)) {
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

    const std::vector<Line> lines = SplitLines(text);
    const std::string eol = LineEndOf(text);
    const std::string entry = Encode(value);
    const Place place = Find(text, lines, section, key);
    std::string updated = text;
    if (place.key) {
        const Line& line = lines[*place.key];
        const Parsed parsed = ParseLine(text, line);
        updated.replace(parsed.valueBegin, line.end - parsed.valueBegin, entry);
    } else if (place.section) {
        const Line& after = lines[place.lastKey];
        updated.insert(after.next, EndOfLastLine(text, after.next, eol) + key + "=" + entry + eol);
    } else {
        if (!lines.empty()) {
            updated += EndOfLastLine(text, text.size(), eol);
            if (!IsBlankLine(text, lines.back())) updated += eol;  // a blank line between sections
        }
        updated += "[" + section + "]" + eol + key + "=" + entry + eol;
    }

    if (exists && updated == text) return true;
    return exists ? ReplaceWith(target, updated) : CreateWith(target, updated);
}
