/*
 * Implements the command-line client for the server's events. It finds the event definition, turns
 * each given parameter text or table file into one JSON body, and posts it to prefix/group/event
 * on the server. It prints the reply's Resposta text and Tabela dataset. It exits with 2 for usage
 * errors (unknown event or parameter, bad value, bad address), 1 when the call or reply fails, and
 * 0 on success.
 */
#include "host/event_client.h"

#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "service/dataset_json.h"
#include "service/params.h"
#include "service/text_table.h"
#include "store/errors.h"
#include "store/text.h"

namespace quarvo {
namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr time_t kConnectTimeoutSeconds = 10;
// A schema upgrade or a large listing may take minutes.
constexpr time_t kReadTimeoutSeconds = 600;

using BodyWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// With no group given, the first event in AllEvents whose name matches ignoring case is taken, so
// the order of that list settles names shared by several groups.
const EventDef* LocateEvent(const ClientOptions& o) {
  if (!o.group.empty()) return FindEvent(o.group, o.event);
  for (const EventDef& def : AllEvents()) {
    if (EqualsIgnoreCase(def.name, o.event)) return &def;
  }
  return nullptr;
}

// Rejects unknown and output parameters before anything is sent, so a mistyped name exits with the
// usage code.
const ParamDef& InParam(const EventDef& event, const std::string& name) {
  const ParamDef* def = event.Find(name);
  if (def == nullptr) throw Error(fmt::format("Parâmetro '{}' desconhecido no evento {}.", name, event.name));
  if (def->direction != Direction::In) throw Error(fmt::format("Parâmetro '{}' é de saída.", def->name));
  return *def;
}

// The dataset is checked here so that a bad file is reported before the call.
void WriteTable(BodyWriter& w, const ParamDef& def, const std::string& json) {
  // Blank or whitespace-only table text is sent as JSON null.
  if (json.find_first_not_of(" \t\r\n") == std::string::npos) {
    w.Null();
    return;
  }
  rapidjson::Document document;
  if (std::size_t offset = 0; !ParseWireJson(json, document, &offset)) {
    throw Error(fmt::format("{}: JSON inválido (posição {}).", def.name, offset));
  }
  // The converted dataset is discarded; only the parsed document is written to the body.
  DatasetFromJsonValue(document, def.name);
  document.Accept(w);
}

void WriteParam(BodyWriter& w, const ParamDef& def, const std::string& text) {
  w.Key(def.name.data(), static_cast<rapidjson::SizeType>(def.name.size()));
  try {
    switch (def.type) {
      case ParamType::Text: w.String(text); return;
      // A text that does not convert throws ConversionError, which is rethrown below with the
      // parameter's name in front.
      case ParamType::Integer: w.Int(Value::Text(text).AsInteger()); return;
      case ParamType::Boolean: w.Bool(Value::Text(text).AsBoolean()); return;
      case ParamType::Date: w.String(FormatIsoDate(Value::Text(text).AsDate())); return;
      case ParamType::Table: WriteTable(w, def, text); return;
    }
  } catch (const ConversionError& e) {
    throw Error(fmt::format("Parâmetro '{}': {}", def.name, e.what()));
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(fmt::format("Não foi possível ler o arquivo {}.", path));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string BuildBody(const EventDef& event, const ClientOptions& o) {
  rapidjson::StringBuffer buffer;
  BodyWriter w(buffer);
  w.StartObject();
  for (const auto& [name, value] : o.params) WriteParam(w, InParam(event, name), value);
  // Table files are written after the plain parameters, each read whole and refused unless the
  // parameter is a table.
  for (const auto& [name, path] : o.table_files) {
    const ParamDef& def = InParam(event, name);
    if (def.type != ParamType::Table) throw Error(fmt::format("Parâmetro '{}' não é uma tabela.", def.name));
    WriteParam(w, def, ReadFile(path));
  }
  w.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

// The system's texts break lines with carriage returns, which a terminal would
// overprint.
std::string ForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Example: "a\rb" becomes "a\nb", while in "a\r\nb" the carriage return is dropped and the line
  // feed kept.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

// "http://host:port/prefix" -> ("http://host:port", "/prefix").
std::pair<std::string, std::string> SplitUrl(const std::string& url) {
  const std::size_t scheme = url.find("://");
  const std::size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (path == std::string::npos) return {url, ""};
  std::string prefix = url.substr(path);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  return {url.substr(0, path), prefix};
}

int PrintReply(const std::string& body, std::ostream& out, std::ostream& err) {
  rapidjson::Document reply;
  std::size_t offset = 0;
  // A reply that is not valid JSON or not an object counts as a failed call.
  if (!ParseWireJson(body, reply, &offset) || !reply.IsObject()) {
    err << "Resposta inválida do servidor.\n";
    return kExitFailed;
  }
  if (const auto resposta = reply.FindMember("Resposta"); resposta != reply.MemberEnd() && resposta->value.IsString()) {
    out << "Resposta: " << ForTerminal({resposta->value.GetString(), resposta->value.GetStringLength()}) << '\n';
  }
  if (const auto tabela = reply.FindMember("Tabela"); tabela != reply.MemberEnd() && !tabela->value.IsNull()) {
    const DataSet dataset = DatasetFromJsonValue(tabela->value, "Tabela");
    out << FormatTextTable(dataset);
    const std::size_t n = dataset.RecordCount();
    // Example: one record prints "(1 registro)", three print "(3 registros)".
    out << '(' << n << (n == 1 ? " registro)" : " registros)") << '\n';
  }
  return 0;
}

}  // namespace

int RunClient(const ClientOptions& o, std::ostream& out, std::ostream& err) {
  const EventDef* event = LocateEvent(o);
  if (event == nullptr) {
    err << fmt::format("Evento desconhecido: {}{}{}\n", o.group, o.group.empty() ? "" : "/", o.event);
    return kExitUsage;
  }
  std::string body;
  try {
    body = BuildBody(*event, o);
  } catch (const Error& e) {
    err << e.what() << '\n';
    return kExitUsage;
  }

  const auto [origin, prefix] = SplitUrl(o.url);
  httplib::Client client(origin);
  if (!client.is_valid()) {
    err << fmt::format("Endereço inválido: {}\n", o.url);
    return kExitUsage;
  }
  client.set_connection_timeout(kConnectTimeoutSeconds, 0);
  client.set_read_timeout(kReadTimeoutSeconds, 0);
  if (!o.user.empty()) client.set_basic_auth(o.user, o.password);

  // Example: prefix "/api", group "G" and event "E" post to "/api/G/E"; with no prefix the path is
  // "/G/E".
  const std::string path = fmt::format("{}/{}/{}", prefix, event->group, event->name);
  const httplib::Result result = client.Post(path, body, "application/json; charset=utf-8");
  if (!result) {
    err << fmt::format("Sem resposta de {}: {}\n", o.url, httplib::to_string(result.error()));
    return kExitFailed;
  }
  if (result->status != 200) {
    std::string reason = ForTerminal(result->body);
    // A 401 often has an empty body, so a readable reason is supplied for it.
    if (reason.empty() && result->status == 401) reason = "usuário ou senha HTTP recusados.";
    err << fmt::format("HTTP {}: {}\n", result->status, reason);
    return kExitFailed;
  }
  try {
    // An Error from reading a malformed Tabela is reported as a failure, not a usage error.
    return PrintReply(result->body, out, err);
  } catch (const Error& e) {
    err << e.what() << '\n';
    return kExitFailed;
  }
}

}  // namespace quarvo
