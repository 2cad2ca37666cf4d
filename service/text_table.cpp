/*
 * Renders a dataset as fixed-width text in two passes: first every cell becomes a string and each
 * column's width grows to its widest cell or header, then the header, a dash rule and the rows are
 * written padded to those widths. Widths count UTF-8 code points, not bytes, and numeric columns
 * pad on the left.
 */
#include "service/text_table.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

namespace quarvo {
namespace {

constexpr std::string_view kColumnGap = "  ";

std::size_t Utf8Width(std::string_view text) {
  // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), that is code points: "ção" is 5
  // bytes but width 3.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool IsNumeric(FieldType type) {
  return type == FieldType::Integer || type == FieldType::BigInt || type == FieldType::Float;
}

std::string Cell(const Field& field, const Value& value) {
  if (value.IsNull()) return {};
  if (field.type == FieldType::Blob) return fmt::format("<{} bytes>", value.AsBytes().size());
  std::string text = value.AsText();
  // Tabs and line breaks would break the alignment, so each becomes one space; the width is
  // measured after this.
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  return text;
}

void AppendPadded(std::string& line, std::string_view text, std::size_t width, bool right) {
  // The min keeps the subtraction from wrapping: a text wider than the column gets no padding.
  const std::string padding(width - std::min(width, Utf8Width(text)), ' ');
  if (right) line += padding;
  line += text;
  if (!right) line += padding;
}

void AppendLine(std::string& out, std::string line) {
  // Trailing blanks from left-aligned padding are cut; an all-blank line becomes empty because
  // npos + 1 is 0.
  line.erase(line.find_last_not_of(' ') + 1);
  out += line;
  out += '\n';
}

}  // namespace

std::string FormatTextTable(const DataSet& dataset) {
  const auto& fields = dataset.fields();
  // No fields: an empty string, not even a header line.
  if (fields.empty()) return {};
  std::vector<std::vector<std::string>> cells;
  cells.reserve(dataset.RecordCount());
  std::vector<std::size_t> widths;
  for (const Field& f : fields) widths.push_back(Utf8Width(f.name));
  for (const DataSet::Row& row : dataset.rows()) {
    std::vector<std::string>& line = cells.emplace_back();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      line.push_back(Cell(fields[i], row[i]));
      widths[i] = std::max(widths[i], Utf8Width(line.back()));
    }
  }

  std::string out;
  std::string header;
  std::string rule;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) {
      header += kColumnGap;
      rule += kColumnGap;
    }
    AppendPadded(header, fields[i].name, widths[i], IsNumeric(fields[i].type));
    rule += std::string(widths[i], '-');
  }
  AppendLine(out, std::move(header));
  AppendLine(out, std::move(rule));
  for (const auto& row : cells) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) line += kColumnGap;
      AppendPadded(line, row[i], widths[i], IsNumeric(fields[i].type));
    }
    AppendLine(out, std::move(line));
  }
  return out;
}

}  // namespace quarvo
