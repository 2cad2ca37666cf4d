/*
 * Turns a request for an event into Params and writes the reply back as JSON. DecodeJsonRequest
 * checks the query string and then the body against the event's parameter definitions. Each value
 * is converted to its declared type, and decoding stops at the first unknown name or wrong type
 * with a 400 WireError. Table parameters are kept unparsed, as JsonTable, until the event loads
 * them. WriteJsonReply streams the answer text and result table through a ChunkStream to the given
 * sink.
 */
#include "service/json_wire.h"

#include <memory>
#include <optional>

#include <fmt/format.h>

#include "service/dataset_json.h"
#include "store/errors.h"

namespace quarvo {
namespace {

std::string_view StringOf(const rapidjson::Value& v) { return {v.GetString(), v.GetStringLength()}; }

std::string_view Expected(ParamType type) {
  switch (type) {
    case ParamType::Text: return "esperado um texto";
    case ParamType::Integer: return "esperado um número inteiro";
    case ParamType::Boolean: return "esperado true ou false";
    case ParamType::Date: return "esperado uma data no formato AAAA-MM-DD";
    case ParamType::Table: return "esperado um conjunto de dados (objeto JSON ou texto com um)";
  }
  return "valor inválido";
}

WireError WrongType(const ParamDef& def) {
  return WireError{400, fmt::format("Parâmetro '{}': {}.", def.name, Expected(def.type))};
}

WireError Unknown(const EventDef& event, std::string_view name) {
  return WireError{400, fmt::format("Parâmetro '{}' desconhecido no evento {}.", name, event.name)};
}

// A scalar parameter sent as text, as in the query string. Null when it does not convert.
std::optional<Value> ValueFromText(ParamType type, const std::string& text) {
  try {
    switch (type) {
      case ParamType::Text: return Value::Text(text);
      case ParamType::Integer: return Value::Integer(Value::Text(text).AsInteger());
      case ParamType::Boolean: return Value::Boolean(Value::Text(text).AsBoolean());
      case ParamType::Date:
        if (Date d; ParseIsoDate(text, &d)) return Value::OfDate(d);
        return std::nullopt;
      case ParamType::Table: return std::nullopt;
    }
  } catch (const ConversionError&) {
  }
  return std::nullopt;
}

// The JSON kind must match exactly: "5" in quotes is no Integer and 5 is no Text. Integer also
// needs a value within 32 bits.
std::optional<Value> ValueFromJson(ParamType type, const rapidjson::Value& json) {
  switch (type) {
    case ParamType::Text:
      if (json.IsString()) return Value::Text(std::string(StringOf(json)));
      break;
    case ParamType::Integer:
      if (json.IsInt()) return Value::Integer(json.GetInt());
      break;
    case ParamType::Boolean:
      if (json.IsBool()) return Value::Boolean(json.GetBool());
      break;
    case ParamType::Date:
      if (Date d; json.IsString() && ParseIsoDate(StringOf(json), &d)) return Value::OfDate(d);
      break;
    case ParamType::Table: break;
  }
  return std::nullopt;
}

// Every name must be a parameter of the event, though output parameters are skipped silently. A
// table in the query string is kept as its text and parsed later. The first bad entry ends the
// decoding.
std::optional<WireError> ApplyQuery(const std::vector<std::pair<std::string, std::string>>& query, Params& params) {
  const EventDef& event = params.event();
  for (const auto& [name, text] : query) {
    const ParamDef* def = event.Find(name);
    if (def == nullptr) return Unknown(event, name);
    if (def->direction == Direction::Out) continue;
    if (def->type == ParamType::Table) {
      params.SetInTable(def->name, std::make_shared<JsonTable>(std::string(def->name), text));
      continue;
    }
    std::optional<Value> value = ValueFromText(def->type, text);
    if (!value) return WrongType(*def);
    params.SetIn(def->name, std::move(*value));
  }
  return std::nullopt;
}

std::optional<WireError> ApplyBody(std::string_view body, Params& params) {
  // A blank body is no error; the parameters then come from the query alone.
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::nullopt;
  // The document is shared so that JsonTables made from its object members keep it alive after
  // this function returns.
  auto document = std::make_shared<rapidjson::Document>();
  if (std::size_t offset = 0; !ParseWireJson(body, *document, &offset)) {
    return WireError{400, fmt::format("O corpo da requisição não é um JSON válido (posição {}).", offset)};
  }
  if (!document->IsObject()) return WireError{400, "O corpo da requisição deve ser um objeto JSON."};
  const EventDef& event = params.event();
  for (const auto& member : document->GetObject()) {
    const std::string_view name = StringOf(member.name);
    const ParamDef* def = event.Find(name);
    if (def == nullptr) return Unknown(event, name);
    // A JSON null leaves the parameter unset, as if it were absent.
    if (def->direction == Direction::Out || member.value.IsNull()) continue;
    // A table may come as a dataset object inside the body or as a string holding one. The object
    // is kept as a pointer into the document, while the string is copied.
    if (def->type == ParamType::Table) {
      if (member.value.IsObject()) {
        params.SetInTable(def->name, std::make_shared<JsonTable>(std::string(def->name), document, member.value));
      } else if (member.value.IsString()) {
        params.SetInTable(def->name,
                          std::make_shared<JsonTable>(std::string(def->name), std::string(StringOf(member.value))));
      } else {
        return WrongType(*def);
      }
      continue;
    }
    std::optional<Value> value = ValueFromJson(def->type, member.value);
    if (!value) return WrongType(*def);
    params.SetIn(def->name, std::move(*value));
  }
  return std::nullopt;
}

}  // namespace

std::variant<Params, WireError> DecodeJsonRequest(const EventDef& event, std::string_view body,
                                                  const std::vector<std::pair<std::string, std::string>>& query) {
  Params params(event);
  // The query is applied before the body, so a parameter named in both is set by the query first
  // and then by the body.
  if (auto error = ApplyQuery(query, params)) return *error;
  if (auto error = ApplyBody(body, params)) return *error;
  return params;
}

// Resposta and Tabela are written only when set, so a reply with neither is {}. The final Flush
// sends whatever is left below a full chunk.
void WriteJsonReply(const Params& params, const std::function<void(std::string_view)>& sink) {
  ChunkStream stream(sink);
  JsonWriter writer(stream);
  writer.StartObject();
  if (const auto& resposta = params.resposta()) {
    writer.Key("Resposta");
    writer.String(resposta->data(), static_cast<rapidjson::SizeType>(resposta->size()));
  }
  if (const auto& tabela = params.tabela()) {
    writer.Key("Tabela");
    WriteDatasetJson(writer, *tabela);
  }
  writer.EndObject();
  stream.Flush();
}

}  // namespace quarvo
