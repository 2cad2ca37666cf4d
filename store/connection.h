// One attachment to a Firebird database through the engine's C++ interface.
#pragma once

#include <memory>
#include <string>

namespace Firebird {
class IAttachment;
class ITransaction;
}  // namespace Firebird

namespace quarvo {

struct ConnectionParams {
  std::string database;  // a file path (embedded) or host/port:path (a Firebird server)
  std::string user = "SYSDBA";
  std::string password = {};  // ignored by the embedded engine
};

// Owns an IAttachment. Not thread-safe: one request uses it at a time.
class Connection {
 public:
  // Throws DatabaseError with the engine's message.
  static std::unique_ptr<Connection> Attach(const ConnectionParams& params);
  // Creates a new database file (ISO8859_1, page size 4096, forced writes on) and
  // attaches to it. Throws DatabaseError.
  static std::unique_ptr<Connection> Create(const ConnectionParams& params);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Firebird::IAttachment* attachment() const { return attachment_; }
  const std::string& database() const { return database_; }

  // Deletes the database through this attachment (on a Firebird server, the
  // server deletes its file); the attachment is gone afterwards. Throws DatabaseError.
  void Drop();

  // True when the engine still answers on this attachment.
  bool Ping();
  // Set when an error showed that the attachment is gone; the pool drops it.
  void MarkBroken() { broken_ = true; }
  bool broken() const { return broken_; }

 private:
  Connection(Firebird::IAttachment* attachment, std::string database)
      : attachment_(attachment), database_(std::move(database)) {}
  Firebird::IAttachment* attachment_;
  std::string database_;
  bool broken_ = false;
};

}  // namespace quarvo
