// Arbitrary bytes as a settings file. Input: a first line "section\tkey" naming one more
// key to read besides the server's own, then the file's content.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "host/settings_file.h"
#include "store/errors.h"
#include "store/text.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path shm = "/dev/shm";
    const auto base = std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path();
    auto path = base / ("quarvo-fuzz-ini-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

void WriteFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Blanks as the settings file drops them around names and values.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

bool IsBlankOrQuote(char c) { return IsBlank(c) || c == '"' || c == '\''; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A value that reads back as written: no surrounding blanks or quotes, no line breaks,
// within the length a read returns.
bool ReadsBackVerbatim(std::string_view value) {
  if (value.empty() || value.size() > 2000) return false;
  if (IsBlankOrQuote(value.front()) || IsBlankOrQuote(value.back())) return false;
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)quarvo::IniTextToInt(input, -7);

  std::string_view section = "INDICE";
  std::string_view key = "Porta";
  if (const std::size_t eol = input.find('\n'); eol != std::string_view::npos) {
    const std::string_view first = input.substr(0, eol);
    if (const std::size_t tab = first.find('\t'); tab != std::string_view::npos) {
      section = first.substr(0, tab);
      key = first.substr(tab + 1);
      input.remove_prefix(eol + 1);
    }
  }

  const auto path = Folder() / "Config1.ini";
  WriteFile(path, input);
  quarvo::IniFile ini(path);
  for (std::string_view name : {"LocalQuarvoDB", "PastaBackup1", "Porta", "HoraBackup"}) {
    (void)ini.ReadString("INDICE", name, "  padrão ");
    (void)ini.ReadInteger("INDICE", name, 0);
    (void)ini.KeyExists("SERVIDOR", name);
  }
  (void)ini.SectionExists(section);
  const std::string value = ini.ReadString(section, key, "");
  if (quarvo::IniTextToInt(value, 1) != ini.ReadInteger(section, key, 1)) abort();

  // A rewrite of a key in this file must read back and leave the other keys as they were.
  const std::string other_before = ini.ReadString("INDICE", "LocalQuarvoDB", "");
  const std::string new_value = value.empty() ? std::string("x") : value + "1";
  try {
    ini.WriteString(section, key, new_value);
  } catch (const quarvo::Error&) {
    return 0;  // a name the file format cannot hold
  }
  if (ReadsBackVerbatim(new_value) && ini.ReadString(section, key, "") != new_value) abort();
  const bool same_key = quarvo::EqualsIgnoreCase(TrimBlanks(section), "INDICE") &&
                        quarvo::EqualsIgnoreCase(TrimBlanks(key), "LocalQuarvoDB");
  if (!same_key && ini.ReadString("INDICE", "LocalQuarvoDB", "") != other_before) abort();
  return 0;
}
