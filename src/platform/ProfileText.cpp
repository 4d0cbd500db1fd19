#include "platform/ProfileText.h"

#include <utility>

#include "platform/Ascii.h"

namespace {

// A name as it is compared: without its blanks, A to Z in lower case.
std::string Folded(std::string_view name) {
    std::string folded(WithoutBlanks(name));
    for (char& c : folded) c = AsciiLower(c);
    return folded;
}

// One line of the text as offsets into it.
struct Line {
    size_t begin;  // first byte
    size_t end;    // end of the content, before its CR, LF or CR LF
    size_t next;   // first byte of the following line
};

// Some editors start the file with a UTF-8 byte-order mark; it is kept but is not part
// of the first line's content.
size_t FirstLine(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

// The line that starts at pos (< text.size()).
Line LineAt(std::string_view text, size_t pos) {
    const size_t found = text.find_first_of("\r\n", pos);
    const size_t end = found == std::string_view::npos ? text.size() : found;
    size_t next = end;
    if (next < text.size()) {
        const bool crlf = text.substr(next, 2) == "\r\n";
        next += crlf ? 2 : 1;
    }
    return {pos, end, next};
}

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    for (size_t pos = FirstLine(text); pos < text.size(); pos = lines.back().next) {
        lines.push_back(LineAt(text, pos));
    }
    return lines;
}

// The line end that new lines take: the text's first one, LF when it has none.
std::string_view LineEndOf(std::string_view text) {
    const size_t first = text.find_first_of("\r\n");
    if (first == std::string_view::npos || text[first] == '\n') return "\n";
    return text.substr(first + 1, 1) == "\n" ? "\r\n" : "\r";
}

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;
    size_t valueBegin = 0;  // offsets into the text, for a key line
    size_t valueEnd = 0;
};

Parsed ParseLine(std::string_view text, const Line& line) {
    Parsed parsed;
    const std::string_view content = text.substr(line.begin, line.end - line.begin);
    const std::string_view trimmed = WithoutBlanks(content);
    if (trimmed.empty() || trimmed.front() == ';') return parsed;
    if (trimmed.front() == '[') {
        const size_t close = trimmed.find(']');
        if (close != std::string_view::npos) {
            parsed.kind = Kind::Section;
            parsed.name = WithoutBlanks(trimmed.substr(1, close - 1));
            return parsed;
        }
    }
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos) return parsed;
    parsed.kind = Kind::Key;
    parsed.name = WithoutBlanks(content.substr(0, equals));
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
    std::vector<Line> lines;
    std::optional<size_t> section;  // index of the header line
    std::optional<size_t> key;      // index of the key's line
    size_t lastKey = 0;             // last key line of the section, or its header
};

Place Find(std::string_view text, std::string_view section, std::string_view key) {
    Place place;
    place.lines = SplitLines(text);
    section = WithoutBlanks(section);
    key = WithoutBlanks(key);
    for (size_t i = 0; i < place.lines.size(); ++i) {
        const Parsed parsed = ParseLine(text, place.lines[i]);
        if (parsed.kind == Kind::Section) {
            if (place.section) break;  // only the first section of that name counts
            if (SameIgnoringAsciiCase(parsed.name, section)) place.section = place.lastKey = i;
        } else if (parsed.kind == Kind::Key && place.section) {
            place.lastKey = i;
            if (!place.key && SameIgnoringAsciiCase(parsed.name, key)) place.key = i;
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
std::string Encode(std::string_view value) {
    bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        quote = true;
    }
    return quote ? '"' + std::string(value) + '"' : std::string(value);
}

// What ends the line that stops at next before anything is put after it: nothing when
// it has a line end of its own, the text's line end when the last line has none. A
// lone CR ending the text is completed to CR LF unless CR is the text's own line end.
std::string_view EndOfLastLine(std::string_view text, size_t next, std::string_view eol) {
    if (next < text.size() || (next > 0 && text[next - 1] == '\n')) return "";
    if (next > 0 && text[next - 1] == '\r') return eol == "\r" ? "" : "\n";
    return eol;
}

// The line end for a new line put in before pos: a lone CR there followed by the LF
// of an empty line would make one line end of the two.
std::string_view EndBefore(std::string_view text, size_t pos, std::string_view eol) {
    return eol == "\r" && pos < text.size() && text[pos] == '\n' ? "\r\n" : eol;
}

bool IsBlankLine(std::string_view text, const Line& line) {
    return WithoutBlanks(text.substr(line.begin, line.end - line.begin)).empty();
}

bool HoldsLineBreak(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> ProfileTextValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
    const Place place = Find(text, section, key);
    if (!place.key) return std::nullopt;
    const Parsed parsed = ParseLine(text, place.lines[*place.key]);
    return Unquote(text.substr(parsed.valueBegin, parsed.valueEnd - parsed.valueBegin));
}

std::vector<std::string> ProfileTextKeys(std::string_view text, std::string_view section) {
    std::vector<std::string> keys;
    section = WithoutBlanks(section);
    bool inside = false;
    for (const Line& line : SplitLines(text)) {
        const Parsed parsed = ParseLine(text, line);
        if (parsed.kind == Kind::Section) {
            if (inside) break;
            inside = SameIgnoringAsciiCase(parsed.name, section);
        } else if (parsed.kind == Kind::Key && inside) {
            bool seen = false;
            for (const std::string& k : keys) seen = seen || SameIgnoringAsciiCase(k, parsed.name);
            if (!seen) keys.emplace_back(parsed.name);
        }
    }
    return keys;
}

std::vector<std::string> ProfileTextSections(std::string_view text) {
    std::vector<std::string> sections;
    for (const Line& line : SplitLines(text)) {
        const Parsed parsed = ParseLine(text, line);
        if (parsed.kind != Kind::Section) continue;
        bool seen = false;
        for (const std::string& s : sections) seen = seen || SameIgnoringAsciiCase(s, parsed.name);
        if (!seen) sections.emplace_back(parsed.name);
    }
    return sections;
}

bool ProfileTextWritable(std::string_view section, std::string_view key, std::string_view value) {
    return !HoldsLineBreak(section) && !HoldsLineBreak(key) && !HoldsLineBreak(value);
}

std::string ProfileTextWithValue(std::string_view text, std::string_view section,
                                 std::string_view key, std::string_view value) {
    const Place place = Find(text, section, key);
    const std::string_view eol = LineEndOf(text);
    const std::string entry = Encode(value);
    std::string updated(text);
    if (place.key) {
        const Line& line = place.lines[*place.key];
        const Parsed parsed = ParseLine(text, line);
        updated.replace(parsed.valueBegin, line.end - parsed.valueBegin, entry);
    } else if (place.section) {
        const size_t at = place.lines[place.lastKey].next;
        std::string added(EndOfLastLine(text, at, eol));
        added.append(key).append("=").append(entry).append(EndBefore(text, at, eol));
        updated.insert(at, added);
    } else {
        if (!place.lines.empty()) {
            updated += EndOfLastLine(text, text.size(), eol);
            // A blank line between sections.
            if (!IsBlankLine(text, place.lines.back())) updated += eol;
        }
        updated.append("[").append(section).append("]").append(eol);
        updated.append(key).append("=").append(entry).append(eol);
    }
    return updated;
}

ProfileIndex::ProfileIndex(std::string text) : text_(std::move(text)) {
    const std::string_view all = text_;
    Body* open = nullptr;
    for (size_t pos = FirstLine(all); pos < all.size();) {
        const Line line = LineAt(all, pos);
        const Parsed parsed = ParseLine(all, line);
        if (parsed.kind == Kind::Section) {
            if (open != nullptr) open->end = line.begin;
            const auto [it, added] = sections_.try_emplace(Folded(parsed.name));
            // A later section of the same name is never read; its keys are skipped.
            open = added ? &it->second : nullptr;
            if (open != nullptr) *open = Body{line.next, all.size(), std::nullopt};
        }
        pos = line.next;
    }
}

const ProfileIndex::SectionKeys* ProfileIndex::KeysOf(std::string_view section) const {
    const auto found = sections_.find(Folded(section));
    if (found == sections_.end()) return nullptr;
    const Body& body = found->second;
    if (!body.keys) {
        SectionKeys keys;
        const std::string_view all = text_;
        for (size_t pos = body.begin; pos < body.end;) {
            const Line line = LineAt(all, pos);
            const Parsed parsed = ParseLine(all, line);
            if (parsed.kind == Kind::Key &&
                keys.byName
                    .try_emplace(Folded(parsed.name),
                                 KeyLine{parsed.valueBegin, parsed.valueEnd, line.end})
                    .second) {
                keys.names.emplace_back(parsed.name);
            }
            pos = line.next;
        }
        body.keys = std::move(keys);
    }
    return &*body.keys;
}

const ProfileIndex::KeyLine* ProfileIndex::Find(std::string_view section,
                                                std::string_view key) const {
    const SectionKeys* keys = KeysOf(section);
    if (keys == nullptr) return nullptr;
    const auto found = keys->byName.find(Folded(key));
    return found == keys->byName.end() ? nullptr : &found->second;
}

std::optional<std::string> ProfileIndex::Value(std::string_view section,
                                               std::string_view key) const {
    const KeyLine* line = Find(section, key);
    if (line == nullptr) return std::nullopt;
    return Unquote(
        std::string_view(text_).substr(line->valueBegin, line->valueEnd - line->valueBegin));
}

std::vector<std::string> ProfileIndex::Keys(std::string_view section) const {
    const SectionKeys* keys = KeysOf(section);
    return keys == nullptr ? std::vector<std::string>() : keys->names;
}

bool ProfileIndex::Holds(std::string_view section, std::string_view key,
                         std::string_view value) const {
    const KeyLine* line = Find(section, key);
    return line != nullptr &&
           std::string_view(text_).substr(line->valueBegin, line->lineEnd - line->valueBegin) ==
               Encode(value);
}
