#include "store/connection_pool.h"

#include <algorithm>

namespace quarvo {

namespace {

std::string KeyOf(const ConnectionParams& params) { return params.user + '\n' + params.database; }

}  // namespace

ConnectionPool::Lease ConnectionPool::Acquire(const ConnectionParams& params) {
  const std::string key = KeyOf(params);
  std::vector<std::unique_ptr<Connection>> stale;  // detached outside the lock
  std::unique_ptr<Connection> connection;
  if (enabled_) {
    std::lock_guard lock(mutex_);
    // A different path means the settings changed: the old connections are of no more use.
    for (auto it = idle_.begin(); it != idle_.end();) {
      if (it->first != key) {
        stale.push_back(std::move(it->second));
        it = idle_.erase(it);
      } else {
        ++it;
      }
    }
    if (!idle_.empty()) {
      connection = std::move(idle_.back().second);
      idle_.pop_back();
    }
  }
  stale.clear();
  // A remote server may have gone away since the connection was parked.
  if (connection && !connection->Ping()) connection.reset();
  if (!connection) connection = Connection::Attach(params);
  return Lease(connection.release(), [this, key](Connection* c) { Release(c, key); });
}

void ConnectionPool::Release(Connection* raw, const std::string& key) {
  std::unique_ptr<Connection> connection(raw);
  if (!enabled_ || connection->broken()) return;
  std::lock_guard lock(mutex_);
  if (idle_.size() < max_idle_) idle_.emplace_back(key, std::move(connection));
}

void ConnectionPool::Clear() {
  std::vector<std::pair<std::string, std::unique_ptr<Connection>>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(idle_);
  }
}

}  // namespace quarvo
