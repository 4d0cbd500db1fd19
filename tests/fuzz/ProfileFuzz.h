#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ProfileText.h"

// The settings file's text through the reader and the writer, in memory. An input is
//   section name LF key name LF value LF file text
// (a missing part is empty). The names are made valid: CR, NUL and '=' are dropped
// (and ']' from the section name), a name that is empty without its blanks becomes
// "S" or "K", and one that then starts with '[' or ';' gets an 'x' in front. The value
// loses its CRs and NULs, is repeated up to the longest value when it holds a 0x01
// byte, and is cut to that length: it is then a value that a read could give.
//
// What must hold: the value of the input, and values read from the text (the first
// and the last key's), written to the input's key are not refused, read back as
// themselves, and every other key of every section reads as before, with no key added
// or lost; writing the same value again changes nothing. The values read, written back
// to their own keys, leave every key as it was. A ProfileIndex of the text gives the
// same keys and values, and tells a write that changes nothing. Returns the broken rule, or null
// when all hold. Shared by the fuzz target and the corpus replay.

namespace profile_fuzz {

inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A name as the reader compares it.
inline std::string Folded(std::string_view name) {
    std::string folded(TrimBlanks(name));
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

inline std::string ValidName(std::string_view raw, std::string_view drop, const char* fallback) {
    std::string name;
    for (const char c : raw.substr(0, 64)) {
        if (c != '\r' && c != '\0' && drop.find(c) == std::string_view::npos) name += c;
    }
    const std::string_view trimmed = TrimBlanks(name);
    if (trimmed.empty()) return fallback;
    if (trimmed.front() == '[' || trimmed.front() == ';') name.insert(0, "x");
    return name;
}

inline std::string ReadableValue(std::string_view raw) {
    std::string value;
    for (const char c : raw) {
        if (c != '\r' && c != '\0') value += c;
    }
    if (!value.empty() && value.find('\x01') != std::string::npos) {
        const std::string unit = value;
        while (value.size() < ProfileValueMax) value += unit;
    }
    value.resize(std::min(value.size(), ProfileValueMax));
    return value;
}

struct Entry {
    std::string section;  // folded
    std::string key;      // folded
    std::string sectionName;
    std::string keyName;
    std::string value;
    bool found = false;
};

// Every key that the reader can reach, with its value.
inline std::vector<Entry> ReadAll(std::string_view text) {
    std::vector<Entry> entries;
    for (const std::string& section : ProfileTextSections(text)) {
        for (const std::string& key : ProfileTextKeys(text, section)) {
            const auto value = ProfileTextValue(text, section, key);
            entries.push_back({Folded(section), Folded(key), section, key,
                               value.value_or(std::string()), value.has_value()});
        }
    }
    return entries;
}

// Checks one write of value to section/key against the keys read before it.
inline const char* CheckWrite(std::string_view text, const std::vector<Entry>& before,
                              const std::string& section, const std::string& key,
                              const std::string& value) {
    if (!ProfileTextWritable(section, key, value)) return "a value that a read gives is refused";
    const std::string updated = ProfileTextWithValue(text, section, key, value);
    if (ProfileTextValue(updated, section, key) != value) return "the value does not read back";
    if (ProfileIndex(std::string(text)).Holds(section, key, value) != (updated == text)) {
        return "the parsed copy misjudges whether a write changes the text";
    }
    if (!ProfileIndex(updated).Holds(section, key, value)) {
        return "the parsed copy misses the value just written";
    }
    if (ProfileTextWithValue(updated, section, key, value) != updated) {
        return "the same value written again changes the text";
    }
    const std::string s = Folded(section);
    const std::string k = Folded(key);
    const auto isWritten = [&](const Entry& e) { return e.section == s && e.key == k; };
    // Names are listed once each, so matching every key read now to one read before,
    // with as many of them, leaves none lost.
    size_t others = 0;
    bool written = false;
    for (const Entry& after : ReadAll(updated)) {
        if (isWritten(after)) {
            written = true;
            continue;
        }
        const auto old = std::find_if(before.begin(), before.end(), [&](const Entry& e) {
            return e.section == after.section && e.key == after.key;
        });
        if (old == before.end()) return "a key appears that was not written";
        if (old->value != after.value) return "another key reads differently";
        ++others;
    }
    if (!written) return "the written key is not listed in its section";
    if (others != static_cast<size_t>(before.size() -
                                      std::count_if(before.begin(), before.end(), isWritten))) {
        return "another key is lost";
    }
    return nullptr;
}

}  // namespace profile_fuzz

inline const char* CheckProfile(const uint8_t* data, size_t size) {
    using namespace profile_fuzz;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto nextLine = [&input] {
        const size_t lf = input.find('\n');
        const std::string_view line = input.substr(0, lf);
        input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
        return line;
    };
    const std::string section = ValidName(nextLine(), "=]", "S");
    const std::string key = ValidName(nextLine(), "=", "K");
    const std::string value = ReadableValue(nextLine());
    const std::string_view text = input;

    const std::vector<Entry> before = ReadAll(text);
    for (const Entry& e : before) {
        if (!e.found) return "a listed key does not read";
        if (e.value.size() > ProfileValueMax) return "a read value is too long";
        if (e.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            return "a read value holds a line break or a NUL";
        }
    }

    // The parsed copy answers every read as the text does, also for the input's names.
    const ProfileIndex index{std::string(text)};
    std::vector<std::string> sections = ProfileTextSections(text);
    sections.push_back(section);
    for (const std::string& s : sections) {
        std::vector<std::string> keys = ProfileTextKeys(text, s);
        if (index.Keys(s) != keys) return "the parsed copy lists other keys";
        keys.push_back(key);
        for (const std::string& k : keys) {
            if (index.Value(s, k) != ProfileTextValue(text, s, k)) {
                return "the parsed copy reads another value";
            }
        }
    }

    if (const char* broken = CheckWrite(text, before, section, key, value)) return broken;
    // Values read: the first and the last key's, to the input's key and back to their own.
    if (before.empty()) return nullptr;
    for (const Entry* e : {&before.front(), &before.back()}) {
        if (const char* broken = CheckWrite(text, before, section, key, e->value)) return broken;
        if (!ProfileTextWritable(e->sectionName, e->keyName, "")) continue;  // a NUL in a name
        if (const char* broken = CheckWrite(text, before, e->sectionName, e->keyName, e->value)) {
            return broken;
        }
    }
    return nullptr;
}
