// Making a new database file: the schema, then the rows the system relies on.
#include "store/schema.h"

#include <filesystem>
#include <system_error>

#include "store/connection_pool.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/query.h"
#include "store/value.h"

namespace quarvo {
namespace {

void Fill(const ConnectionParams& params, const SchemaOptions& options) {
  ConnectionPool pool(false);
  Database db(pool, [&params] { return params; });
  Query query(db);

  // One transaction for the whole DDL: a file either has the schema or is removed.
  {
    Transaction ddl(db);
    for (const std::string& statement : SchemaStatements(options.legacy)) query.Sql({statement}).ExecSQL();
    ddl.Commit();
  }

  // The rows run after the DDL's commit: the engine only uses new metadata then.
  Transaction rows(db);
  query
      .Sql({"INSERT INTO T03_CONFIG (T03_Rodape, T03_MargemSup, T03_RelTelaParcial, T03_ArqFoto, T03_CasasDecV,",
            " T03_CasasDecQ, T03_CriarAtalho, T03_AvisoEstqMin, T03_UsarCustoMedio)",
            "VALUES ('', 0, FALSE, '', 2, 2, FALSE, FALSE, FALSE)"})
      .ExecSQL();

  // A fresh sequence gives 1, the administrator's number, on both engine versions.
  query
      .Sql({"INSERT INTO T01_USUARI (T01_Usuario, T01_Senha, T01_Desativado)",
            "VALUES (:p00, :p01, FALSE) RETURNING T01_NumUsuario"})
      .Bind(0, Value::Text(options.admin_user))
      .Bind(1, Value::Text(options.admin_password_stored))
      .Open();
  const int32_t admin = query.First(0).AsInteger();
  if (admin != 1) throw Error("O administrador recebeu o número " + std::to_string(admin) + " em vez de 1.");

  if (!options.legacy) {
    // The employee of documents that name none; the upgrade stores the same row.
    query
        .Sql({"INSERT INTO T22_FUNCIO (T22_Desativado, T22_Funcionario, T22_NumFunc)",
              "VALUES (FALSE, 'FUNCIONÁRIO NÃO INFORMADO', 0)"})
        .ExecSQL();
  }

  if (options.demo) {
    for (const std::string& statement : DemoDataStatements(options.legacy)) query.Sql({statement}).ExecSQL();
  }
  rows.Commit();
  query.Close();
  db.Disconnect();
}

}  // namespace

void CreateQuarvoDatabase(const ConnectionParams& params, const SchemaOptions& options) {
  std::error_code ignored;
  if (std::filesystem::exists(params.database, ignored)) {
    throw Error("O arquivo " + params.database + " já existe.");
  }
  // Attaching creates the file; it is detached at once and reopened through
  // the same road every request takes.
  Connection::Create(params);
  try {
    Fill(params, options);
  } catch (...) {
    // Fill's connection is gone by now, so the engine has let go of the file.
    // The engine drops it: a file on a Firebird server is out of our reach.
    try {
      Connection::Attach(params)->Drop();
    } catch (const std::exception&) {
      std::filesystem::remove(params.database, ignored);
    }
    throw;
  }
}

}  // namespace quarvo
