// The event layer: every call gets a fresh service module (TDM), runs one of the
// seven events and turns every failure into the event's reply, log lines and
// error row. The wire forms call it; it never sees which form a call came in.
#pragma once

#include <functional>

#include "service/params.h"
#include "store/connection_pool.h"
#include "store/host_link.h"

namespace quarvo {

class EventService {
 public:
  // `connection_params` is asked just before each connect, so a changed
  // database path reaches the next request.
  EventService(HostLink& host, ConnectionPool& pool, std::function<ConnectionParams()> connection_params)
      : host_(host), pool_(pool), connection_params_(std::move(connection_params)) {}

  // Runs the event named by params.event(); sets its out-parameters. Never throws.
  void Call(Params& params) noexcept;

 private:
  HostLink& host_;
  ConnectionPool& pool_;
  std::function<ConnectionParams()> connection_params_;
};

}  // namespace quarvo
