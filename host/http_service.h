// RESTServicePooler1: the event service on the configured port. Basic
// authentication on every request, then the first wire form that claims the
// request serves it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "service/DataModule.h"
#include "service/wire_form.h"

namespace httplib {
class Server;
}

namespace quarvo {

struct HttpServiceSettings {
  std::string user;
  std::string password;
  int workers = 8;
  std::size_t body_limit = 64u << 20;
};

class HttpService {
 public:
  HttpService(EventService& events, HttpServiceSettings settings);
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  // Forms are asked in the order added; add them before Start.
  void AddWireForm(std::unique_ptr<WireForm> form);

  // Binds every address on `port` and serves on threads of its own. Throws
  // Error with the system's reason when the port cannot be bound.
  void Start(int port);
  // Nothing happens when it is not running. Waits for the requests in progress.
  void Stop();
  bool Running() const;

 private:
  bool Authorized(const std::string& header) const;

  EventService& events_;
  const HttpServiceSettings settings_;
  std::vector<std::unique_ptr<WireForm>> forms_;
  mutable std::mutex mutex_;
  std::unique_ptr<httplib::Server> server_;  // GUARDED_BY(mutex_)
  std::thread thread_;                       // GUARDED_BY(mutex_)
};

}  // namespace quarvo
