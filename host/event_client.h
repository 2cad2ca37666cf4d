// The `client` subcommand: calls one event of a running server over the JSON wire
// form and prints the reply.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quarvo {

struct ClientOptions {
  std::string url = "http://127.0.0.1:7085";
  std::string group;  // default: the group that holds the event
  std::string event;  // e.g. "Consulta"
  std::vector<std::pair<std::string, std::string>> params;       // Name=value from the command line
  std::vector<std::pair<std::string, std::string>> table_files;  // Tabela=path.json
  std::string user, password;                                    // HTTP credentials
};

// Sends the call as a JSON body, each value typed by the event's definition of its
// parameter (a date may be "dd/mm/yyyy" or "YYYY-MM-DD"; a table is a dataset in
// JSON, inline or in a file). A value that does not convert is reported on `err`
// before anything is sent. Prints Resposta (carriage returns as line breaks) and,
// when present, Tabela as an aligned table to `out`.
// Returns the exit status: 0 on a 200 reply, 1 when the call failed, 2 when the
// call could not be built.
int RunClient(const ClientOptions& options, std::ostream& out, std::ostream& err);

}  // namespace quarvo
