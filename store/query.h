// Query1: the one statement object of a service module. A statement is built
// from lines, its markers are bound with typed values, and it is either opened
// (rows come back, fetched whole) or executed.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"
#include "store/dataset.h"
#include "store/value.h"

namespace quarvo {

class Query {
 public:
  explicit Query(Database& db) : db_(db) {}

  // Discards the statement, its parameters and its result.
  void Close();
  // Close, then start a new statement from these lines.
  Query& Sql(std::initializer_list<std::string_view> lines);
  // Close, then take a statement written by the client as it is: its text is
  // not searched for markers and nothing is bound (the free query).
  Query& SqlVerbatim(std::string text);
  // Appends one more line (a condition that applies).
  Query& Add(std::string_view line);
  std::string Text() const;

  // Binds the n-th distinct marker (counted from 0 in order of first appearance).
  Query& Bind(int position, Value value);
  // Binds the marker of that name ("p02", without the colon).
  Query& Bind(std::string_view name, Value value);

  // Runs a statement that returns rows (a select, or an insert ... returning)
  // and fetches every row. Throws DatabaseError.
  void Open();
  // Runs a statement that returns no rows. Throws DatabaseError.
  void ExecSQL();

  bool Active() const { return active_; }
  const DataSet& Result() const { return result_; }
  DataSet TakeResult();
  bool Empty() const { return result_.RecordCount() == 0; }
  // The first row's field `index`. REQUIRES: Active() and !Empty().
  const Value& First(int index = 0) const;

 private:
  void Run(bool want_rows);

  Database& db_;
  std::vector<std::string> lines_;
  std::vector<std::pair<std::string, Value>> bound_;  // by name; position binds resolve at run
  std::vector<std::pair<int, Value>> bound_by_position_;
  DataSet result_;
  bool active_ = false;
  bool verbatim_ = false;
};

}  // namespace quarvo
