// A settings file in the Windows profile (INI) format, read and written the way the
// Windows profile functions and Delphi's TIniFile do, so that a Config1.ini copied from
// a Windows installation reads the same here and a file written here stays readable there.
//
// Format as read:
//   - lines end in LF or CRLF; a UTF-8 byte-order mark at the start is skipped;
//   - "[name]" opens a section; blanks around a section or key name are ignored;
//   - "key=value": blanks around the value are dropped, then one pair of matching
//     surrounding quotes (' or ") is dropped; a line with no '=' is a key with an empty value;
//   - lines starting with ';' or '#' are comments;
//   - section and key names compare without regard to ASCII case; the first match wins.
// Values are bytes as stored. This system stores UTF-8, so on this platform non-ASCII
// values (paths with accents) are UTF-8; a Windows ANSI file stays readable for ASCII text.
//
// Thread safety: reads may run at any time (a write replaces the file atomically, so a
// reader sees the old or the new file, never a half-written one); writes from several
// threads of one process are serialised.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvo {

class IniFile {
 public:
  explicit IniFile(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }

  // True when the path names a regular file (following a symbolic link).
  bool Exists() const;
  bool SectionExists(std::string_view section) const;
  bool KeyExists(std::string_view section, std::string_view key) const;

  // Absent file, section or key -> def (with its trailing blanks removed, as the profile
  // functions do). At most 2047 characters of the value (or of def) are returned.
  // A file that cannot be read reads as empty.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;

  // The value read as Delphi's TIniFile.ReadInteger reads it, see IniTextToInt.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;

  // Replaces the key's line in place ("key=value", the key spelt as the file spells it),
  // or appends the key after the last non-blank line of its section, creating the section
  // at the end of the file when missing; every other line is kept byte for byte, and the
  // file's line ending (CRLF or LF) is kept. A new file is written with LF and mode 0600.
  // The write is atomic (temporary file in the same folder, fsync, rename) and keeps the
  // mode and, where permitted, the owner of an existing file. The value is written as
  // given: surrounding blanks are written, and dropped again when read.
  // Failure, or a name or value holding a line break or NUL (it would add lines of its
  // own to the file) -> throws quarvo::Error("Unable to write to " + path).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);

  // Several keys of one section in one atomic write, applied in order as WriteString
  // would apply them one by one: either all of them reach the file or none.
  void WriteStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries);

 private:
  std::filesystem::path path_;
};

// An integer setting's text read as Delphi's TIniFile.ReadInteger reads it (StrToIntDef):
// leading spaces allowed (reachable only through a quoted value or the environment, since
// the file's surrounding blanks are already dropped); then either an optional sign and
// decimal digits within 32 bits, or "$", "x" or "0x" (any case) and at most 8 hexadecimal
// digits ("0x1BAD" -> 7085, "0xFFFFFFFF" -> -1; no sign before them); nothing after the
// digits. Anything else, the empty text included, yields def ("abc" -> def).
int32_t IniTextToInt(std::string_view text, int32_t def);

}  // namespace quarvo
