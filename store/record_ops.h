// The one save and the one delete that every register runs: its own statements
// plug into these frames, which hold the transaction, the register's lock, the
// uniqueness checks, the audit row and the error path.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/data_module.h"
#include "store/errors.h"

namespace quarvo {

// What the frames need to know of a register's table. Identifiers only, never
// outside input.
struct Register {
  std::string_view tabela;        // "T06_GRUPOS"
  std::string_view chave;         // "T06_NumGrupo"
  std::string_view exclusao;      // "T06_Exclusao"
  std::string_view excluido_por;  // "T06_ExcluidoPor"
  std::string_view texto_log;     // "Grupo": T98_TABELA, and the noun of the descriptions
};

// A save or delete refused by a check; its message is the text the client shows.
class Refusal : public Error {
 public:
  using Error::Error;
};

// The record in force (not deleted, any flag) other than `numero` whose `coluna`
// equals `valor`; its first column is the key, then `also` if given.
struct Unicidade {
  std::string_view coluna;
  Value valor;
  // Given the duplicate's row (key, then `also`), the refusal's text.
  std::function<std::string(const DataSet& duplicate)> recusa;
  std::string_view also = {};  // a further column to read from the duplicate, or empty
};

// Today at 00:00, as deletion dates are written.
DateTime HojeSemHora();

// Runs `check` (a select) and raises Refusal(message(row)) when it finds a row.
void RecusaSeEncontrar(TDM& dm, const std::function<void(Query&)>& check,
                       const std::function<std::string(const DataSet& rows)>& message);

// The save of one record. In one transaction that holds the register's lock
// (so two saves cannot both pass a check and both write): the checks in order,
// before any write; then `write(numero)`, which updates record numero when it
// is above 0 or inserts and returns the new number; then the audit row with
// "Alterou "/"Incluiu " + texto_log + " " + nome. Commits and returns the
// number. Every failure rolls back and is raised as Error with its message
// (a check's refusal as Refusal).
int32_t GravaRegistro(TDM& dm, const Register& r, int32_t numero, const std::vector<Unicidade>& checks,
                      const std::function<int32_t(int32_t numero)>& write, int32_t usuario_log,
                      const std::string& nome);

// The same save for registers whose audit text carries the record's number
// (which a new record only has after its insert): the audit row's text after
// the noun is nome(the saved number).
int32_t GravaRegistro(TDM& dm, const Register& r, int32_t numero, const std::vector<Unicidade>& checks,
                      const std::function<int32_t(int32_t numero)>& write, int32_t usuario_log,
                      const std::function<std::string(int32_t gravado)>& nome);

// The delete of one record: `verifica_uso` (may raise the refusal), then the
// deletion date (today) and deleting user in a transaction of its own, then,
// after the commit, the audit row "Excluiu " + texto_log + separator + the
// number zero-filled to five digits. Returns "OK"; every failure is rolled
// back and raised with its message.
std::string ExcluiRegistro(TDM& dm, const Register& r, int32_t numero, int32_t usuario,
                           const std::function<void()>& verifica_uso, int32_t usuario_log,
                           std::string_view separador = " ");

// The delete whose failure becomes its reply instead of an error.
std::string ExcluiRegistroRespondendo(TDM& dm, const Register& r, int32_t numero, int32_t usuario,
                                      const std::function<void()>& verifica_uso, int32_t usuario_log,
                                      std::string_view separador = " ");

// A write that saves no record of its own (a user's rights, a password, the
// configuration row): `write` in a transaction of its own, committed, with
// Query1 closed afterwards. No check, no lock, no audit row: the caller adds
// what its register needs around it. Every failure is rolled back and raised
// as Error with its message.
void GravaEmTransacao(TDM& dm, const std::function<void()>& write);

// Takes the register's lock inside the open transaction; it is held until
// commit or rollback. A database without the lock table goes on unlocked.
void TravaRegistro(TDM& dm, std::string_view tabela);

}  // namespace quarvo
