/*
 * Keeps a table's field list and its rows in step. Open replaces the fields and empties the rows,
 * Close empties both, and AppendRow rejects a row whose value count differs from the field count.
 * Reads go by field name, found by a case-insensitive linear scan on every call; when two fields
 * share a name, the first one wins.
 */
#include "store/dataset.h"

#include <fmt/format.h>

#include "store/errors.h"
#include "store/text.h"

namespace quarvo {
void DataSet::Close() {
  fields_.clear();
  rows_.clear();
  active_ = false;
}

void DataSet::Open(std::vector<Field> fields) {
  fields_ = std::move(fields);
  rows_.clear();
  active_ = true;
}

void DataSet::AppendRow(Row row) {
  if (row.size() != fields_.size()) {
    throw Error(fmt::format("Row has {} values, table has {} fields", row.size(), fields_.size()));
  }
  rows_.push_back(std::move(row));
}

int DataSet::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (EqualsIgnoreCase(fields_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

const Value& DataSet::At(std::size_t row, std::string_view field) const {
  const int index = FieldIndex(field);
  if (index < 0) throw Error(fmt::format("Field '{}' not found", field));
  // The field name is checked before the row number, so a read with both a wrong name and a wrong
  // row reports the field.
  if (row >= rows_.size()) throw Error("A tabela enviada não tem o registro a gravar.");
  return rows_[row].at(static_cast<std::size_t>(index));
}

}  // namespace quarvo
