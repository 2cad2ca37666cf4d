/*
 * Serves events over HTTP with cpp-httplib. Start builds a server with a fixed-size thread pool, a
 * body cap and a read timeout, binds the port and runs the listen loop on its own thread. Every
 * request passes through one handler: it checks Basic credentials against the settings with
 * libsodium's constant-time compare, turns the request into a WireRequest and hands it to the
 * first registered WireForm whose Claims accepts it, and a request that no form claims gets 404.
 * The form's reply is streamed back through a chunked content provider. Stop, under the mutex,
 * stops the server and joins the listen thread, and the destructor calls it.
 */
#include "host/http_service.h"

#include <httplib.h>
#include <sodium.h>

#include <cstring>

#include "store/errors.h"

namespace quarvo {

namespace {

// A connection that sends nothing for this long is closed, so that idle or
// stalled clients cannot hold every worker.
constexpr time_t kReadTimeoutSeconds = 60;

// Decodes standard base64 with padding. The output buffer is sized like the input because decoded
// bytes never outnumber it. Invalid input returns an empty string, which Authorized then rejects
// because it has no colon.
std::string DecodeBase64(std::string_view text) {
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return "";
  }
  out.resize(length);
  return out;
}

// The sizes must match before sodium_memcmp, which compares a fixed length of both buffers.
bool SameSecret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The body comes in separately because POST and PUT read it through a content reader instead of
// req.body.
WireRequest ToWireRequest(const httplib::Request& req, std::string body) {
  WireRequest request;
  request.method = req.method;
  request.path = req.path;
  for (const auto& [key, value] : req.params) request.query.emplace_back(key, value);
  for (const auto& [key, value] : req.headers) request.headers.emplace_back(key, value);
  request.body = std::move(body);
  return request;
}

// Status, reason and headers are set first, and a reply without write_body ends there with an
// empty body. Otherwise write_body moves into a shared_ptr so the copyable provider lambda can own
// it. It runs once, writing each piece straight to the sink, and done() ends the chunked stream.
void SendReply(WireReply reply, httplib::Response& res) {
  res.status = reply.status;
  if (!reply.reason.empty()) res.reason = reply.reason;
  for (const auto& [key, value] : reply.headers) res.set_header(key, value);
  if (!reply.write_body) return;
  auto body = std::make_shared<std::function<void(const ByteSink&)>>(std::move(reply.write_body));
  res.set_chunked_content_provider(reply.content_type, [body](size_t, httplib::DataSink& sink) {
    (*body)([&sink](std::string_view piece) { sink.write(piece.data(), piece.size()); });
    sink.done();
    return true;
  });
}

}  // namespace

HttpService::HttpService(EventService& events, HttpServiceSettings settings)
    : events_(events), settings_(std::move(settings)) {
  // sodium_init must succeed before the base64 decoder and sodium_memcmp are used, so a negative
  // result aborts construction.
  if (sodium_init() < 0) throw Error("libsodium could not be initialised.");
}

HttpService::~HttpService() { Stop(); }

void HttpService::AddWireForm(std::unique_ptr<WireForm> form) { forms_.push_back(std::move(form)); }

bool HttpService::Authorized(const std::string& header) const {
  constexpr std::string_view kBasic = "Basic ";
  // The header must start with "Basic " and carry something after it, so an empty or missing
  // header fails here.
  if (header.size() <= kBasic.size() || header.compare(0, kBasic.size(), kBasic) != 0) return false;
  const std::string credentials = DecodeBase64(std::string_view(header).substr(kBasic.size()));
  // Splits at the first colon, so a user name cannot contain one while a password can. For
  // example, "ana:x:y" gives user "ana" and password "x:y".
  const std::size_t colon = credentials.find(':');
  if (colon == std::string::npos) return false;
  // Both compared in full, so the time taken tells nothing about either.
  const bool user_ok = SameSecret(credentials.substr(0, colon), settings_.user);
  const bool password_ok = SameSecret(credentials.substr(colon + 1), settings_.password);
  // An empty configured password refuses every request, even one that sends an empty password.
  return user_ok && password_ok && !settings_.password.empty();
}

void HttpService::Start(int port) {
  // A second Start replaces the running server: the old one is stopped and its thread joined
  // first.
  Stop();
  auto server = std::make_unique<httplib::Server>();
  // A workers setting of zero or below still gets one thread.
  const int workers = std::max(1, settings_.workers);
  server->new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<size_t>(workers)); };
  server->set_payload_max_length(settings_.body_limit);
  server->set_read_timeout(kReadTimeoutSeconds, 0);
  // A reply's last chunk must not wait for the client's delayed acknowledgement.
  server->set_tcp_nodelay(true);
  // The library's default also sets SO_REUSEPORT, with which a second server
  // would share a taken port instead of being refused.
  server->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  // An exception from a form becomes a plain 500 with a fixed message, so no exception text
  // reaches the client.
  server->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content("Erro interno do servidor.", "text/plain; charset=utf-8");
  });

  // Shared by every method. Authentication comes before routing, so an unauthenticated request
  // gets 401 even on a path that no form claims.
  auto handle = [this](const httplib::Request& req, std::string body, httplib::Response& res) {
    if (!Authorized(req.get_header_value("Authorization"))) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"Quarvo\"");
      return;
    }
    const WireRequest request = ToWireRequest(req, std::move(body));
    for (const auto& form : forms_) {
      if (form->Claims(request)) {
        SendReply(form->Serve(request, events_), res);
        return;
      }
    }
    SendReply(WireReply::Error(404, "Evento não encontrado: " + req.path), res);
  };
  // Bodies are read here as they are: the library would otherwise parse (and
  // cap at 8 KiB) a body sent as a form, which is no form of ours.
  const std::size_t limit = settings_.body_limit;
  auto with_body = [handle, limit](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
    // Refused before a byte is read when the sender says how much comes.
    const std::string declared = req.get_header_value("Content-Length");
    // A declared length above the limit gets 413. A header that is missing or does not parse
    // (strtoull gives 0) falls through to the check while reading.
    if (!declared.empty() && std::strtoull(declared.c_str(), nullptr, 10) > limit) {
      res.status = 413;
      return;
    }
    std::string body;
    bool too_large = false;
    // Returning false aborts the read at the first chunk that would take the body past the limit.
    // too_large tells that case (413) apart from an ordinary read failure (400).
    const bool complete = reader([&](const char* data, size_t length) {
      too_large = body.size() + length > limit;
      if (too_large) return false;
      body.append(data, length);
      return true;
    });
    if (!complete) {
      res.status = too_large ? 413 : 400;
      return;
    }
    handle(req, std::move(body), res);
  };
  // Every path goes to the same handler, and GET passes an empty body.
  server->Get(".*", [handle](const httplib::Request& req, httplib::Response& res) { handle(req, "", res); });
  server->Post(".*", with_body);
  server->Put(".*", with_body);
  server->Delete(".*", [handle](const httplib::Request& req, httplib::Response& res) { handle(req, req.body, res); });

  // Cleared so that a failure with no system reason is reported as the address being in use.
  errno = 0;
  if (!server->bind_to_port("0.0.0.0", port)) {
    const int reason = errno;
    throw Error("Could not bind socket. Port " + std::to_string(port) + ": " +
                (reason ? std::strerror(reason) : "Address already in use"));
  }
  // The raw pointer lets the listen thread run without touching server_, which Stop resets only
  // after joining that thread.
  httplib::Server* raw = server.get();
  std::lock_guard lock(mutex_);
  server_ = std::move(server);
  thread_ = std::thread([raw] { raw->listen_after_bind(); });
}

// Holds the mutex throughout: stop() makes listen_after_bind return, the join waits for the
// thread, and only then is the server destroyed.
void HttpService::Stop() {
  std::lock_guard lock(mutex_);
  if (!server_) return;
  server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

bool HttpService::Running() const {
  std::lock_guard lock(mutex_);
  return server_ != nullptr;
}

}  // namespace quarvo
