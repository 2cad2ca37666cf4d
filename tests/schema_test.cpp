// The schema that init-db creates, against real database files: keys, line
// values, stock totals kept by the database, references, collation and
// character set, the older schema, and the demonstration stock room.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "store/connection_pool.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/query.h"
#include "store/schema.h"
#include "tests/db_fixture.h"

namespace quarvo {
namespace {

namespace fs = std::filesystem;

using testing::TempFolder;

// Administrator name given at creation and expected back unchanged from T01_Usuario, so its
// accented letter must pass through the UTF8 connection into the ISO8859_1 column and back.
constexpr const char* kAdminUser = "GERÊNCIA";
// Passed as admin_password_stored and expected back unchanged in T01_Senha, so creation stores
// this text as given.
constexpr const char* kAdminStored = "0F1E2D3C";

// Only the database path is set; every other ConnectionParams field keeps its default.
ConnectionParams ParamsFor(const fs::path& path) {
  ConnectionParams params;
  params.database = path.string();
  return params;
}

// Making a database waits on the disk (every commit is forced to it), so each
// kind is made once per run by CreateQuarvoDatabase and copied for each test.
const fs::path& Template(bool legacy, bool demo) {
  // Function-local statics: the folder and the templates in it are made on the first call and kept
  // until the program exits, so every Scratch in the run copies from the same files.
  static TempFolder folder;
  static std::map<std::pair<bool, bool>, fs::path> made;
  // try_emplace adds an empty entry only for a new (legacy, demo) pair, so at most four templates
  // are ever made and later calls skip straight to the return.
  auto [at, added] = made.try_emplace({legacy, demo});
  if (added) {
    // Example: legacy=true, demo=false gives "antigo.fdb"; legacy=false, demo=true gives
    // "atual-demo.fdb".
    at->second = folder.path() / (std::string(legacy ? "antigo" : "atual") + (demo ? "-demo" : "") + ".fdb");
    SchemaOptions options;
    options.legacy = legacy;
    options.demo = demo;
    options.admin_user = kAdminUser;
    options.admin_password_stored = kAdminStored;
    // The path is recorded before creation runs, so if this throws the entry stays in the map and
    // a later call with the same pair returns the path without trying again.
    CreateQuarvoDatabase(ParamsFor(at->second), options);
  }
  return at->second;
}

// A database of its own in a folder of its own, with one connection and one query on it.
class Scratch {
 public:
  // Each Scratch copies a finished template into a new folder of its own, so a test may change its
  // database freely without affecting other tests.
  explicit Scratch(bool legacy = false, bool demo = false) {
    params_ = ParamsFor(folder_.path() / "Quarvo.FDB");
    fs::copy_file(Template(legacy, demo), params_.database);
    // The lambda reads params_ from this object each time the Database calls it, so params_ has to
    // stay alive for as long as db_ does.
    db_ = std::make_unique<Database>(pool_, [this] { return params_; });
    query_ = std::make_unique<Query>(*db_);
  }
  // The Query is made from *db_, so it is released first; the explicit resets fix that order, and
  // pool_ and folder_ are destroyed only after both.
  ~Scratch() {
    query_.reset();
    db_.reset();
  }

  Database& db() { return *db_; }
  Query& q() { return *query_; }
  const ConnectionParams& params() const { return params_; }

  // Runs a statement with no parameters.
  void Exec(std::string_view sql) { q().Sql({sql}).ExecSQL(); }
  // The first field of the first row of a select.
  Value Scalar(std::string_view sql) {
    // Open replaces any earlier result on the shared Query, and First(0) reads column 0 of the
    // first row.
    q().Sql({sql}).Open();
    return q().First(0);
  }
  // The table name is pasted into the SQL text, so a caller can pass a table followed by JOIN or
  // WHERE clauses, as the demonstration test does.
  int Count(std::string_view table) {
    return Scalar("SELECT COUNT(*) FROM " + std::string(table)).AsInteger();
  }

  // "TABLE.COLUMN" of every user table, as the catalogue names them.
  std::set<std::string> Columns() {
    // The join keeps columns whose table has system flag 0 or null; TRIM strips the padding of
    // catalogue names, which come back upper-case, so a column reads like "T06_GRUPOS.T06_GRUPO".
    q().Sql({"SELECT TRIM(f.RDB$RELATION_NAME) || '.' || TRIM(f.RDB$FIELD_NAME)",
             "FROM RDB$RELATION_FIELDS f JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = f.RDB$RELATION_NAME",
             "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0"})
        .Open();
    std::set<std::string> out;
    for (const auto& row : q().Result().rows()) out.insert(row[0].AsText());
    return out;
  }

 private:
  TempFolder folder_;
  ConnectionParams params_;
  // Declared before db_, so it is destroyed after the Database that was built on it.
  ConnectionPool pool_{false};
  std::unique_ptr<Database> db_;
  std::unique_ptr<Query> query_;
};

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// ---------------------------------------------------------------------------
// Creation.

TEST(CreateQuarvoDatabase, StoresConfigurationAdministratorAndPlaceholderEmployee) {
  Scratch s;

  // Creation leaves exactly one user: the administrator from the options, numbered 1, not
  // deactivated and with no deletion date.
  s.q().Sql({"SELECT T01_NumUsuario, T01_Usuario, T01_Senha, T01_Desativado, T01_Exclusao FROM T01_USUARI"}).Open();
  ASSERT_EQ(s.q().Result().RecordCount(), 1u);
  const auto& user = s.q().Result().rows()[0];
  EXPECT_EQ(user[0].AsInteger(), 1);
  EXPECT_EQ(user[1].AsText(), kAdminUser);
  EXPECT_EQ(user[2].AsText(), kAdminStored);
  EXPECT_FALSE(user[3].AsBoolean());
  EXPECT_TRUE(user[4].IsNull());

  // The single configuration row: an empty text, a zero, two columns set to 2, and the last five
  // columns all Boolean false.
  s.q().Sql({"SELECT T03_Rodape, T03_MargemSup, T03_CasasDecV, T03_CasasDecQ, T03_RelTelaParcial,",
             "T03_CriarAtalho, T03_AvisoEstqMin, T03_UsarCustoMedio, T03_SOMENTEUSUARIOALTERA FROM T03_CONFIG"})
      .Open();
  ASSERT_EQ(s.q().Result().RecordCount(), 1u);
  const auto& config = s.q().Result().rows()[0];
  EXPECT_EQ(config[0].AsText(), "");
  EXPECT_EQ(config[1].AsInteger(), 0);
  EXPECT_EQ(config[2].AsInteger(), 2);
  EXPECT_EQ(config[3].AsInteger(), 2);
  // Columns 4 to 8 inclusive, the five flags of the select above.
  for (int i = 4; i <= 8; ++i) EXPECT_EQ(config[i], Value::Boolean(false)) << "column " << i;

  // Employee 0 is the placeholder row and the only one in T22_FUNCIO after creation.
  EXPECT_EQ(s.Scalar("SELECT T22_Funcionario FROM T22_FUNCIO WHERE T22_NumFunc = 0").AsText(),
            "FUNCIONÁRIO NÃO INFORMADO");
  EXPECT_EQ(s.Count("T22_FUNCIO"), 1);
  // Nothing else: no documents, no logs.
  for (const char* table : {"T04_MATERI", "T06_GRUPOS", "T12_ENTRA1", "T98_TABLOG", "T99_ErrLog"}) {
    EXPECT_EQ(s.Count(table), 0) << table;
  }
}

TEST(CreateQuarvoDatabase, WritesAreForcedToDisk) {
  Scratch s;
  // The monitoring table reports 1 for forced writes, and the page size is expected to be 4096
  // bytes.
  EXPECT_EQ(s.Scalar("SELECT MON$FORCED_WRITES FROM MON$DATABASE").AsInteger(), 1);
  EXPECT_EQ(s.Scalar("SELECT MON$PAGE_SIZE FROM MON$DATABASE").AsInteger(), 4096);
}

TEST(CreateQuarvoDatabase, RefusesAnExistingFileAndLeavesItAlone) {
  TempFolder folder;
  const fs::path path = folder.path() / "Quarvo.FDB";
  {
    // The file holds text that is not a database, so only its existence can make creation refuse
    // it.
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a database", f);
    std::fclose(f);
  }
  try {
    CreateQuarvoDatabase(ParamsFor(path), SchemaOptions{});
    FAIL() << "an existing file was accepted";
  } catch (const Error& e) {
    // The refusal is an Error whose message is the exact Portuguese text with the full path.
    EXPECT_EQ(std::string(e.what()), "O arquivo " + path.string() + " já existe.");
  }
  // The size is still the 14 bytes written above, so nothing was appended, truncated or replaced.
  EXPECT_EQ(fs::file_size(path), std::string("not a database").size());
}

TEST(CreateQuarvoDatabase, RemovesTheHalfMadeFileOnFailure) {
  TempFolder folder;
  const fs::path path = folder.path() / "Quarvo.FDB";
  SchemaOptions options;
  // The administrator name is the first thing that cannot be stored, so creation fails partway
  // after the file has been begun.
  options.admin_user = "ADMIN \xF0\x9F\x98\x80";  // an emoji: no ISO8859_1 column can hold it
  EXPECT_THROW(CreateQuarvoDatabase(ParamsFor(path), options), DatabaseError);
  // The failure must leave no file at the path, so a later creation at the same path is not
  // refused as existing.
  EXPECT_FALSE(fs::exists(path));
}

// ---------------------------------------------------------------------------
// Catalogue: the names that the schema upgrade and other tools look for.

TEST(Schema, HasEveryTableOfTheProduct) {
  Scratch s;
  std::set<std::string> tables;
  // The table name is the part before the first dot; the list is built from columns, so a table
  // with no columns would not be counted.
  for (const std::string& column : s.Columns()) tables.insert(column.substr(0, column.find('.')));
  // Twenty-four tables; comparing whole sets catches a missing table and an extra one alike.
  const std::set<std::string> expected = {
      "T01_USUARI", "T02_ACESSO", "T03_CONFIG", "T04_MATERI", "T05_FOTOS1", "T06_GRUPOS", "T07_CENCUS",
      "T08_FORNEC", "T10_PEDID1", "T11_PEDID2", "T12_ENTRA1", "T13_ENTRA2", "T14_REQUI1", "T15_REQUI2",
      "T16_SAIDA1", "T17_SAIDA2", "T18_PERDA1", "T19_PERDA2", "T20_EMPRE1", "T21_EMPRE2", "T22_FUNCIO",
      "T97_TRAVAS", "T98_TABLOG", "T99_ERRLOG"};
  EXPECT_EQ(tables, expected);
}

TEST(Schema, NamesTheUpgradesObjectsAsTheUpgradeDoes) {
  Scratch s;
  struct Expected {
    const char* sql;
    const char* value;
  };
  // Each query folds its catalogue rows into one text so a single comparison checks names, tables,
  // trigger type 1, sequence 0, active flag 0, and which column each index covers.
  const Expected cases[] = {
      {"SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN ('GEN22_FUNCIO', 'GEN98_TABLOG')", "2"},
      {"SELECT LIST(TRIM(RDB$RELATION_NAME) || ':' || RDB$TRIGGER_TYPE || ':' || RDB$TRIGGER_SEQUENCE || ':' ||"
       " RDB$TRIGGER_INACTIVE) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'BI_T22_FUNCIO_T22_NUMFUNCI'",
       "T22_FUNCIO:1:0:0"},
      {"SELECT LIST(TRIM(RDB$RELATION_NAME) || ':' || RDB$TRIGGER_TYPE || ':' || RDB$TRIGGER_SEQUENCE || ':' ||"
       " RDB$TRIGGER_INACTIVE) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'BI_T98_TABLOG_T98_NUMLOG'",
       "T98_TABLOG:1:0:0"},
      {"SELECT LIST(TRIM(s.RDB$INDEX_NAME) || '=' || TRIM(s.RDB$FIELD_NAME), ',') FROM"
       " (SELECT RDB$INDEX_NAME, RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME IN"
       " ('T22_FUNCIO_IDX1', 'T98_TABLOG_IDX1', 'T98_TABLOG_IDX2', 'T98_TABLOG_IDX3') ORDER BY 1) s",
       "T22_FUNCIO_IDX1=T22_FUNCIONARIO,T98_TABLOG_IDX1=T98_NUMUSUARIO,T98_TABLOG_IDX2=T98_DATA,"
       "T98_TABLOG_IDX3=T98_TABELA"},
  };
  // The first field comes back as text, so the generator count is compared as "2".
  for (const Expected& c : cases) EXPECT_EQ(s.Scalar(c.sql).AsText(), c.value) << c.sql;
}

TEST(Schema, LegacyLacksExactlyWhatTheUpgradeAdds) {
  Scratch current;
  Scratch legacy(/*legacy=*/true);

  std::set<std::string> expected;
  const std::set<std::string> added = {
      "T16_SAIDA1.T16_NUMFUNC",     "T20_EMPRE1.T20_NUMFUNC",     "T14_REQUI1.T14_NUMFUNC",
      "T10_PEDID1.T10_NUMUSUARIO",  "T12_ENTRA1.T12_NUMUSUARIO",  "T18_PERDA1.T18_NUMUSUARIO",
      "T03_CONFIG.T03_SOMENTEUSUARIOALTERA"};
  // Expected legacy columns are the current ones minus the employee and log tables and the seven
  // columns named in added, so any extra or missing legacy column fails the check.
  for (const std::string& column : current.Columns()) {
    if (column.starts_with("T22_FUNCIO.") || column.starts_with("T98_TABLOG.") || added.contains(column)) continue;
    expected.insert(column);
  }
  EXPECT_EQ(legacy.Columns(), expected);
  EXPECT_EQ(legacy.Scalar("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN"
                          " ('GEN22_FUNCIO', 'GEN98_TABLOG')").AsInteger(), 0);
  // The rest works as in the current schema.
  EXPECT_EQ(legacy.Count("T03_CONFIG"), 1);
  // Each insert below gets key 1 from its sequence, which lets the next one refer to group 1,
  // material 1, supplier 1 and entry 1.
  legacy.Exec("INSERT INTO T06_GRUPOS (T06_Grupo) VALUES ('ELÉTRICA')");
  legacy.Exec("INSERT INTO T04_MATERI (T04_NumGrupo, T04_Material) VALUES (1, 'CABO')");
  legacy.Exec("INSERT INTO T08_FORNEC (T08_Fornecedor) VALUES ('ELETROSUL')");
  legacy.Exec("INSERT INTO T12_ENTRA1 (T12_NumFornec, T12_Data) VALUES (1, CURRENT_DATE)");
  legacy.Exec("INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, 1, 7, 1)");
  // An entry line of 7 sets the balance to 7, so the legacy schema keeps stock totals as the
  // current one does.
  EXPECT_DOUBLE_EQ(legacy.Scalar("SELECT T04_Saldo FROM T04_MATERI").AsFloat(), 7);
}

// ---------------------------------------------------------------------------
// Keys filled on insert.

TEST(Keys, NullKeyTakesTheSequenceAndAGivenKeyIsKept) {
  Scratch s;
  struct Case {
    const char* insert_without_key;
    const char* insert_with_key_41;
  };
  // Six tables, each tried three ways: without a key, with key 41, and without a key again.
  const Case cases[] = {
      {"INSERT INTO T22_FUNCIO (T22_Funcionario) VALUES ('JOÃO') RETURNING T22_NumFunc",
       "INSERT INTO T22_FUNCIO (T22_NumFunc, T22_Funcionario) VALUES (41, 'ANA') RETURNING T22_NumFunc"},
      {"INSERT INTO T06_GRUPOS (T06_Grupo) VALUES ('ELÉTRICA') RETURNING T06_NumGrupo",
       "INSERT INTO T06_GRUPOS (T06_NumGrupo, T06_Grupo) VALUES (41, 'HIDRÁULICA') RETURNING T06_NumGrupo"},
      {"INSERT INTO T07_CENCUS (T07_CentroCusto) VALUES ('PRODUÇÃO') RETURNING T07_NumCC",
       "INSERT INTO T07_CENCUS (T07_NumCC, T07_CentroCusto) VALUES (41, 'OBRAS') RETURNING T07_NumCC"},
      {"INSERT INTO T98_TABLOG (T98_TABELA) VALUES ('Grupo') RETURNING T98_NUMLOG",
       "INSERT INTO T98_TABLOG (T98_NUMLOG, T98_TABELA) VALUES (41, 'Grupo') RETURNING T98_NUMLOG"},
      {"INSERT INTO T99_ErrLog (T99_Rotina) VALUES ('X') RETURNING T99_NumLog",
       "INSERT INTO T99_ErrLog (T99_NumLog, T99_Rotina) VALUES (41, 'Y') RETURNING T99_NumLog"},
      {"INSERT INTO T01_USUARI (T01_Usuario) VALUES ('MARIA') RETURNING T01_NumUsuario",
       "INSERT INTO T01_USUARI (T01_NumUsuario, T01_Usuario) VALUES (41, 'JOSÉ') RETURNING T01_NumUsuario"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insert_without_key);
    const int first = s.Scalar(c.insert_without_key).AsInteger();
    // Only at least 1 is checked, since the table may already hold rows, such as user 1 from
    // creation.
    EXPECT_GE(first, 1);
    EXPECT_EQ(s.Scalar(c.insert_with_key_41).AsInteger(), 41);
    // Example for users: the first insert gets 2, the given 41 is kept, and the next insert gets
    // 3, not 42.
    EXPECT_EQ(s.Scalar(c.insert_without_key).AsInteger(), first + 1);  // a given key does not move the sequence
  }
  // User 1 came from the sequence, so the next user is 2 and employee 0 stayed 0.
  EXPECT_EQ(s.Scalar("SELECT MIN(T01_NumUsuario) FROM T01_USUARI WHERE T01_NumUsuario > 1").AsInteger(), 2);
  // The placeholder employee was given key 0 and kept it.
  EXPECT_EQ(s.Scalar("SELECT MIN(T22_NumFunc) FROM T22_FUNCIO").AsInteger(), 0);
}

TEST(Keys, SharedColumnDefaults) {
  // Inserting only the group name shows the defaults: not deactivated, deleted by 0, and no
  // deletion date.
  Scratch s;
  s.Exec("INSERT INTO T06_GRUPOS (T06_Grupo) VALUES ('ELÉTRICA')");
  s.q().Sql({"SELECT T06_Desativado, T06_ExcluidoPor, T06_Exclusao FROM T06_GRUPOS"}).Open();
  EXPECT_EQ(s.q().Result().rows()[0][0], Value::Boolean(false));
  EXPECT_EQ(s.q().Result().rows()[0][1].AsInteger(), 0);
  EXPECT_TRUE(s.q().Result().rows()[0][2].IsNull());
}

// ---------------------------------------------------------------------------
// Stock totals, line values and references, on one database with one
// document of each kind; every test works on materials of its own.

class StockTest : public ::testing::Test {
 protected:
  // One database for the whole suite: each header row below must get number 1, so every test can
  // put its lines on document 1 of each kind, group 1 and cost centre 1.
  static void SetUpTestSuite() {
    // Tests in the suite share this database, so each one works on new materials and never sees
    // another test's totals.
    scratch_ = new Scratch();
    for (const char* sql : {
             "INSERT INTO T06_GRUPOS (T06_Grupo) VALUES ('ELÉTRICA') RETURNING T06_NumGrupo",
             "INSERT INTO T07_CENCUS (T07_CentroCusto) VALUES ('MANUTENÇÃO') RETURNING T07_NumCC",
             "INSERT INTO T08_FORNEC (T08_Fornecedor) VALUES ('ELETROSUL') RETURNING T08_NumFornec",
             "INSERT INTO T10_PEDID1 (T10_NumFornec, T10_Data) VALUES (1, CURRENT_DATE) RETURNING T10_NumPedido",
             "INSERT INTO T12_ENTRA1 (T12_NumFornec, T12_Data) VALUES (1, CURRENT_DATE) RETURNING T12_NumEntrada",
             "INSERT INTO T14_REQUI1 (T14_Data, T14_NumUsuario) VALUES (CURRENT_DATE, 1) RETURNING T14_NumRequis",
             "INSERT INTO T16_SAIDA1 (T16_NumCC, T16_Data, T16_NumUsuario) VALUES (1, CURRENT_DATE, 1)"
             " RETURNING T16_NumSaida",
             "INSERT INTO T18_PERDA1 (T18_Data) VALUES (CURRENT_DATE) RETURNING T18_NumPerda",
             "INSERT INTO T20_EMPRE1 (T20_Data, T20_NumUsuario) VALUES (CURRENT_DATE, 1) RETURNING T20_NumEmprest",
         }) {
      // Every row below is number 1 of its table.
      ASSERT_EQ(scratch_->Scalar(sql).AsInteger(), 1) << sql;
    }
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }

  struct Totals {
    double entradas, saidas, saldo;
  };

  Scratch& s() { return *scratch_; }

  // Names are "MATERIAL 1", "MATERIAL 2" and so on from materials_, which is never reset, so each
  // call in the run uses a new name; the key comes from RETURNING.
  int NewMaterial() {
    s().q().Sql({"INSERT INTO T04_MATERI (T04_NumGrupo, T04_Material) VALUES (1, :p00) RETURNING T04_NumMaterial"})
        .Bind(0, Value::Text("MATERIAL " + std::to_string(++materials_)))
        .Open();
    return s().q().First(0).AsInteger();
  }

  Totals Of(int material) {
    s().q().Sql({"SELECT T04_Entradas, T04_Saidas, T04_Saldo FROM T04_MATERI WHERE T04_NumMaterial = :p00"})
        .Bind(0, Value::Integer(material))
        .Open();
    // at(0) throws if no material has that number, instead of reading past the end of the rows.
    const auto& row = s().q().Result().rows().at(0);
    return {row[0].AsFloat(), row[1].AsFloat(), row[2].AsFloat()};
  }

  // Runs `sql` with :p00 = the material.
  void Run(std::string_view sql, int material) {
    // Position 0 binds :p00; the statement is run without opening a result.
    s().q().Sql({sql}).Bind(0, Value::Integer(material)).ExecSQL();
  }

  // The balance is checked against entries minus exits: 10 in and 4 out must show 6.
  void ExpectTotals(int material, double entradas, double saidas) {
    const Totals t = Of(material);
    EXPECT_DOUBLE_EQ(t.entradas, entradas);
    EXPECT_DOUBLE_EQ(t.saidas, saidas);
    EXPECT_DOUBLE_EQ(t.saldo, entradas - saidas);
  }

  // Static because gtest makes a new fixture object for each test, while the database and the name
  // counter must last for the whole suite.
  static Scratch* scratch_;
  static int materials_;
};

Scratch* StockTest::scratch_ = nullptr;
int StockTest::materials_ = 0;

TEST_F(StockTest, NewMaterialStartsAtZero) { ExpectTotals(NewMaterial(), 0, 0); }

TEST_F(StockTest, EntryItemAddsAndItsCancellationTakesBack) {
  const int m = NewMaterial();
  // Ten units at a unit value of 3 raise entries to 10 and leave exits at 0.
  Run("INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, :p00, 10, 3)", m);
  ExpectTotals(m, 10, 0);
  // A deletion date takes the line's quantity back out, bringing entries to 0.
  Run("UPDATE T13_ENTRA2 SET T13_Exclusao = CURRENT_DATE WHERE T13_NumMaterial = :p00", m);
  ExpectTotals(m, 0, 0);
  // Another cancellation date on a cancelled item changes nothing.
  Run("UPDATE T13_ENTRA2 SET T13_Exclusao = CURRENT_DATE - 1 WHERE T13_NumMaterial = :p00", m);
  ExpectTotals(m, 0, 0);
}

TEST_F(StockTest, ExitEditedFromFourToThreeCountsThree) {
  // The same change from 4 to 3 made two ways: delete then insert, or update in place; the null
  // second statement is skipped below.
  const char* const edits[][2] = {
      {"DELETE FROM T17_SAIDA2 WHERE T17_NumMaterial = :p00",
       "INSERT INTO T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor) VALUES (1, :p00, 3, 1)"},
      {"UPDATE T17_SAIDA2 SET T17_Qtd = 3 WHERE T17_NumMaterial = :p00", nullptr},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit[0]);
    // A new material for each way, because the lines from the previous way are still in the shared
    // database.
    const int m = NewMaterial();
    Run("INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, :p00, 10, 1)", m);
    Run("INSERT INTO T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor) VALUES (1, :p00, 4, 1)", m);
    ExpectTotals(m, 10, 4);
    for (const char* sql : edit) {
      if (sql != nullptr) Run(sql, m);
    }
    ExpectTotals(m, 10, 3);
  }
}

// An exit of 1 and a loss of 2 make exits 3; cancelling the loss leaves exits at 1.
TEST_F(StockTest, LossCountsAsAnExit) {
  const int m = NewMaterial();
  Run("INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, :p00, 10, 1)", m);
  Run("INSERT INTO T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor) VALUES (1, :p00, 1, 1)", m);
  Run("INSERT INTO T19_PERDA2 (T19_NumPerda, T19_NumMaterial, T19_Qtd, T19_Valor) VALUES (1, :p00, 2, 1)", m);
  ExpectTotals(m, 10, 3);
  Run("UPDATE T19_PERDA2 SET T19_Exclusao = CURRENT_DATE WHERE T19_NumMaterial = :p00", m);
  ExpectTotals(m, 10, 1);
}

// Order, requisition and loan lines of 50 each leave the entry of 5 alone and exits at 0.
TEST_F(StockTest, OrdersRequisitionsAndLoansDoNotCount) {
  const char* const items[] = {
      "INSERT INTO T11_PEDID2 (T11_NumPedido, T11_NumMaterial, T11_Qtd, T11_Valor) VALUES (1, :p00, 50, 2)",
      "INSERT INTO T15_REQUI2 (T15_NumRequis, T15_NumMaterial, T15_Qtd) VALUES (1, :p00, 50)",
      "INSERT INTO T21_EMPRE2 (T21_NumEmprest, T21_NumMaterial, T21_Qtd) VALUES (1, :p00, 50)",
  };
  for (const char* sql : items) {
    SCOPED_TRACE(sql);
    const int m = NewMaterial();
    Run("INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, :p00, 5, 1)", m);
    Run(sql, m);
    ExpectTotals(m, 5, 0);
  }
}

// Moving the 6-unit entry takes all of it from `from` to `to`; moving the 2-unit exit while
// cutting it to 1 takes 2 from `from` and adds 1 to `to`.
TEST_F(StockTest, ChangingTheMaterialOfAnItemMovesItsQuantity) {
  const int from = NewMaterial();
  const int to = NewMaterial();
  Run("INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, :p00, 6, 1)", from);
  Run("INSERT INTO T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor) VALUES (1, :p00, 2, 1)", from);
  // Two parameters, so they are bound by name.
  s().q().Sql({"UPDATE T13_ENTRA2 SET T13_NumMaterial = :p01 WHERE T13_NumMaterial = :p00"})
      .Bind("p00", Value::Integer(from)).Bind("p01", Value::Integer(to)).ExecSQL();
  s().q().Sql({"UPDATE T17_SAIDA2 SET T17_NumMaterial = :p01, T17_Qtd = 1 WHERE T17_NumMaterial = :p00"})
      .Bind("p00", Value::Integer(from)).Bind("p01", Value::Integer(to)).ExecSQL();
  ExpectTotals(from, 0, 0);
  ExpectTotals(to, 6, 1);
}

// A null quantity adds nothing; updating it to 2.5 adds 2.5, so quantities may be fractional;
// deleting the line takes it all back.
TEST_F(StockTest, NullQuantityCountsAsZero) {
  const int m = NewMaterial();
  Run("INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, :p00, NULL, 1)", m);
  ExpectTotals(m, 0, 0);
  Run("UPDATE T13_ENTRA2 SET T13_Qtd = 2.5 WHERE T13_NumMaterial = :p00", m);
  ExpectTotals(m, 2.5, 0);
  Run("DELETE FROM T13_ENTRA2 WHERE T13_NumMaterial = :p00", m);
  ExpectTotals(m, 0, 0);
}

// The exit save deletes the old items and reads T04_Saldo before it commits.
TEST_F(StockTest, TotalsAreCurrentInsideTheChangingTransaction) {
  // Ten in and ten out beforehand, so the balance is 0 when the transaction starts.
  const int m = NewMaterial();
  Run("INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, :p00, 10, 1)", m);
  Run("INSERT INTO T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor) VALUES (1, :p00, 10, 1)", m);
  {
    // The transaction object is dropped at the end of the block without committing, which rolls
    // back both changes.
    Transaction t(s().db());
    Run("DELETE FROM T17_SAIDA2 WHERE T17_NumMaterial = :p00", m);
    // Deleting the 10-unit exit must show in the balance at once: 10 - 0 = 10.
    EXPECT_DOUBLE_EQ(Of(m).saldo, 10);
    Run("INSERT INTO T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor) VALUES (1, :p00, 7, 1)", m);
    // The new 7-unit exit gives 10 - 7 = 3 in the same transaction.
    EXPECT_DOUBLE_EQ(Of(m).saldo, 3);
    // Rolled back here.
  }
  // After the rollback the original 10 in and 10 out are back.
  ExpectTotals(m, 10, 10);
}

TEST_F(StockTest, LineValueIsQuantityTimesUnitValue) {
  const int m = NewMaterial();
  struct Case {
    const char* insert;
    const char* total;
  };
  // Four kinds of line, each 4 units at 2.5, must store a total of exactly 10.
  const Case cases[] = {
      {"INSERT INTO T11_PEDID2 (T11_NumPedido, T11_NumMaterial, T11_Qtd, T11_Valor) VALUES (1, :p00, 4, 2.5)",
       "SELECT T11_Total FROM T11_PEDID2 WHERE T11_NumMaterial = :p00"},
      {"INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, :p00, 4, 2.5)",
       "SELECT T13_Total FROM T13_ENTRA2 WHERE T13_NumMaterial = :p00"},
      {"INSERT INTO T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor) VALUES (1, :p00, 4, 2.5)",
       "SELECT T17_Total FROM T17_SAIDA2 WHERE T17_NumMaterial = :p00"},
      {"INSERT INTO T19_PERDA2 (T19_NumPerda, T19_NumMaterial, T19_Qtd, T19_Valor) VALUES (1, :p00, 4, 2.5)",
       "SELECT T19_Total FROM T19_PERDA2 WHERE T19_NumMaterial = :p00"},
  };
  for (const Case& c : cases) {
    Run(c.insert, m);
    s().q().Sql({c.total}).Bind(0, Value::Integer(m)).Open();
    EXPECT_DOUBLE_EQ(s().q().First(0).AsFloat(), 10) << c.total;
  }
}

TEST_F(StockTest, QuantitiesBoundAsFloatsAddUpExactly) {
  const int m = NewMaterial();
  for (int i = 0; i < 10; ++i) {
    // Ten lines of 0.1 each, bound as a float rather than written into the SQL text.
    s().q().Sql({"INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) VALUES (1, :p00, :p01, 1)"})
        .Bind(0, Value::Integer(m)).Bind(1, Value::Float(0.1)).ExecSQL();
  }
  // EXPECT_EQ rather than EXPECT_DOUBLE_EQ, so the stored sum must be exactly 1.0.
  EXPECT_EQ(Of(m).entradas, 1.0);  // 0.1 summed ten times as a double would not be
}

TEST_F(StockTest, ReferencesToMissingRowsAreRefused) {
  const int m = NewMaterial();
  struct Case {
    const char* sql;
    const char* constraint;
  };
  // Material plus 1000, document 999 and group 999 point at rows that do not exist in this
  // database; the error text must name the constraint that refused each one.
  const Case refused[] = {
      {"INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd) VALUES (1, :p00 + 1000, 1)",
       "FK_T13_NUMMATERIAL"},
      {"INSERT INTO T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd) VALUES (999, :p00, 1)",
       "FK_T13_NUMENTRADA"},
      {"INSERT INTO T16_SAIDA1 (T16_NumCC, T16_Data, T16_NumUsuario, T16_NumFunc) VALUES (1, CURRENT_DATE, 1, :p00 + 1000)",
       "FK_T16_NUMFUNC"},
      {"INSERT INTO T12_ENTRA1 (T12_NumFornec, T12_Data, T12_NumUsuario) VALUES (1, CURRENT_DATE, :p00 + 1000)",
       "FK_T12_NUMUSUARIO"},
      {"UPDATE T04_MATERI SET T04_NumGrupo = 999 WHERE T04_NumMaterial = :p00", "FK_T04_NUMGRUPO"},
  };
  for (const Case& c : refused) {
    // Only DatabaseError is caught, so a refusal of any other type ends the test.
    try {
      Run(c.sql, m);
      ADD_FAILURE() << "accepted: " << c.sql;
    } catch (const DatabaseError& e) {
      EXPECT_TRUE(Contains(e.what(), c.constraint)) << e.what();
    }
  }
  // Zero means "nobody" or "none" in these, and is accepted.
  const char* const accepted[] = {
      "INSERT INTO T12_ENTRA1 (T12_NumFornec, T12_NumPedido, T12_Data, T12_ExcluidoPor) VALUES (1, 0, CURRENT_DATE, :p00 * 0)",
      "INSERT INTO T16_SAIDA1 (T16_NumCC, T16_NumRequis, T16_Data, T16_NumUsuario) VALUES (1, :p00 * 0, CURRENT_DATE, 1)",
      "INSERT INTO T98_TABLOG (T98_NUMUSUARIO, T98_TABELA) VALUES (:p00 * 0, 'Grupo')",
  };
  for (const char* sql : accepted) EXPECT_NO_THROW(Run(sql, m)) << sql;
}

// ---------------------------------------------------------------------------
// Text: ISO8859_1 under PT_BR, over a UTF8 connection.

TEST(Text, ComparesWithoutRegardToCaseOrAccents) {
  Scratch s;
  // Stored with lower-case letters and an accent to test matching.
  s.q().Sql({"INSERT INTO T06_GRUPOS (T06_Grupo) VALUES (:p00)"}).Bind(0, Value::Text("Elétrica")).ExecSQL();
  // Each query must find the one row: upper-case without accent, lower-case with accent, and LIKE
  // in the middle and at the start.
  const char* const matching[] = {
      "SELECT COUNT(*) FROM T06_GRUPOS WHERE T06_Grupo = 'ELETRICA'",
      "SELECT COUNT(*) FROM T06_GRUPOS WHERE T06_Grupo = 'elétrica'",
      "SELECT COUNT(*) FROM T06_GRUPOS WHERE T06_Grupo LIKE '%ETRI%'",
      "SELECT COUNT(*) FROM T06_GRUPOS WHERE T06_Grupo LIKE 'ele%'",
  };
  for (const char* sql : matching) EXPECT_EQ(s.Scalar(sql).AsInteger(), 1) << sql;
  EXPECT_EQ(s.Scalar("SELECT T06_Grupo FROM T06_GRUPOS").AsText(), "Elétrica");  // stored as sent
}

TEST(Text, ACharacterOutsideTheCharacterSetIsRefusedAndNothingWritten) {
  Scratch s;
  // Neither character exists in ISO8859_1, so each insert must be refused.
  const char* const texts[] = {"Preço em \xE2\x82\xAC", "Caixa \xF0\x9F\x93\xA6"};  // euro sign, emoji
  for (const char* text : texts) {
    try {
      s.q().Sql({"INSERT INTO T06_GRUPOS (T06_Grupo) VALUES (:p00)"}).Bind(0, Value::Text(text)).ExecSQL();
      ADD_FAILURE() << "accepted " << text;
    } catch (const DatabaseError& e) {
      EXPECT_TRUE(Contains(e.what(), "Cannot transliterate character between character sets")) << e.what();
    }
  }
  // Both refusals left the table empty.
  EXPECT_EQ(s.Count("T06_GRUPOS"), 0);
}

TEST(Text, ErrorLogKeepsAnyMessageWhole) {
  Scratch s;
  // 5000 characters followed by characters that the other text columns refuse; the log must return
  // it byte for byte.
  const std::string message = std::string(5000, 'x') + " \xE2\x82\xAC \xF0\x9F\x93\xA6 ação";
  s.q().Sql({"INSERT INTO T99_ErrLog (T99_Data, T99_Usuario, T99_Rotina, T99_Descricao)",
             "VALUES (CURRENT_DATE, 'ADMIN', 'CadMateriais', :p00)"})
      .Bind(0, Value::Text(message))
      .ExecSQL();
  EXPECT_EQ(s.Scalar("SELECT T99_Descricao FROM T99_ErrLog").AsText(), message);
}

// ---------------------------------------------------------------------------
// The demonstration stock room.

class DemoTest : public ::testing::TestWithParam<bool> {};

TEST_P(DemoTest, TotalsAgreeWithTheDocumentsAndNoBalanceIsNegative) {
  // The parameter picks the legacy or the current schema; both come with the demonstration data.
  Scratch s(/*legacy=*/GetParam(), /*demo=*/true);

  // Each row puts the stored totals in columns 1 to 3 beside sums recomputed from lines without a
  // deletion date: entries in column 4, exits plus losses in column 5; COALESCE makes a material
  // with no lines sum to 0.
  s.q().Sql({"SELECT T04_NumMaterial, T04_Entradas, T04_Saidas, T04_Saldo,",
             " (SELECT COALESCE(SUM(T13_Qtd), 0) FROM T13_ENTRA2",
             "   WHERE T13_NumMaterial = T04_NumMaterial AND T13_Exclusao IS NULL),",
             " (SELECT COALESCE(SUM(T17_Qtd), 0) FROM T17_SAIDA2",
             "   WHERE T17_NumMaterial = T04_NumMaterial AND T17_Exclusao IS NULL)",
             " + (SELECT COALESCE(SUM(T19_Qtd), 0) FROM T19_PERDA2",
             "   WHERE T19_NumMaterial = T04_NumMaterial AND T19_Exclusao IS NULL)",
             "FROM T04_MATERI"})
      .Open();
  // Copied, not referenced, because later queries on the same Query replace its result.
  const auto rows = s.q().Result().rows();
  ASSERT_GE(rows.size(), 15u);
  double moved = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE("material " + row[0].AsText());
    EXPECT_DOUBLE_EQ(row[1].AsFloat(), row[4].AsFloat());
    EXPECT_DOUBLE_EQ(row[2].AsFloat(), row[5].AsFloat());
    EXPECT_GE(row[3].AsFloat(), 0);
    // The sum of exits must be positive, so the demonstration has at least one exit or loss.
    moved += row[2].AsFloat();
  }
  EXPECT_GT(moved, 0);

  // The last cost is the unit cost of the latest entry item in force.
  EXPECT_EQ(s.Scalar("SELECT COUNT(*) FROM T04_MATERI WHERE T04_UltCusto IS DISTINCT FROM"
                     " (SELECT FIRST 1 T13_Valor FROM T13_ENTRA2 JOIN T12_ENTRA1 ON T12_NumEntrada = T13_NumEntrada"
                     "  WHERE T13_NumMaterial = T04_NumMaterial AND T13_Exclusao IS NULL"
                     "  ORDER BY T12_Data DESC, T12_NumEntrada DESC)"
                     " AND EXISTS (SELECT 1 FROM T13_ENTRA2 WHERE T13_NumMaterial = T04_NumMaterial)")
                .AsInteger(),
            0);

  // Row counts of the demonstration; the administrator is still the only user.
  const std::map<std::string, int> counts = {
      {"T06_GRUPOS", 5}, {"T07_CENCUS", 3}, {"T08_FORNEC", 4}, {"T10_PEDID1", 2}, {"T12_ENTRA1", 3},
      {"T14_REQUI1", 1}, {"T16_SAIDA1", 2}, {"T18_PERDA1", 1}, {"T20_EMPRE1", 1}, {"T01_USUARI", 1}};
  for (const auto& [table, count] : counts) EXPECT_EQ(s.Count(table), count) << table;
  // An entry made from an order, and an exit made from a requisition.
  EXPECT_EQ(s.Count("T12_ENTRA1 JOIN T10_PEDID1 ON T10_NumPedido = T12_NumPedido WHERE T10_VirouEntrada IS NOT NULL"),
            1);
  EXPECT_EQ(s.Count("T16_SAIDA1 JOIN T14_REQUI1 ON T14_NumRequis = T16_NumRequis WHERE T14_VirouSaida IS NOT NULL"),
            1);
  // The sequences continue after the numbers the demonstration used.
  EXPECT_EQ(s.Scalar("INSERT INTO T06_GRUPOS (T06_Grupo) VALUES ('NOVO') RETURNING T06_NumGrupo").AsInteger(), 6);
  // The next material must follow the last one, which relies on the demonstration numbering its
  // materials from 1 with no gaps.
  EXPECT_EQ(s.Scalar("INSERT INTO T04_MATERI (T04_NumGrupo, T04_Material) VALUES (1, 'NOVO')"
                     " RETURNING T04_NumMaterial").AsInteger(),
            static_cast<int>(rows.size()) + 1);
  // Only the current schema has employees and an employee column on exits.
  if (!GetParam()) {
    EXPECT_EQ(s.Count("T22_FUNCIO"), 5);
    EXPECT_EQ(s.Count("T16_SAIDA1 WHERE T16_NumFunc > 0"), 2);
  }
}

// Names the two instances "Atual" and "Antigo" from the parameter.
INSTANTIATE_TEST_SUITE_P(Esquemas, DemoTest, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? std::string("Antigo") : std::string("Atual"); });

}  // namespace
}  // namespace quarvo
