#include "host/console.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "host/console_pages.h"
#include "store/errors.h"

namespace quarvo {

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

// What a page or endpoint may use.
struct ConsoleContext {
  ConsoleState& state;
  std::stop_token stopping;  // requested when the console stops
};

// A long poll is answered after this long even when nothing happened, so that
// proxies and browsers never see a request hang.
constexpr std::chrono::milliseconds kLongPollWait{20000};
constexpr std::chrono::milliseconds kLongestWaitAsked{25000};
// A log of weeks is sent in pieces; the page asks again at once for the rest.
constexpr std::size_t kMaxLinesPerReply = 2000;
// Every open page holds one worker in its long poll.
constexpr std::size_t kWorkerThreads = 16;

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Fills the {{NAME}} markers of a page; every value is escaped here.
std::string FillPage(std::string_view page,
                     std::initializer_list<std::pair<std::string_view, std::string>> values) {
  std::string out(page);
  for (const auto& [name, value] : values) {
    const std::string marker = fmt::format("{{{{{}}}}}", name);
    const std::string escaped = HtmlEscaped(value);
    for (auto at = out.find(marker); at != std::string::npos;
         at = out.find(marker, at + escaped.size())) {
      out.replace(at, marker.size(), escaped);
    }
  }
  return out;
}

// Reads an optional unsigned query parameter; false when present but not a number.
bool ReadNumber(const Request& request, const char* name, uint64_t& value) {
  if (!request.has_param(name)) return true;
  const std::string text = request.get_param_value(name);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

void MainPage(const ConsoleContext& context, const Request&, Response& response) {
  const ConsoleState& state = context.state;
  response.set_content(FillPage(console_pages::kMainHtml,
                                {{"CAPTION", state.Caption()},
                                 {"ACESSOS", std::to_string(state.Acessos())},
                                 {"PASTA", state.ProgramFolder()},
                                 {"NOME", state.NomeComputador()}}),
                       kHtml);
}

void StyleSheet(const ConsoleContext&, const Request&, Response& response) {
  response.set_content(std::string(console_pages::kCss), "text/css; charset=utf-8");
}

void Script(const ConsoleContext&, const Request&, Response& response) {
  response.set_content(std::string(console_pages::kJs), "text/javascript; charset=utf-8");
}

void ApiState(const ConsoleContext& context, const Request&, Response& response) {
  const ConsoleState& state = context.state;
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> json(buffer);
  json.StartObject();
  json.Key("caption");
  json.String(state.Caption());
  json.Key("acessos");
  json.Int64(state.Acessos());
  json.Key("pastaPrograma");
  json.String(state.ProgramFolder());
  json.Key("nomeComputador");
  json.String(state.NomeComputador());
  json.EndObject();
  response.set_content(buffer.GetString(), buffer.GetSize(), kJson);
}

// GET /api/log?gen=G&since=N[&wait=MS]: the lines the page has not seen yet.
void ApiLog(const ConsoleContext& context, const Request& request, Response& response) {
  uint64_t generation = 0;
  uint64_t since = 0;
  uint64_t wait_ms = static_cast<uint64_t>(kLongPollWait.count());
  if (!ReadNumber(request, "gen", generation) || !ReadNumber(request, "since", since) ||
      !ReadNumber(request, "wait", wait_ms)) {
    response.status = 400;
    response.set_content("gen, since and wait must be whole numbers.", kText);
    return;
  }
  const auto wait = std::min(std::chrono::milliseconds(wait_ms), kLongestWaitAsked);
  const ScreenLog::Snapshot snapshot =
      context.state.Log().Since(generation, since, wait, kMaxLinesPerReply, context.stopping);

  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> json(buffer);
  json.StartObject();
  json.Key("generation");
  json.Uint64(snapshot.generation);
  json.Key("next");
  json.Uint64(snapshot.next);
  json.Key("lines");
  json.StartArray();
  for (const std::string& line : snapshot.lines) json.String(line);
  json.EndArray();
  json.EndObject();
  response.set_content(buffer.GetString(), buffer.GetSize(), kJson);
}

// The main window's Memo1DblClick.
void ApiLogClear(const ConsoleContext& context, const Request&, Response& response) {
  context.state.Log().Clear();
  response.status = 204;
}

using ConsoleHandler = void (*)(const ConsoleContext& context, const Request& request,
                                Response& response);

struct ConsoleRoute {
  std::string_view method;
  std::string_view path;
  ConsoleHandler handler;
};

// Every page and endpoint of the console.
constexpr ConsoleRoute kRoutes[] = {
    {"GET", "/", MainPage},
    {"GET", "/console.css", StyleSheet},
    {"GET", "/console.js", Script},
    {"GET", "/api/state", ApiState},
    {"GET", "/api/log", ApiLog},
    {"POST", "/api/log/clear", ApiLogClear},
};

bool ChangesNothing(std::string_view method) { return method == "GET" || method == "HEAD"; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A web page elsewhere could point a name of its own at 127.0.0.1 and read the
// console as its own origin. Only names that cannot belong to someone else pass:
// IP literals, localhost and this computer's own name.
bool HostIsOurs(std::string_view host, const std::string& computer_name) {
  if (host.empty() || host.front() == '[') return true;  // absent, or an IPv6 literal
  host = host.substr(0, host.find(':'));
  if (!host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return c == '.' || std::isdigit(static_cast<unsigned char>(c));
      })) {
    return true;
  }
  return EqualsIgnoringCase(host, "localhost") ||
         (!computer_name.empty() && EqualsIgnoringCase(host, computer_name));
}

void Dispatch(const ConsoleContext& context, const Request& request, Response& response) {
  if (!HostIsOurs(request.get_header_value("Host"), context.state.NomeComputador())) {
    response.status = 403;
    response.set_content("Use this console by address, localhost or this computer's name.", kText);
    return;
  }
  // Both branches as views: mixing "GET" with a std::string would make a temporary
  // string that dies before the view is read.
  const std::string_view method =
      request.method == "HEAD" ? std::string_view("GET") : std::string_view(request.method);
  bool path_known = false;
  for (const ConsoleRoute& route : kRoutes) {
    if (route.path != request.path) continue;
    path_known = true;
    if (route.method != method) continue;
    // A form on another site can post here but cannot add a header of its own.
    if (!ChangesNothing(method) && request.get_header_value("X-Quarvo-Console") != "1") {
      response.status = 403;
      response.set_content("Missing header X-Quarvo-Console.", kText);
      return;
    }
    route.handler(context, request, response);
    return;
  }
  response.status = path_known ? 405 : 404;
  response.set_content(path_known ? "Method not allowed." : "Not found.", kText);
}

}  // namespace

AdminConsole::AdminConsole(ConsoleState& state) : state_(state) {}

AdminConsole::~AdminConsole() { Stop(); }

void AdminConsole::Start(const std::string& address, int port) {
  if (server_) throw Error("The admin console is already running.");
  auto server = std::make_unique<httplib::Server>();
  server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  server->set_default_headers({
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "no-referrer"},
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
       "img-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'"},
  });
  server->set_exception_handler([](const Request&, Response& response, std::exception_ptr) {
    response.status = 500;
    response.set_content("Internal error of the admin console.", kText);
  });
#ifndef _WIN32
  // httplib's default (SO_REUSEPORT) lets a second listener share the port silently;
  // a console already listening there must make this start fail instead.
  server->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
#endif
  stopping_ = std::stop_source();
  const auto dispatch = [context = ConsoleContext{state_, stopping_.get_token()}](
                            const Request& request, Response& response) {
    Dispatch(context, request, response);
  };
  server->Get(".*", dispatch);
  server->Post(".*", dispatch);
  server->Put(".*", dispatch);
  server->Patch(".*", dispatch);
  server->Delete(".*", dispatch);
  server->Options(".*", dispatch);

  errno = 0;
  int bound_port = port;
  const bool bound = port == 0 ? (bound_port = server->bind_to_any_port(address)) > 0
                               : server->bind_to_port(address, port);
  if (!bound) {
    const int error = errno;
    throw Error(fmt::format("Cannot open the admin console on {}:{}{}{}", address, port,
                            error != 0 ? ": " : "", error != 0 ? std::strerror(error) : ""));
  }

  server_ = std::move(server);
  port_ = bound_port;
  listener_done_ = false;
  listener_ = std::thread([this] {
    server_->listen_after_bind();
    listener_done_ = true;
  });
  // A stop asked before the listener runs would be lost and the join would hang.
  while (!server_->is_running() && !listener_done_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void AdminConsole::Stop() {
  if (!server_) return;
  // First, so that no long poll, waiting or about to wait, holds the shutdown.
  stopping_.request_stop();
  server_->stop();
  listener_.join();
  server_.reset();
  port_ = 0;
}

}  // namespace quarvo
