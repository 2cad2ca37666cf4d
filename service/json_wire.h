// The JSON wire form (version 1) of the event service: a request's parameters as a
// JSON object or a query string, the reply as a JSON object of the out-parameters.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "service/params.h"

namespace quarvo {

// A request the event never sees: `status` 400 with a Portuguese message for the client.
struct WireError {
  int status;
  std::string message;
};

// `body` is the request body (may be empty); `query` the URL's query parameters.
// JSON body keys are parameter names, matched without regard to case, and values have
// the parameter's type: integer -> JSON integer, boolean -> true/false, date ->
// "YYYY-MM-DD" (a real date), text -> string, table -> a dataset object, a string
// holding one, or null/"" (empty). null leaves any parameter at its default. In the
// query string every value is text and converted by the same rules (Flag=6,
// Desativados=true, Data1=2024-03-15, Tabela=<json>); a body key overrides the same
// key in the query. Out-parameters in the request are ignored. A body that is no JSON
// object, a value of the wrong type or an unknown parameter gives a WireError naming
// it, e.g. "Parâmetro 'Flag': esperado um número inteiro.". Payload tables are only
// checked when the event loads them.
std::variant<Params, WireError> DecodeJsonRequest(const EventDef& event, std::string_view body,
                                                  const std::vector<std::pair<std::string, std::string>>& query);

// Writes {"Resposta":"...","Tabela":{dataset}} with only the out-parameters that were
// set, in chunks of about kWireChunkSize bytes to `sink`; a table is written row by
// row as it goes.
void WriteJsonReply(const Params& params, const std::function<void(std::string_view)>& sink);

}  // namespace quarvo
