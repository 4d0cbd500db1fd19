#pragma once

#include <string>
#include <vector>

#include "platform/ProfileText.h"

// Initialisation files ("[Section]" lines, then "Key=Value" lines) read and written
// the way the Windows profile functions do, so that a file edited by hand on either
// system means the same on both. Section and key names match without regard to the
// case of A to Z; the first matching section and, inside it, the first matching key
// count. Lines starting with ';' are comments. A lone CR, a lone LF and CR LF each
// end a line. ProfileText.h tells how a text is read and what a write makes of it.

// A file that is not a regular one (a pipe, a device, a directory), after following
// symbolic links, reads as missing and cannot be written; it is never waited on.

// While at least one of these lives, the functions below keep the parsed text of the
// last file they read and answer from it as long as the file keeps its identity, size
// and times (a change by any program shows in them); a file whose times are too
// recent to tell a later change is read afresh each time. Without one, every call
// reads the file again. Make one around a run of reads or writes of the same file.
class ProfileFileInUse {
  public:
    ProfileFileInUse();
    ~ProfileFileInUse();
    ProfileFileInUse(const ProfileFileInUse&) = delete;
    ProfileFileInUse& operator=(const ProfileFileInUse&) = delete;
};

// The value of key in section: the text after the first '=' with the blanks around it
// and one pair of enclosing single or double quotes removed, at most ProfileValueMax
// bytes. A key present with an empty value gives the empty text; a missing key,
// section or file (or one that cannot be read) gives defaultText.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultText, const std::string& path);

// The names of the keys of section in file order, each once (in its first spelling);
// empty when the section or the file is missing.
std::vector<std::string> GetPrivateProfileKeys(const std::string& section, const std::string& path);

// Sets key in section to value. The value replaces the old one on the key's own line;
// a missing key is added after the last key of its section, a missing section at the
// end of the file, and a missing file is created. Every other line stays byte for
// byte, and new lines take the file's own line end (LF for a new file). When the key's
// line already holds the value as a write would put it, the file is not touched. A value that
// would not read back as itself (blanks at its ends, enclosing quotes) is written in
// double quotes; every value that a read gives can be written. The file is replaced by
// a complete new copy renamed over it, so a failure leaves it as it was; in a folder
// where no file can be made beside it, it is rewritten in place instead, with its new
// size taken on the disk first, so that a full disk still changes nothing. Returns
// false when the file cannot be written (or is write-protected, or a name or the value
// holds a line break or a NUL byte); GetLastError then tells why.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);
