// What the database work of a request needs from the host: the on-screen log,
// the access counter, the live settings and the window's caption.
#pragma once

#include <string>

namespace quarvo {

// Every method is safe to call from any thread.
class HostLink {
 public:
  virtual ~HostLink() = default;

  // Appends one line to the on-screen log; lines of one thread keep their order.
  virtual void AdicionaLog(const std::string& line) = 0;
  // Adds one to the count of service modules created.
  virtual void IncrementaAcessos() = 0;
  // The database path (vLocalDB) as it stands now.
  virtual std::string LocalDB() const = 0;
  // A copy of the main window's caption.
  virtual std::string Caption() const = 0;
  // The support address quoted in listing errors.
  virtual std::string EmailSuporte() const = 0;
  // The version text FVersao.
  virtual std::string Versao() const = 0;
  // The 93-character key of the stored password form.
  virtual std::string ChaveCripto() const = 0;
  // Sets the update status to "OK", asks for an update check without waiting
  // for it, and returns the status as it stands then.
  virtual std::string SolicitaAtualizacao() = 0;
};

}  // namespace quarvo
