// The seam between HTTP and the event layer. A wire form turns one HTTP request
// into an event call and the call's out-parameters into the reply body. Several
// forms serve side by side on one port; the events never learn which form a
// call came in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/DataModule.h"

namespace quarvo {

struct WireRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string body;

  // First header of that name, compared without regard to case; "" when none.
  std::string Header(std::string_view name) const;
};

using ByteSink = std::function<void(std::string_view)>;

struct WireReply {
  int status = 200;
  std::string reason;  // empty: the standard phrase for the status
  std::string content_type = "application/json; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  // Writes the body in pieces; may be called once, after the headers are sent.
  std::function<void(const ByteSink&)> write_body;

  static WireReply Error(int status, std::string message);
};

class WireForm {
 public:
  virtual ~WireForm() = default;
  // True when the request is addressed in this form.
  virtual bool Claims(const WireRequest& request) const = 0;
  // Decodes the request, runs the event and encodes the reply. Never throws.
  virtual WireReply Serve(const WireRequest& request, EventService& events) = 0;
};

}  // namespace quarvo
