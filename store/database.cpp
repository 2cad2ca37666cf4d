/*
 * Manages one request's lease and explicit transaction: Connect leases lazily from the pool,
 * StartTransaction builds a transaction parameter block, and Commit and Rollback end it. Engine
 * failures that show a lost link mark the leased connection broken, so the pool discards it
 * instead of parking it.
 */
#include "store/database.h"

#include <ibase.h>

#include "store/firebird_api.h"

namespace quarvo {

namespace {

// How long a write waits for a row another transaction holds before it fails.
constexpr int kLockTimeoutSeconds = 10;

}  // namespace

Database::~Database() { Disconnect(); }

Connection& Database::Connect() {
  // params_source_ is asked only on the first connect, so a path change reaches this module only
  // if it had not connected yet.
  if (!lease_) lease_ = pool_.Acquire(params_source_());
  return *lease_;
}

void Database::Disconnect() {
  // Rollback comes before the reset because the lease's deleter hands the connection back to the
  // pool, where it may be parked for the next request.
  Rollback();
  lease_.reset();
}

void Database::StartTransaction(bool read_only) {
  if (transaction_) throw Error("A transaction is already open on this connection.");
  Connection& connection = Connect();
  fb::Status st;
  try {
    fb::Disposed<Firebird::IXpbBuilder> tpb(
        fb::Util()->getXpbBuilder(&st, Firebird::IXpbBuilder::TPB, nullptr, 0));
    // rec_version reads the latest committed version of a row instead of waiting on an uncommitted
    // one; wait with lock_timeout makes a write conflict block up to 10 seconds before failing.
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    tpb->insertTag(&st, isc_tpb_wait);
    tpb->insertInt(&st, isc_tpb_lock_timeout, kLockTimeoutSeconds);
    tpb->insertTag(&st, read_only ? isc_tpb_read : isc_tpb_write);
    transaction_ = connection.attachment()->startTransaction(&st, tpb->getBufferLength(&st),
                                                             tpb->getBuffer(&st));
  } catch (const Firebird::FbException& e) {
    if (fb::IsConnectionLost(e)) connection.MarkBroken();
    fb::Raise(e);
  }
}

void Database::Commit() {
  if (!transaction_) throw Error("No transaction is open on this connection.");
  fb::Status st;
  try {
    transaction_->commit(&st);
    transaction_ = nullptr;  // commit released it
  } catch (const Firebird::FbException& e) {
    if (fb::IsConnectionLost(e) && lease_) lease_->MarkBroken();
    fb::Raise(e);  // still open: the caller's rollback ends it
  }
}

void Database::Rollback() noexcept {
  if (!transaction_) return;
  fb::Status st;
  try {
    transaction_->rollback(&st);
  } catch (const Firebird::FbException&) {
    // A failed rollback leaves the interface held; release drops it, and the broken mark keeps the
    // connection from being reused.
    transaction_->release();
    if (lease_) lease_->MarkBroken();
  }
  transaction_ = nullptr;
}

}  // namespace quarvo
