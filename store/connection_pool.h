// Leases attachments to request modules. Each lease hands out a connection with
// no transaction open; a returned connection with a transaction still open is
// rolled back first, so nothing of one request is seen by the next.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/connection.h"

namespace quarvo {

class ConnectionPool {
 public:
  // `enabled` false: every lease attaches anew and every release detaches, as a
  // connection per request would.
  explicit ConnectionPool(bool enabled = true, std::size_t max_idle = 16)
      : enabled_(enabled), max_idle_(max_idle) {}

  using Lease = std::unique_ptr<Connection, std::function<void(Connection*)>>;

  // Throws DatabaseError when the database cannot be attached.
  Lease Acquire(const ConnectionParams& params);

  // Drops every idle connection (before a restore, or when the database path changes).
  void Clear();

  bool enabled() const { return enabled_; }

 private:
  void Release(Connection* connection, const std::string& key);

  const bool enabled_;
  const std::size_t max_idle_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::unique_ptr<Connection>>> idle_;  // GUARDED_BY(mutex_)
};

}  // namespace quarvo
