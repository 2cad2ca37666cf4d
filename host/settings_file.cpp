/*
 * Reads and writes INI-style settings files. Each read loads and splits the whole file, then
 * Locate finds the first section and key whose names match without regard to case. Values read
 * back are trimmed, unquoted and capped at 2047 characters. Writes check the names, take one
 * process-wide mutex, rebuild the text with ApplyWrite while keeping the BOM and line-ending
 * style, and replace the file through a temporary file and a rename. IniTextToInt parses decimal
 * or hexadecimal and falls back to a default on anything else.
 */
#include "host/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "store/errors.h"
#include "store/text.h"

namespace quarvo {

namespace fs = std::filesystem;

namespace {

// GetPrivateProfileString's buffer in TIniFile holds 2048 characters, the last one NUL.
constexpr size_t kMaxValueChars = 2047;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One mutex for every IniFile, so two writers in this process never read and rewrite a file at the
// same time. Readers do not take it, and thanks to the rename they see either the old file or the
// new one.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

// Ctrl-Z counts as a blank: old DOS editors leave one at the end of the file.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Counts UTF-8 characters (an invalid byte counts as one) and cuts after the limit,
// never inside a character.
std::string CapCharacters(std::string_view s) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto byte = static_cast<unsigned char>(s[i]);
    // Continuation bytes have the form 10xxxxxx and every other byte starts a character, so the
    // two bytes of "é" count once.
    const bool starts_character = (byte & 0xC0) != 0x80;
    // Returns at the first byte of character 2048, so the first 2047 characters are kept whole.
    if (starts_character && ++chars > kMaxValueChars) return std::string(s.substr(0, i));
  }
  return std::string(s);
}

enum class LineKind { kBlank, kOther, kSection, kKey };

struct ParsedLine {
  LineKind kind = LineKind::kBlank;
  std::string_view name;
  std::string_view value;
};

// Comment lines and a '[' with no ']' are kOther. Any other non-blank line is a key, and a line
// without '=' is a key with an empty value.
ParsedLine ParseLine(std::string_view raw) {
  const std::string_view line = TrimBlanks(raw);
  if (line.empty()) return {};
  if (line.front() == ';' || line.front() == '#') return {LineKind::kOther, {}, {}};
  if (line.front() == '[') {
    // The last ']' closes the name, so "[a]b]" names the section "a]b".
    const size_t close = line.rfind(']');
    if (close == std::string_view::npos) return {LineKind::kOther, {}, {}};
    return {LineKind::kSection, TrimBlanks(line.substr(1, close - 1)), {}};
  }
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {LineKind::kKey, line, {}};
  return {LineKind::kKey, TrimBlanks(line.substr(0, equals)), TrimBlanks(line.substr(equals + 1))};
}

std::string_view Unquote(std::string_view value) {
  // Strips quotes only when the same kind of quote is at both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The file as lines, with what a rewrite must give back unchanged.
struct ProfileText {
  bool bom = false;
  std::string eol = "\n";
  std::vector<std::string> lines;  // without their line endings
};

ProfileText SplitLines(std::string_view content) {
  ProfileText text;
  // A leading BOM is remembered so that JoinLines puts it back.
  if (content.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    text.bom = true;
    content.remove_prefix(kUtf8Bom.size());
  }
  const size_t first_break = content.find('\n');
  // The first line's ending decides the style used for every line on rewrite.
  if (first_break != std::string_view::npos && first_break > 0 && content[first_break - 1] == '\r') {
    text.eol = "\r\n";
  }
  // The loop stops once content is empty, so a final newline adds no empty last line. For example,
  // "a\nb\n" splits to two lines and joins back the same.
  while (!content.empty()) {
    const size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    text.lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return text;
}

std::string JoinLines(const ProfileText& text) {
  std::string out = text.bom ? std::string(kUtf8Bom) : std::string();
  for (const std::string& line : text.lines) {
    out += line;
    out += text.eol;
  }
  return out;
}

struct KeyLocation {
  std::optional<size_t> section_line;
  std::optional<size_t> key_line;
  size_t last_section_content = 0;  // where an appended key goes after
};

// Only the first section of that name counts, and in it the first key of that name.
KeyLocation Locate(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
  // Names are asked for as the file holds them, without surrounding blanks: a key written
  // as " Porta " must read back under the same spelling.
  section = TrimBlanks(section);
  key = TrimBlanks(key);
  KeyLocation at;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ParsedLine parsed = ParseLine(lines[i]);
    if (parsed.kind == LineKind::kSection) {
      // Scanning stops at the first section header after the match, so a second section with the
      // same name is never read.
      if (inside) break;
      if (EqualsIgnoreCase(parsed.name, section)) {
        inside = true;
        at.section_line = i;
        at.last_section_content = i;
      }
      continue;
    }
    // Blank lines do not move last_section_content, so a new key goes after the section's last key
    // or comment and before the blank lines that separate it from the next section.
    if (!inside || parsed.kind == LineKind::kBlank) continue;
    at.last_section_content = i;
    if (parsed.kind == LineKind::kKey && !at.key_line && EqualsIgnoreCase(parsed.name, key)) at.key_line = i;
  }
  return at;
}

bool ReadWholeFile(const fs::path& path, std::string* content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A missing or unreadable file reads as empty, so every lookup falls back to its default.
ProfileText LoadForReading(const fs::path& path) {
  std::string content;
  if (!ReadWholeFile(path, &content)) return {};
  return SplitLines(content);
}

// The length of 3 keeps the NUL, which a plain string literal would end at.
bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

void ApplyWrite(ProfileText* text, std::string_view section, std::string_view key, std::string_view value) {
  std::vector<std::string>& lines = text->lines;
  const KeyLocation at = Locate(lines, section, key);
  if (at.key_line) {
    // The key keeps the spelling it has in the file. The whole line is rewritten as name=value,
    // without the spacing it had around '='.
    const std::string spelt(ParseLine(lines[*at.key_line]).name);
    lines[*at.key_line] = spelt + "=" + std::string(value);
    return;
  }
  std::string key_line = std::string(key) + "=" + std::string(value);
  if (at.section_line) {
    // Inserted after the section's last non-blank line. With "[A]" at 0, "x=1" at 1 and a blank at
    // 2, the new key goes in at 2.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at.last_section_content + 1), std::move(key_line));
    return;
  }
  // A blank line between sections keeps a file that people edit by hand readable.
  if (!lines.empty() && !TrimBlanks(lines.back()).empty()) lines.emplace_back();
  std::string section_line = "[";
  section_line.append(section).append("]");
  lines.push_back(std::move(section_line));
  lines.push_back(std::move(key_line));
}

void FsyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes content to a temporary file beside target and renames it over target, so that
// a crash or a full disk leaves either the old file or the new one. Returns false on
// any failure, leaving no temporary file behind.
bool ReplaceFileAtomically(const fs::path& target, std::string_view content) {
  // The temporary file sits in the same folder so that the rename stays on one filesystem and
  // replaces the target in one step.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temp_name = ".";
  temp_name.append(target.filename().string()).append(".XXXXXX");
  std::string temp = (folder / temp_name).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created with mode 0600
  if (fd < 0) return false;

  bool ok = true;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    // The new file takes the old file's permission bits, so a rewrite does not leave it at
    // mkostemp's 0600.
    ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    if (ok && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
      if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        // Only root may give a file away; the content matters more than the owner.
      }
    }
  }
  while (ok && !content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    // An interrupted write is retried. A write of zero bytes counts as failure, which keeps the
    // loop from spinning.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ok = false;
      break;
    }
    content.remove_prefix(static_cast<size_t>(written));
  }
  // The data is flushed before the rename so the new name never points at unwritten content. close
  // runs even after an earlier failure.
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Syncing the folder makes the rename itself survive a crash.
  FsyncFolder(folder);
  return true;
}

}  // namespace

// Only leading spaces are skipped, and any other character makes the result def, so "12 " gives
// def.
int32_t IniTextToInt(std::string_view text, int32_t def) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return def;

  const auto hexadecimal = [&](size_t start) -> int32_t {
    if (start == text.size()) return def;
    uint32_t value = 0;
    for (size_t j = start; j < text.size(); ++j) {
      const char c = AsciiLower(text[j]);
      uint32_t digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<uint32_t>(c - 'a' + 10);
      } else {
        return def;
      }
      // Refuses a ninth significant digit before it would shift bits out. Leading zeros do not
      // count, and "$FFFFFFFF" gives -1.
      if (value > 0x0FFFFFFFu) return def;
      value = (value << 4) | digit;
    }
    return static_cast<int32_t>(value);  // eight digits wrap to negative, as in Delphi
  };
  const char first = text[i];
  // '$', a lone 'x' and "0x" all start hexadecimal. A sign before them is not accepted, so "-$10"
  // gives def.
  if (first == '$' || first == 'x' || first == 'X') return hexadecimal(i + 1);
  if (first == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) return hexadecimal(i + 2);

  bool negative = false;
  if (first == '-' || first == '+') {
    negative = first == '-';
    ++i;
  }
  if (i == text.size()) return def;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return def;
    value = value * 10 + (text[i] - '0');
    // The bound 2^31 lets the magnitude of INT32_MIN fit, so "-2147483648" gives INT32_MIN.
    // "2147483648" passes here and is refused by the INT32_MAX check.
    if (value > int64_t{1} << 31) return def;
  }
  if (negative) return static_cast<int32_t>(-value);
  if (value > INT32_MAX) return def;
  return static_cast<int32_t>(value);
}

IniFile::IniFile(fs::path path) : path_(std::move(path)) {}

bool IniFile::Exists() const {
  std::error_code ec;
  return fs::is_regular_file(path_, ec);
}

bool IniFile::SectionExists(std::string_view section) const {
  return Locate(LoadForReading(path_).lines, section, {}).section_line.has_value();
}

bool IniFile::KeyExists(std::string_view section, std::string_view key) const {
  return Locate(LoadForReading(path_).lines, section, key).key_line.has_value();
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const ProfileText text = LoadForReading(path_);
  const KeyLocation at = Locate(text.lines, section, key);
  // A missing key returns def with trailing blanks removed and capped like a stored value. A key
  // that is present with an empty value returns "", not def.
  if (!at.key_line) {
    while (!def.empty() && IsBlank(def.back())) def.remove_suffix(1);
    return CapCharacters(def);
  }
  return CapCharacters(Unquote(ParseLine(text.lines[*at.key_line]).value));
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  // Goes through ReadString, so unquoting and the cap apply and a value written as "42" in quotes
  // parses as 42.
  return IniTextToInt(ReadString(section, key, ""), def);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  WriteStrings(section, {{std::string(key), std::string(value)}});
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteStrings(std::string_view section,
                           const std::vector<std::pair<std::string, std::string>>& entries) {
  const Error failure("Unable to write to " + path_.string());
  const std::string_view trimmed_section = TrimBlanks(section);
  // A section containing ']' or a line break, or a key containing '=' or starting with '[', ';' or
  // '#', would not read back as the same entry. Such names throw before the file is touched.
  if (trimmed_section.empty() || trimmed_section.find(']') != std::string_view::npos ||
      HasLineBreakOrNul(section)) {
    throw failure;
  }
  for (const auto& [key, value] : entries) {
    const std::string_view trimmed_key = TrimBlanks(key);
    if (trimmed_key.empty() || key.find('=') != std::string::npos || trimmed_key.front() == '[' ||
        trimmed_key.front() == ';' || trimmed_key.front() == '#' || HasLineBreakOrNul(key) ||
        HasLineBreakOrNul(value)) {
      throw failure;
    }
  }

  std::lock_guard<std::mutex> lock(WriteMutex());
  // Through a symbolic link the file it points at is replaced, not the link.
  std::error_code ec;
  fs::path target = path_;
  // weakly_canonical follows the link chain, so the rename replaces the file at its end.
  if (fs::is_symlink(path_, ec)) {
    target = fs::weakly_canonical(path_, ec);
    if (ec) throw failure;
  }
  std::string content;
  // A missing file starts from empty text. An existing file that cannot be read throws instead of
  // being overwritten.
  if (fs::exists(target, ec) && !ReadWholeFile(target, &content)) throw failure;

  ProfileText text = SplitLines(content);
  // All entries go into one rewrite, so a batch reaches the file together or not at all.
  for (const auto& [key, value] : entries) ApplyWrite(&text, TrimBlanks(section), TrimBlanks(key), value);
  if (!ReplaceFileAtomically(target, JoinLines(text))) throw failure;
}

}  // namespace quarvo
