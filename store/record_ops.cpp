#include "store/record_ops.h"

#include <chrono>
#include <random>
#include <thread>

#include "store/ServerLogs.h"

namespace quarvo {

namespace {

// SQLSTATEs of a lock conflict and of a missing table.
constexpr std::string_view kConflict = "40001";
constexpr std::string_view kTableUnknown = "42S02";
constexpr std::string_view kDuplicateKey = "23000";
// A save that lost the race for the lock starts over, so that its checks see
// what the winner committed. On this engine a transaction that waited for a
// row gets a conflict once the holder commits, so losing is the normal way to
// wait in line: it is given up only after this long.
constexpr auto kEsperaMaxima = std::chrono::seconds(15);

// A short pause of random length, so that the losers of one round do not all
// come back at the same instant.
void PausaAleatoria() {
  thread_local std::minstd_rand random(std::random_device{}());
  std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 3000));
}

bool IsLockConflict(const DatabaseError& e) { return e.sql_state() == kConflict; }

}  // namespace

DateTime HojeSemHora() { return DateTime{Today(), Time{}}; }

void RecusaSeEncontrar(TDM& dm, const std::function<void(Query&)>& check,
                       const std::function<std::string(const DataSet& rows)>& message) {
  check(dm.Query1);
  dm.Query1.Open();
  const bool found = !dm.Query1.Empty();
  std::string text = found ? message(dm.Query1.Result()) : std::string();
  dm.Query1.Close();
  if (found) throw Refusal(text);
}

void TravaRegistro(TDM& dm, std::string_view tabela) {
  try {
    dm.Query1
        .Sql({"update or insert into T97_TRAVAS (T97_Tabela, T97_Contador)",
              "     values (:p00, coalesce((select T97_Contador from T97_TRAVAS where T97_Tabela = :p00), 0) + 1)",
              "   matching (T97_Tabela)"})
        .Bind(0, Value::Text(std::string(tabela)))
        .ExecSQL();
  } catch (const DatabaseError& e) {
    // Two first saves of a register race to insert its lock row: the loser
    // starts over like any other loser of the lock.
    if (e.sql_state() == kDuplicateKey) throw DatabaseError(e.what(), std::string(kConflict));
    if (e.sql_state() != kTableUnknown) throw;
  }
  dm.Query1.Close();
}

int32_t GravaRegistro(TDM& dm, const Register& r, int32_t numero, const std::vector<Unicidade>& checks,
                      const std::function<int32_t(int32_t numero)>& write, int32_t usuario_log,
                      const std::string& nome) {
  return GravaRegistro(dm, r, numero, checks, write, usuario_log, [&nome](int32_t) { return nome; });
}

int32_t GravaRegistro(TDM& dm, const Register& r, int32_t numero, const std::vector<Unicidade>& checks,
                      const std::function<int32_t(int32_t numero)>& write, int32_t usuario_log,
                      const std::function<std::string(int32_t gravado)>& nome) {
  const auto prazo = std::chrono::steady_clock::now() + kEsperaMaxima;
  for (;;) {
    try {
      Transaction transaction(dm.Database1);
      TravaRegistro(dm, r.tabela);
      for (const Unicidade& u : checks) {
        RecusaSeEncontrar(
            dm,
            [&](Query& q) {
              std::string select = "select " + std::string(r.chave);
              if (!u.also.empty()) select += ", " + std::string(u.also);
              q.Sql({select, "  from " + std::string(r.tabela),
                     " where " + std::string(r.exclusao) + " is null",
                     "   and " + std::string(u.coluna) + " = :p00"})
                  .Bind("p00", u.valor);
              if (numero > 0) q.Add("   and " + std::string(r.chave) + " <> :p01").Bind("p01", Value::Integer(numero));
            },
            u.recusa);
      }
      const bool novo = numero <= 0;
      const int32_t gravado = write(numero);
      dm.Query1.Close();
      TLog::GravarLog(dm, gravado, usuario_log, std::string(r.texto_log),
                      (novo ? "Incluiu " : "Alterou ") + std::string(r.texto_log) + " " + nome(gravado));
      transaction.Commit();
      dm.Query1.Close();
      return gravado;
    } catch (const DatabaseError& e) {
      dm.Query1.Close();
      if (IsLockConflict(e) && std::chrono::steady_clock::now() < prazo) {
        PausaAleatoria();
        continue;
      }
      throw Error(e.what());
    } catch (const Refusal&) {
      dm.Query1.Close();
      throw;
    } catch (const std::exception& e) {
      dm.Query1.Close();
      throw Error(e.what());
    }
  }
}

std::string ExcluiRegistro(TDM& dm, const Register& r, int32_t numero, int32_t usuario,
                           const std::function<void()>& verifica_uso, int32_t usuario_log,
                           std::string_view separador) {
  try {
    if (verifica_uso) verifica_uso();
    Transaction transaction(dm.Database1);
    dm.Query1
        .Sql({"update " + std::string(r.tabela),
              "   set " + std::string(r.exclusao) + " = :p00, " + std::string(r.excluido_por) + " = :p01",
              " where " + std::string(r.chave) + " = :p02"})
        .Bind(0, Value::OfDateTime(HojeSemHora()))
        .Bind(1, Value::Integer(usuario))
        .Bind(2, Value::Integer(numero))
        .ExecSQL();
    transaction.Commit();
    dm.Query1.Close();
  } catch (const Refusal&) {
    dm.Query1.Close();
    throw;
  } catch (const std::exception& e) {
    dm.Query1.Close();
    throw Error(e.what());
  }
  TLog::GravarLog(dm, numero, usuario_log, std::string(r.texto_log),
                  "Excluiu " + std::string(r.texto_log) + std::string(separador) + ZeroFill(numero, 5));
  return "OK";
}

std::string ExcluiRegistroRespondendo(TDM& dm, const Register& r, int32_t numero, int32_t usuario,
                                      const std::function<void()>& verifica_uso, int32_t usuario_log,
                                      std::string_view separador) {
  try {
    return ExcluiRegistro(dm, r, numero, usuario, verifica_uso, usuario_log, separador);
  } catch (const std::exception& e) {
    return e.what();
  }
}

void GravaEmTransacao(TDM& dm, const std::function<void()>& write) {
  try {
    Transaction transaction(dm.Database1);
    write();
    transaction.Commit();
    dm.Query1.Close();
  } catch (const std::exception& e) {
    dm.Query1.Close();
    throw Error(e.what());
  }
}

}  // namespace quarvo
