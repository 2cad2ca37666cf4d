/*
 * Routes JSON-form HTTP requests to events: Serve checks the method, splits the path into group
 * and event, looks the event up, decodes body and query into Params, runs the event at once and
 * returns a reply whose body writer serializes the out-parameters later. Any failure before the
 * call becomes a plain-text reply through WireReply::Error.
 */
#include "service/json_wire_form.h"

#include <memory>

#include "service/json_wire.h"
#include "store/text.h"

namespace quarvo {

// Linear scan; the first matching header wins, so later values of a repeated header are never
// returned.
std::string WireRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreCase(key, name)) return value;
  }
  return "";
}

WireReply WireReply::Error(int status, std::string message) {
  WireReply reply;
  reply.status = status;
  reply.content_type = "text/plain; charset=utf-8";
  // The message is moved into the closure so the body outlives this call; the sink gets it in one
  // piece.
  reply.write_body = [body = std::move(message)](const ByteSink& sink) { sink(body); };
  return reply;
}

bool JsonWireForm::Claims(const WireRequest&) const { return true; }

WireReply JsonWireForm::Serve(const WireRequest& request, EventService& events) {
  if (request.method != "POST" && request.method != "GET") {
    return WireReply::Error(405, "Use POST (ou GET) para chamar um evento.");
  }
  // "/<group>/<event>", nothing more
  const std::string_view path = request.path;
  // Searching from index 1 skips the leading slash: "/G/E" gives slash 2, group "G" and event "E";
  // no second slash, or a third one, gives 404.
  const std::size_t slash = path.find('/', 1);
  if (path.size() < 2 || path[0] != '/' || slash == std::string_view::npos ||
      path.find('/', slash + 1) != std::string_view::npos) {
    return WireReply::Error(404, "Evento não encontrado: " + request.path);
  }
  const EventDef* event = FindEvent(path.substr(1, slash - 1), path.substr(slash + 1));
  if (!event) return WireReply::Error(404, "Evento não encontrado: " + request.path);

  auto decoded = DecodeJsonRequest(*event, request.body, request.query);
  if (auto* error = std::get_if<WireError>(&decoded)) return WireReply::Error(error->status, error->message);

  // Shared ownership lets the body writer, run after the headers are sent, still reach the
  // parameters after Serve has returned.
  auto params = std::make_shared<Params>(std::move(std::get<Params>(decoded)));
  events.Call(*params);
  WireReply reply;
  reply.write_body = [params](const ByteSink& sink) { WriteJsonReply(*params, sink); };
  return reply;
}

}  // namespace quarvo
