// The database schema of Quarvo and the making of a new database file (the
// installer's part, run by `init-db`; the server itself never creates one).
#pragma once

#include <string>
#include <vector>

#include "store/connection.h"

namespace quarvo {

struct SchemaOptions {
  // The schema of earlier versions, which the schema upgrade brings up to date:
  // no T22_FUNCIO and no T98_TABLOG (nor their sequences, indexes and triggers),
  // and none of the seven columns that the upgrade adds (T16_NUMFUNC,
  // T20_NUMFUNC, T14_NUMFUNC, T10_NUMUSUARIO, T12_NUMUSUARIO, T18_NUMUSUARIO,
  // T03_SOMENTEUSUARIOALTERA).
  bool legacy = false;
  // Adds a small stock room (groups, materials, suppliers, documents) to try the product.
  bool demo = false;
  std::string admin_user = "ADMIN";
  // User 1's password ALREADY in its stored (enciphered) form; never plain text.
  std::string admin_password_stored;
};

// The DDL of the schema, one statement per element, in the order it must run.
std::vector<std::string> SchemaStatements(bool legacy);

// The rows of the demonstration stock room, in the order they must run, for a
// database that already holds the schema, user 1 and (full schema) employee 0.
// Literal SQL only. With `legacy`, the rows fit the older schema.
std::vector<std::string> DemoDataStatements(bool legacy = false);

// Creates the database file named by `params`, runs the DDL, and stores the one
// T03_CONFIG row, user 1 (the administrator, T01_NumUsuario 1) and, in the full
// schema, employee 0 "FUNCIONÁRIO NÃO INFORMADO"; with `options.demo` also the
// demonstration rows.
// Throws Error("O arquivo <path> já existe.") when the file exists, without
// touching it. On any other failure the half-made file is removed and the
// error (DatabaseError with the engine's message) is raised; a file that a
// Firebird server holds (host/port:path) is left for its administrator.
void CreateQuarvoDatabase(const ConnectionParams& params, const SchemaOptions& options);

}  // namespace quarvo
