// The parameters of one event call, as the event layer sees them: named, typed,
// in or out. The wire forms fill the in-parameters and write out the ones set.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/dataset.h"
#include "store/value.h"

namespace quarvo {

enum class ParamType { Text, Integer, Boolean, Date, Table };
enum class Direction { In, Out };

struct ParamDef {
  std::string_view name;
  Direction direction;
  ParamType type;
  std::optional<Value> default_value;  // what an absent in-parameter reads as
};

struct EventDef {
  std::string_view group;
  std::string_view name;
  std::vector<ParamDef> params;

  const ParamDef* Find(std::string_view param) const;  // case-insensitive
};

// The seven events in their three groups, in their declared order.
const std::vector<EventDef>& AllEvents();
// Case-sensitive on the group (it must be one of the three), case-insensitive
// on the event name. Null when there is no such event.
const EventDef* FindEvent(std::string_view group, std::string_view event);

// A table as it arrived on the wire, not yet loaded. Loading happens inside the
// event (so that a payload that cannot be loaded takes the event's error path).
class TableSource {
 public:
  virtual ~TableSource() = default;
  // Throws Error with a message naming what is wrong.
  virtual DataSet Load() const = 0;
  virtual bool Empty() const = 0;
};

class Params {
 public:
  explicit Params(const EventDef& event) : event_(&event) {}

  const EventDef& event() const { return *event_; }

  // In-parameters, as the wire form decoded them. Absent ones read as their default.
  void SetIn(std::string_view name, Value value);
  void SetInTable(std::string_view name, std::shared_ptr<const TableSource> table);

  std::string Text(std::string_view name) const;
  int32_t Integer(std::string_view name) const;
  bool Boolean(std::string_view name) const;
  Date DateOf(std::string_view name) const;
  // Null when the table was not sent.
  const TableSource* Table(std::string_view name) const;

  // Out-parameters set by the event.
  void SetResposta(std::string text) { resposta_ = std::move(text); }
  void SetTabela(DataSet table) { tabela_ = std::move(table); }
  const std::optional<std::string>& resposta() const { return resposta_; }
  std::optional<DataSet>& tabela() { return tabela_; }
  const std::optional<DataSet>& tabela() const { return tabela_; }

 private:
  const Value* In(std::string_view name) const;

  const EventDef* event_;
  std::map<std::string, Value, std::less<>> in_;
  std::map<std::string, std::shared_ptr<const TableSource>, std::less<>> tables_;
  std::optional<std::string> resposta_;
  std::optional<DataSet> tabela_;
};

}  // namespace quarvo
