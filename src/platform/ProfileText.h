#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The text of an initialisation file as the profile functions see it, with no file
// underneath: how it is read and what a write makes of it. The file functions of
// ProfileFile.h read and write whole files through these.
//
// A line ends at a lone CR, a lone LF or a CR LF pair. A line whose text, without the
// blanks (space, tab) around it, starts with '[' and holds a ']' names a section; a
// line starting with ';' is a comment; any other line holding a '=' is a key. Section
// and key names are compared without the blanks around them and without regard to
// the case of A to Z; the first section of a name and its first key of a name count.
// A UTF-8 byte-order mark at the start is not part of the first line.

// The longest value a read gives (the Windows functions read into 2048 bytes).
inline constexpr size_t ProfileValueMax = 2047;

// The value of key in section: the text after the first '=' with the blanks around it
// and one pair of enclosing single or double quotes removed, cut at a NUL byte and to
// ProfileValueMax bytes; nullopt when the key or its section is missing. Such a value
// never holds a CR, an LF or a NUL.
std::optional<std::string> ProfileTextValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// The names of the keys of section in file order, each once (in its first spelling).
std::vector<std::string> ProfileTextKeys(std::string_view text, std::string_view section);

// The names of the sections in file order, each once (in its first spelling).
std::vector<std::string> ProfileTextSections(std::string_view text);

// Whether a write of these can be made: none holds a CR, an LF or a NUL, which would
// split the line or cut it on reading. Every value that ProfileTextValue gives can be
// written.
bool ProfileTextWritable(std::string_view section, std::string_view key, std::string_view value);

// The text with key in section set to value (which must be writable). The value
// replaces the old one on the key's own line; a missing key is added after the last
// key of its section and a missing section at the end, after a blank line. Every other
// line stays byte for byte, and new lines take the text's own line end (its first
// one; LF when it has none). A value that would not read back as itself (blanks at
// its ends, enclosing quotes) is written in double quotes. Names are found again when
// they are not empty without their blanks and do not then start with '[' or ';', a
// key name holds no '=' and a section name no ']'; other names are not refused, but a
// later read may not find them.
std::string ProfileTextWithValue(std::string_view text, std::string_view section,
                                 std::string_view key, std::string_view value);

// A text parsed once for many reads: the same answers as ProfileTextValue and
// ProfileTextKeys, found without going through the text again. Sections are found
// when it is made, the keys of a section at its first read.
class ProfileIndex {
  public:
    explicit ProfileIndex(std::string text);

    const std::string& Text() const { return text_; }
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    std::vector<std::string> Keys(std::string_view section) const;
    // Whether ProfileTextWithValue would give the text back unchanged: the key's line
    // already holds the value in the form a write gives it.
    bool Holds(std::string_view section, std::string_view key, std::string_view value) const;

  private:
    struct KeyLine {
        size_t valueBegin;  // after the blanks that follow the '='
        size_t valueEnd;    // before the blanks at the end of the line
        size_t lineEnd;     // before the line end
    };
    struct SectionKeys {
        std::unordered_map<std::string, KeyLine> byName;  // folded name, first line
        std::vector<std::string> names;                   // first spellings, in order
    };
    struct Body {
        size_t begin;  // the line after the header
        size_t end;    // the next header, or the end of the text
        mutable std::optional<SectionKeys> keys;
    };
    const KeyLine* Find(std::string_view section, std::string_view key) const;
    const SectionKeys* KeysOf(std::string_view section) const;

    std::string text_;
    std::unordered_map<std::string, Body> sections_;  // folded name, first section
};
