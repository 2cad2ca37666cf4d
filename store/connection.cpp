/*
 * Wraps Firebird attachments: Attach and Create build a database parameter block, make the engine
 * call inside fb::Call and return an owning Connection, and the destructor detaches. Raise turns
 * an engine exception into DatabaseError with the formatted message and SQLSTATE, while
 * IsConnectionLost tells a dead link from an ordinary error so callers can mark the connection
 * broken. Master and Util are fetched once and cached.
 */
#include "store/connection.h"

#include <ibase.h>
#include <iberror.h>

#include <array>

#include "store/firebird_api.h"

namespace quarvo {

namespace fb {

Firebird::IMaster* Master() {
  static Firebird::IMaster* master = Firebird::fb_get_master_interface();
  return master;
}

Firebird::IUtil* Util() {
  static Firebird::IUtil* util = Master()->getUtilInterface();
  return util;
}

void Raise(const Firebird::FbException& e) {
  std::array<char, 2048> text{};
  Util()->formatStatus(text.data(), static_cast<unsigned>(text.size()), e.getStatus());
  // A SQLSTATE is five characters; the sixth byte holds the terminator fb_sqlstate writes.
  std::array<char, 6> state{};
  fb_sqlstate(state.data(), e.getStatus()->getErrors());
  throw DatabaseError(text.data(), std::string(state.data(), 5));
}

bool IsConnectionLost(const Firebird::FbException& e) {
  const ISC_STATUS* v = e.getStatus()->getErrors();
  // Walks the status vector cluster by cluster: each entry is a tag and one value, except
  // isc_arg_cstring, which carries a length and a pointer, hence the step of 3; the loop stops at
  // the first other tag, including the isc_arg_end terminator.
  for (; v[0] == isc_arg_gds || v[0] == isc_arg_string || v[0] == isc_arg_number ||
         v[0] == isc_arg_interpreted || v[0] == isc_arg_sql_state || v[0] == isc_arg_cstring;
       v += (v[0] == isc_arg_cstring ? 3 : 2)) {
    // Only engine error codes are compared; strings and numbers are arguments of the preceding
    // code.
    if (v[0] != isc_arg_gds) continue;
    switch (v[1]) {
      case isc_network_error:
      case isc_net_read_err:
      case isc_net_write_err:
      case isc_shutdown:
      case isc_att_shutdown:
      case isc_lost_db_connection:
        return true;
      default:
        break;
    }
  }
  return false;
}

}  // namespace fb

using Firebird::IXpbBuilder;

namespace {

// The parameters every attachment carries: who connects, and UTF-8 on the wire.
void AddLogin(fb::Status& st, IXpbBuilder* dpb, const ConnectionParams& params) {
  dpb->insertString(&st, isc_dpb_user_name, params.user.c_str());
  // An empty password is left out of the block rather than sent as an empty string.
  if (!params.password.empty()) dpb->insertString(&st, isc_dpb_password, params.password.c_str());
  // UTF8 is the connection character set: the engine converts between it and each column's stored
  // charset.
  dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
}

}  // namespace

std::unique_ptr<Connection> Connection::Attach(const ConnectionParams& params) {
  fb::Status st;
  return fb::Call([&] {
    fb::Disposed<IXpbBuilder> dpb(fb::Util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    AddLogin(st, dpb.get(), params);
    fb::Released<Firebird::IProvider> provider(fb::Master()->getDispatcher());
    Firebird::IAttachment* att = provider->attachDatabase(
        &st, params.database.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    return std::unique_ptr<Connection>(new Connection(att, params.database));
  });
}

std::unique_ptr<Connection> Connection::Create(const ConnectionParams& params) {
  fb::Status st;
  return fb::Call([&] {
    fb::Disposed<IXpbBuilder> dpb(fb::Util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    AddLogin(st, dpb.get(), params);
    // Page size, SQL dialect 3 and the default charset are fixed when the file is created; Attach
    // does not repeat them because they are stored in the database.
    dpb->insertInt(&st, isc_dpb_page_size, 4096);
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    dpb->insertString(&st, isc_dpb_set_db_charset, "ISO8859_1");
    // Synchronous writes: a committed save must survive a power cut.
    dpb->insertInt(&st, isc_dpb_force_write, 1);
    fb::Released<Firebird::IProvider> provider(fb::Master()->getDispatcher());
    Firebird::IAttachment* att = provider->createDatabase(
        &st, params.database.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    return std::unique_ptr<Connection>(new Connection(att, params.database));
  });
}

Connection::~Connection() {
  if (!attachment_) return;
  fb::Status st;
  try {
    attachment_->detach(&st);
    // Detach releases the interface only on success, so the pointer is cleared only then.
    attachment_ = nullptr;
  } catch (const Firebird::FbException&) {
    // A lost connection cannot be detached cleanly; drop our reference.
    attachment_->release();
  }
}

void Connection::Drop() {
  fb::Status st;
  fb::Call([&] { attachment_->dropDatabase(&st); });
  attachment_ = nullptr;  // dropping released it
}

bool Connection::Ping() {
  // Once broken, the engine is not asked again; the flag stays set for the pool to see.
  if (broken_) return false;
  fb::Status st;
  try {
    attachment_->ping(&st);
    return true;
  } catch (const Firebird::FbException&) {
    broken_ = true;
    return false;
  }
}

}  // namespace quarvo
