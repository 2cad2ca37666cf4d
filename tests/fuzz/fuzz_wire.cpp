// A request as the HTTP layer hands it over: the event, the decoded query pairs, the body.
// Input: one byte choosing the event; then, when a NUL follows somewhere, the query
// string ("k=v&k=v", already percent-decoded) before it and the body after it, else
// only the body.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <rapidjson/document.h>

#include "service/dataset_json.h"
#include "service/json_wire.h"
#include "service/params.h"
#include "store/errors.h"

namespace {

using quarvo::Direction;
using quarvo::ParamType;

std::vector<std::pair<std::string, std::string>> SplitQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      pairs.emplace_back(std::string(item), "");
    } else {
      pairs.emplace_back(std::string(item.substr(0, eq)), std::string(item.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return pairs;
}

// What the reply writer produced must be JSON, and a table in it must read back.
void CheckReply(const std::string& reply, bool has_table) {
  rapidjson::Document document;
  document.Parse(reply.data(), reply.size());
  if (document.HasParseError() || !document.IsObject()) abort();
  if (has_table) {
    const auto tabela = document.FindMember("Tabela");
    if (tabela == document.MemberEnd()) abort();
    quarvo::DatasetFromJsonValue(tabela->value);  // an Error here escapes: it is a finding
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& events = quarvo::AllEvents();
  const quarvo::EventDef& event = events[data[0] % events.size()];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::pair<std::string, std::string>> query;
  const std::size_t nul = rest.find('\0');
  if (nul != std::string_view::npos) {
    query = SplitQuery(rest.substr(0, nul));
    rest.remove_prefix(nul + 1);
  }

  auto decoded = quarvo::DecodeJsonRequest(event, rest, query);
  if (auto* error = std::get_if<quarvo::WireError>(&decoded)) {
    if (error->status != 400 || error->message.empty()) abort();
    return 0;
  }
  quarvo::Params& params = std::get<quarvo::Params>(decoded);

  // Every in-parameter reads as its declared type, sent or not.
  std::string resposta;
  for (const quarvo::ParamDef& def : event.params) {
    if (def.direction != Direction::In) continue;
    switch (def.type) {
      case ParamType::Text: resposta += params.Text(def.name); break;
      case ParamType::Integer: resposta += std::to_string(params.Integer(def.name)); break;
      case ParamType::Boolean: resposta += params.Boolean(def.name) ? "T" : "F"; break;
      case ParamType::Date: resposta += quarvo::FormatIsoDate(params.DateOf(def.name)); break;
      case ParamType::Table:
        if (const quarvo::TableSource* table = params.Table(def.name)) {
          try {
            quarvo::DataSet loaded = table->Load();
            if (table->Empty() && loaded.active()) abort();
            params.SetTabela(std::move(loaded));
          } catch (const quarvo::Error&) {
            // A payload that does not load takes the event's error path.
          }
        }
        break;
    }
  }
  params.SetResposta(resposta);

  std::string reply;
  quarvo::WriteJsonReply(params, [&reply](std::string_view chunk) { reply.append(chunk); });
  CheckReply(reply, params.tabela().has_value());
  return 0;
}
