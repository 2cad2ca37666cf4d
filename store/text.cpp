/*
 * Holds stateless helpers for trimming, ASCII case-insensitive comparison and strict integer
 * reading, each working on a string_view.
 */
#include "store/text.h"

#include <charconv>

namespace quarvo {

std::string Trim(std::string_view text) {
  // Every byte at or below the space counts as blank, so tabs and newlines go too; all-blank text
  // yields an empty string.
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return std::string(text.substr(begin, end - begin));
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
  // from_chars does not accept a leading '+', so one is stripped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text, values outside int32 and trailing characters such as '12a' all give fallback.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return fallback;
  return value;
}

}  // namespace quarvo
