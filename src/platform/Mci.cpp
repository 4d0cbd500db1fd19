/*
 * Runs the open, play and close command strings against a process-wide list of devices, each tying
 * an alias to a file path. mciSendString splits off the verb, drops a trailing "wait" and passes
 * the rest to Open, Play or Close. Open adds a device only after Audio().ProbeFile accepts the
 * file, Play sends the stored file to Audio().PlayFile, and Close removes one device or all of
 * them. Aliases match without regard to ASCII case, and a device must be opened before it can be
 * played or closed.
 */
#include "platform/Mci.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/Ascii.h"
#include "platform/Audio.h"

namespace {

// Commands name a device by alias; file is the path handed to Audio.
struct Device {
    std::string alias;
    std::string file;
};

// The open devices. Commands come from the main thread only.
std::vector<Device> gDevices;

struct ErrorText {
    uint32_t code;
    const char* text;
};

// mciGetErrorString scans this table in order, and a code not listed here has no text.
constexpr ErrorText kErrorTexts[] = {
    {MCIERR_UNRECOGNIZED_KEYWORD, "The command holds a keyword that this device does not know."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The command is not one that MCI understands."},
    {MCIERR_HARDWARE,
     "The sound device has a problem: no sound server could be reached, or it did not play "
     "the sound."},
    {MCIERR_INVALID_DEVICE_NAME, "The device is not open, or MCI does not know it by this name."},
    {MCIERR_MISSING_COMMAND_STRING, "The command string is empty."},
    {MCIERR_FILE_NOT_FOUND, "The file cannot be found. Check that its path and name are right."},
    {MCIERR_DUPLICATE_ALIAS, "This alias is already in use in this program. Choose another one."},
    {MCIERR_MISSING_DEVICE_NAME, "The command names no device or file."},
    {MCIERR_INVALID_FILE,
     "The file cannot be played: it may be damaged or in a format that is not supported."},
};

// Splits off the first blank-delimited word.
std::string_view TakeWord(std::string_view& text) {
    // Leading and trailing blanks are dropped around the word, so "  open  a.wav" gives "open" and
    // leaves "a.wav"; empty text gives an empty word.
    text = WithoutBlanks(text);
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string_view word = text.substr(0, end);
    text = WithoutBlanks(text.substr(end));
    return word;
}

// Removes a last word equal to `keyword`; true when there was one.
bool TakeLastKeyword(std::string_view& text, std::string_view keyword) {
    text = WithoutBlanks(text);
    if (text.size() < keyword.size()) return false;
    const std::string_view tail = text.substr(text.size() - keyword.size());
    if (!SameIgnoringAsciiCase(tail, keyword)) return false;
    // The keyword must stand as a whole word, so text ending in "await" is left unchanged.
    if (text.size() > keyword.size() && !IsBlank(text[text.size() - keyword.size() - 1]))
        return false;
    text = WithoutBlanks(text.substr(0, text.size() - keyword.size()));
    return true;
}

// A device or file name: quoted, or the text as it stands.
std::string_view Unquote(std::string_view text) {
    text = WithoutBlanks(text);
    // Quotes are removed only when they enclose the whole name; a lone quote stays part of it.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

std::vector<Device>::iterator FindDevice(std::string_view name) {
    return std::find_if(gDevices.begin(), gDevices.end(), [name](const Device& device) {
        return SameIgnoringAsciiCase(device.alias, name);
    });
}

uint32_t Open(std::string_view rest) {
    // The file may contain blanks, so the alias is looked for from the end.
    std::string alias;
    std::string_view file = rest;
    size_t position = std::string_view::npos;
    // Scanning back from the end means the last "alias" word wins: "my alias song.wav alias s"
    // gives the file "my alias song.wav" and the alias "s".
    for (size_t i = rest.size(); i-- > 0;) {
        if (IsBlank(rest[i]) || i == 0) {
            const size_t start = IsBlank(rest[i]) ? i + 1 : 0;
            // Requiring more than five characters keeps rest[start + 5] in range, and a blank
            // there stops a match on "aliased".
            if (rest.size() - start > 5 && SameIgnoringAsciiCase(rest.substr(start, 5), "alias") &&
                IsBlank(rest[start + 5])) {
                position = start;
                break;
            }
        }
    }
    if (position != std::string_view::npos) {
        std::string_view name = rest.substr(position + 5);
        const std::string_view word = TakeWord(name);
        // Only one word may follow "alias".
        if (!name.empty()) return MCIERR_UNRECOGNIZED_KEYWORD;
        alias.assign(Unquote(word));
        file = rest.substr(0, position);
    }
    const std::string path(Unquote(file));
    if (path.empty()) return MCIERR_MISSING_DEVICE_NAME;
    // Without an alias the path is the name, so play and close must give the same path.
    if (alias.empty()) alias = path;
    // A name already in use is refused before the file is probed.
    if (FindDevice(alias) != gDevices.end()) return MCIERR_DUPLICATE_ALIAS;
    // A failed probe returns its code and adds no device.
    const uint32_t code = Audio().ProbeFile(path);
    if (code != 0) return code;
    gDevices.push_back({alias, path});
    return 0;
}

uint32_t Play(std::string_view rest) {
    const std::string_view name = Unquote(rest);
    if (name.empty()) return MCIERR_MISSING_DEVICE_NAME;
    const auto device = FindDevice(name);
    if (device == gDevices.end()) return MCIERR_INVALID_DEVICE_NAME;
    // The file is copied: the device list is not to be relied on across the play.
    const std::string file = device->file;
    return Audio().PlayFile(file);
}

uint32_t Close(std::string_view rest) {
    const std::string_view name = Unquote(rest);
    if (name.empty()) return MCIERR_MISSING_DEVICE_NAME;
    // "all" clears the whole list, so a device whose alias is "all" cannot be closed on its own.
    if (SameIgnoringAsciiCase(name, "all")) {
        gDevices.clear();
        return 0;
    }
    const auto device = FindDevice(name);
    if (device == gDevices.end()) return MCIERR_INVALID_DEVICE_NAME;
    gDevices.erase(device);
    return 0;
}

}  // namespace

uint32_t mciSendString(const std::string& command) {
    std::string_view rest = command;
    const std::string_view verb = TakeWord(rest);
    if (verb.empty()) return MCIERR_MISSING_COMMAND_STRING;
    // Every sound is played to its end before the call returns, so "wait" changes nothing.
    TakeLastKeyword(rest, "wait");
    if (SameIgnoringAsciiCase(verb, "open")) return Open(rest);
    if (SameIgnoringAsciiCase(verb, "play")) return Play(rest);
    if (SameIgnoringAsciiCase(verb, "close")) return Close(rest);
    return MCIERR_UNRECOGNIZED_COMMAND;
}

bool mciGetErrorString(uint32_t code, char* buffer, uint32_t length) {
    if (buffer == nullptr || length == 0) return false;
    // The buffer is emptied first, so it holds the empty text when no entry matches.
    buffer[0] = '\0';
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code != code) continue;
        // Text is cut to leave room for the zero: a length of 10 copies 9 bytes.
        const size_t size = std::min<size_t>(std::strlen(entry.text), length - 1);
        std::memcpy(buffer, entry.text, size);
        buffer[size] = '\0';
        return true;
    }
    return false;
}
