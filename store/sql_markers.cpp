/*
 * Rewrites statement text in one left-to-right pass, turning each :pN marker into '?' while
 * copying quoted text and comments unchanged. MapMarkers drives the scan and hands each quoted run
 * to CopyQuoted, which returns the index where scanning resumes.
 */
#include "store/sql_markers.h"

#include <algorithm>
#include <cctype>

namespace quarvo {

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Copies a quoted literal or identifier, doubled quotes included, and returns the
// index just past it.
std::size_t CopyQuoted(std::string_view sql, std::size_t i, std::string* out) {
  const char quote = sql[i];
  out->push_back(sql[i++]);
  // An unterminated quote copies the rest of the text and returns sql.size().
  while (i < sql.size()) {
    out->push_back(sql[i]);
    if (sql[i++] == quote) {
      // A doubled quote, as in 'it''s', belongs to the literal, so scanning continues instead of
      // closing.
      if (i < sql.size() && sql[i] == quote) {
        out->push_back(sql[i++]);
        continue;
      }
      break;
    }
  }
  return i;
}

}  // namespace

MarkedSql MapMarkers(std::string_view sql) {
  MarkedSql result;
  result.sql.reserve(sql.size());
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      i = CopyQuoted(sql, i, &result.sql);
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      // The newline is not consumed here; the plain-character branch copies it next.
      const std::size_t end = std::min(sql.find('\n', i), sql.size());
      result.sql.append(sql.substr(i, end - i));
      i = end;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const std::size_t close = sql.find("*/", i + 2);
      const std::size_t end = close == std::string_view::npos ? sql.size() : close + 2;
      result.sql.append(sql.substr(i, end - i));
      i = end;
    } else if (c == ':' && i + 2 < sql.size() && (sql[i + 1] == 'p' || sql[i + 1] == 'P') &&
               IsDigit(sql[i + 2]) && (i == 0 || sql[i - 1] != ':')) {
      // Digits run to the first non-digit, so ':p12x' yields the name 'p12' and copies the 'x' as
      // text.
      std::size_t end = i + 2;
      while (end < sql.size() && IsDigit(sql[end])) ++end;
      std::string name(sql.substr(i + 1, end - i - 1));
      // Lowercasing the 'p' makes ':P1' and ':p1' share one name and one slot; digits stay as
      // written, so ':p01' and ':p1' are distinct.
      name[0] = 'p';
      auto found = std::find(result.names.begin(), result.names.end(), name);
      if (found == result.names.end()) {
        result.names.push_back(name);
        found = result.names.end() - 1;
      }
      // Example: ':p1 + :p2 - :p1' gives names {p1, p2} and slots {0, 1, 0}.
      result.slots.push_back(static_cast<int>(found - result.names.begin()));
      result.sql.push_back('?');
      i = end;
    } else {
      result.sql.push_back(c);
      ++i;
    }
  }
  return result;
}

}  // namespace quarvo
