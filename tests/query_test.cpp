// The data-access layer against a real database file.
#include <gtest/gtest.h>

#include "store/database.h"
#include "store/errors.h"
#include "store/query.h"
#include "tests/db_fixture.h"

namespace quarvo::testing {
namespace {

// TIPOS has one column of each type the layer maps. SetUp empties it, so every test starts with no
// rows in it.
class QueryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new ScratchDatabase();
    // TXT is ISO8859_1, which has no € sign; EngineMessagesPassThrough relies on this to get an
    // engine error on insert.
    db_->Execute(
        "create table TIPOS (ID integer, TXT varchar(60) character set ISO8859_1 collate PT_BR, NUM double precision,"
        " VALOR numeric(18,4), FLAG boolean, DIA date, MOMENTO timestamp, HORA time, FOTO blob sub_type 0,"
        " MEMO blob sub_type text character set UTF8)");
  }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override { db_->Execute("delete from TIPOS"); }

  static ScratchDatabase* db_;
};
ScratchDatabase* QueryTest::db_ = nullptr;

// All 256 byte values in order, so the blob round trip covers NUL and the bytes from 0x80 up.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

struct TypeCase {
  const char* column;
  Value value;
};

TEST_F(QueryTest, EveryTypeRoundTrips) {
  // VALOR is numeric(18,4), yet 0.1 must come back equal as a Float, since numeric columns are
  // read as floats. MEMO's 40000 characters end in ã to carry a multi-byte character, and the last
  // case writes a null.
  const TypeCase cases[] = {
      {"TXT", Value::Text("Elétrica & Hidráulica ç")},
      {"NUM", Value::Float(12.5)},
      {"VALOR", Value::Float(0.1)},
      {"FLAG", Value::Boolean(true)},
      {"DIA", Value::OfDate({2024, 3, 15})},
      {"MOMENTO", Value::OfDateTime({{2024, 3, 15}, {13, 45, 7, 0}})},
      {"HORA", Value::OfTime({23, 59, 58, 0})},
      {"FOTO", Value::Binary(AllBytes())},
      {"MEMO", Value::Text(std::string(40000, 'x') + "ã")},
      {"TXT", Value::Null()},
  };
  auto module = db_->Module();
  Query& q = module->Query1;
  int id = 0;
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.column);
    // ++id gives each case its own row, so the select below finds only that case's value. :p00 and
    // :p01 are bound by position, 0 and 1.
    q.Sql({"insert into TIPOS (ID, " + std::string(c.column) + ") values (:p00, :p01)"})
        .Bind(0, Value::Integer(++id))
        .Bind(1, c.value)
        .ExecSQL();
    q.Sql({"select " + std::string(c.column) + " from TIPOS where ID = :p00"}).Bind(0, Value::Integer(id)).Open();
    ASSERT_EQ(q.Result().RecordCount(), 1u);
    // First() is column 0 of row 0, compared with the Value that was written.
    EXPECT_EQ(q.First(), c.value);
  }
}

TEST_F(QueryTest, DescribesFieldsAsTheDatabaseNamesThem) {
  auto module = db_->Module();
  module->Query1.Sql({"select ID, TXT, VALOR, FLAG, DIA, FOTO, MEMO as NOTA from TIPOS"}).Open();
  const auto& f = module->Query1.Result().fields();
  ASSERT_EQ(f.size(), 7u);
  EXPECT_EQ(f[0].name, "ID");
  EXPECT_EQ(f[0].type, FieldType::Integer);
  EXPECT_EQ(f[1].type, FieldType::Text);
  // The size is the varchar(60) length from the table definition.
  EXPECT_EQ(f[1].size, 60);
  EXPECT_EQ(f[2].type, FieldType::Float);  // numeric columns are read as floats
  EXPECT_EQ(f[3].type, FieldType::Boolean);
  EXPECT_EQ(f[4].type, FieldType::Date);
  EXPECT_EQ(f[5].type, FieldType::Blob);
  EXPECT_EQ(f[6].name, "NOTA");
  EXPECT_EQ(f[6].type, FieldType::Text);
}

TEST_F(QueryTest, MarkersBindByPositionOrByNameAndOnceWhenRepeated) {
  auto module = db_->Module();
  Query& q = module->Query1;
  q.Sql({"insert into TIPOS (ID, TXT) values (:p00, :p01)"}).Bind(0, Value::Integer(1)).Bind(1, Value::Text("A")).ExecSQL();
  q.Sql({"insert into TIPOS (ID, TXT) values (:p00, :p01)"}).Bind("p01", Value::Text("B")).Bind("p00", Value::Integer(2)).ExecSQL();
  // The two strings of Sql form one statement, and the repeated :p02 needs a single Bind. Row 1 is
  // (1, "A") and row 2 is (2, "B"), so only row 2 matches "2", through its cast ID.
  q.Sql({"select ID from TIPOS", " where (TXT = :p02 or cast(ID as varchar(10)) = :p02)"}).Bind("p02", Value::Text("2")).Open();
  ASSERT_EQ(q.Result().RecordCount(), 1u);
  EXPECT_EQ(q.First().AsInteger(), 2);

  // Sql replaces the statement and drops the earlier bindings, so :p00 here has no value.
  q.Sql({"select ID from TIPOS where ID = :p00"});
  EXPECT_THROW(q.Open(), Error);  // a marker left without a value is a fault, not a null
}

TEST_F(QueryTest, ReturningGivesTheNewKey) {
  auto module = db_->Module();
  Query& q = module->Query1;
  // Open is used rather than ExecSQL because returning gives a row, and two inserts in a row get
  // keys one apart. T06_GRUPOS is emptied at the end, since SetUp only clears TIPOS.
  q.Sql({"insert into T06_GRUPOS (T06_Grupo) values (:p00) returning T06_NumGrupo"}).Bind(0, Value::Text("X")).Open();
  const int32_t first = q.First().AsInteger();
  q.Sql({"insert into T06_GRUPOS (T06_Grupo) values (:p00) returning T06_NumGrupo"}).Bind(0, Value::Text("Y")).Open();
  EXPECT_EQ(q.First().AsInteger(), first + 1);
  db_->Execute("delete from T06_GRUPOS");
}

TEST_F(QueryTest, TransactionRollsBackUnlessCommitted) {
  auto module = db_->Module();
  {
    // Without Commit, the destructor of t rolls back the row with ID 1.
    Transaction t(module->Database1);
    module->Query1.Sql({"insert into TIPOS (ID) values (1)"}).ExecSQL();
  }
  {
    Transaction t(module->Database1);
    module->Query1.Sql({"insert into TIPOS (ID) values (2)"}).ExecSQL();
    // Inside the transaction the row is there ...
    module->Query1.Sql({"select count(*) from TIPOS"}).Open();
    // The count is 1: row 2, just inserted, while row 1 was already rolled back.
    EXPECT_EQ(module->Query1.First().AsInteger(), 1);
    t.Commit();
  }
  // ... and only the committed one stays.
  EXPECT_EQ(db_->Count("TIPOS"), 1);
  EXPECT_EQ(db_->Count("TIPOS where ID = 2"), 1);
}

TEST_F(QueryTest, EngineMessagesPassThrough) {
  auto module = db_->Module();
  module->Query1.Sql({"select * from NAO_EXISTE"});
  try {
    module->Query1.Open();
    FAIL() << "no error";
  } catch (const DatabaseError& e) {
    // what() carries the engine's own text, including the unknown table's name.
    EXPECT_NE(std::string(e.what()).find("Table unknown"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("NAO_EXISTE"), std::string::npos) << e.what();
  }
  // An unstorable character: the engine says so and nothing is written.
  module->Query1.Sql({"insert into TIPOS (ID, TXT) values (1, :p00)"}).Bind(0, Value::Text("preço €"));
  EXPECT_THROW(module->Query1.ExecSQL(), DatabaseError);
  EXPECT_EQ(db_->Count("TIPOS"), 0);
}

TEST_F(QueryTest, MissingDatabaseIsADatabaseError) {
  ConnectionPool pool;
  // Building the Database and Query with a missing file does not throw; the DatabaseError only
  // comes at Open.
  Database db(pool, [] { return ConnectionParams{"/nao/existe/Quarvo.FDB"}; });
  Query q(db);
  q.Sql({"select 1 from rdb$database"});
  EXPECT_THROW(q.Open(), DatabaseError);
}

// The pool keeps every request's guarantees: a new module never sees what an
// earlier one left open, and switching it off gives a new attachment each time.
TEST_F(QueryTest, PooledConnectionsCarryNothingOver) {
  // Runs twice. Pooled, two modules in a row get the same current_connection; unpooled, they get
  // different ones.
  for (const bool pooled : {true, false}) {
    SCOPED_TRACE(pooled ? "pooled" : "one connection per request");
    ConnectionPool pool(pooled);
    const std::string path = db_->path();
    auto attachment_id = [&] {
      Database db(pool, [&] { return ConnectionParams{path}; });
      Query q(db);
      q.Sql({"select current_connection from rdb$database"}).Open();
      return q.First().AsBigInt();
    };
    const int64_t first = attachment_id();
    EXPECT_EQ(attachment_id() == first, pooled);

    {
      Database db(pool, [&] { return ConnectionParams{path}; });
      // The transaction is still open when db leaves scope. The next module must not see row 99,
      // whether or not it got the same connection back.
      db.StartTransaction();
      Query q(db);
      q.Sql({"insert into TIPOS (ID) values (99)"}).ExecSQL();
      // the module ends with its transaction still open
    }
    Database next(pool, [&] { return ConnectionParams{path}; });
    Query q(next);
    q.Sql({"select count(*) from TIPOS where ID = 99"}).Open();
    EXPECT_EQ(q.First().AsInteger(), 0);
  }
}

}  // namespace
}  // namespace quarvo::testing
