// An in-memory table: the result of a listing, or a save payload (FDMemTable1/2).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/value.h"

namespace quarvo {

struct Field {
  std::string name;
  FieldType type = FieldType::Text;
  int size = 0;  // characters, for text fields; 0 when unknown
};

class DataSet {
 public:
  using Row = std::vector<Value>;

  DataSet() = default;
  explicit DataSet(std::vector<Field> fields) : fields_(std::move(fields)), active_(true) {}

  // A closed table has neither fields nor rows (a payload that was not sent).
  bool active() const { return active_; }
  void Close();
  void Open(std::vector<Field> fields);

  const std::vector<Field>& fields() const { return fields_; }
  const std::vector<Row>& rows() const { return rows_; }
  std::vector<Row>& mutable_rows() { return rows_; }
  std::size_t RecordCount() const { return rows_.size(); }
  // REQUIRES: row.size() == fields().size(); throws Error otherwise.
  void AppendRow(Row row);

  // Index of the field named `name`, compared without regard to case; -1 if none.
  int FieldIndex(std::string_view name) const;

  // Typed read of one field of one row, by field name. A missing field throws
  // Error("Field 'X' not found"); a null reads as 0, false, "" or 30/12/1899.
  const Value& At(std::size_t row, std::string_view field) const;
  int32_t AsInteger(std::size_t row, std::string_view field) const { return At(row, field).AsInteger(); }
  double AsFloat(std::size_t row, std::string_view field) const { return At(row, field).AsFloat(); }
  std::string AsText(std::size_t row, std::string_view field) const { return At(row, field).AsText(); }
  bool AsBoolean(std::size_t row, std::string_view field) const { return At(row, field).AsBoolean(); }
  Date AsDate(std::size_t row, std::string_view field) const { return At(row, field).AsDate(); }

 private:
  std::vector<Field> fields_;
  std::vector<Row> rows_;
  bool active_ = false;
};

}  // namespace quarvo
