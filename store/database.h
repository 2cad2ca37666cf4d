// Database1: the connection of one service module, opened at its first
// statement on the path the host names at that moment, with at most one
// explicit transaction at a time.
#pragma once

#include <functional>
#include <string>

#include "store/connection_pool.h"

namespace quarvo {

class Database {
 public:
  // `params_source` is asked for the connection parameters just before connecting.
  Database(ConnectionPool& pool, std::function<ConnectionParams()> params_source)
      : pool_(pool), params_source_(std::move(params_source)) {}
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Connects if not connected yet. Throws DatabaseError.
  Connection& Connect();
  bool Connected() const { return static_cast<bool>(lease_); }
  // Rolls back an open transaction and gives the connection back.
  void Disconnect();

  // REQUIRES: no transaction open. Read committed, waiting at most a few
  // seconds on a locked row. `read_only` refuses every write.
  void StartTransaction(bool read_only = false);
  void Commit();
  // Never throws: a failed rollback of a broken connection is swallowed.
  void Rollback() noexcept;
  bool InTransaction() const { return transaction_ != nullptr; }
  // The explicit transaction, or null.
  Firebird::ITransaction* transaction() const { return transaction_; }

 private:
  ConnectionPool& pool_;
  std::function<ConnectionParams()> params_source_;
  ConnectionPool::Lease lease_;
  Firebird::ITransaction* transaction_ = nullptr;
};

// Rolls the transaction back on scope exit unless Commit() was called.
class Transaction {
 public:
  explicit Transaction(Database& db, bool read_only = false) : db_(db) { db_.StartTransaction(read_only); }
  ~Transaction() {
    if (!done_) db_.Rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void Commit() {
    db_.Commit();
    done_ = true;
  }

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace quarvo
