// The configuration row (flag 3) and the free query (flag 99), through the real dispatcher.
#include <gtest/gtest.h>

#include "maintenance/FuncFERRAMENTAS.h"
#include "tests/db_fixture.h"

namespace quarvo::testing {
namespace {

// Drives the dispatcher's flag-3 configuration calls and its flag-99 free query against one
// scratch database shared by the suite. Each test starts from one known T03_CONFIG row, with the
// groups, the audit log T98_TABLOG and the error log T99_ErrLog emptied and the host's output
// lines cleared. Saves go through Grava with a payload that Configuracao builds from kCampos and a
// row of values. Listings go through Consulta. A failing call is checked by its reply text and
// also by the T99_ErrLog rows and host lines it leaves behind.
const std::vector<Field> kCampos = {
    {"T03_Rodape", FieldType::Text},        {"T03_MargemSup", FieldType::Integer},
    {"T03_RelTelaParcial", FieldType::Boolean}, {"T03_ArqFoto", FieldType::Text},
    {"T03_CasasDecV", FieldType::Integer},  {"T03_CasasDecQ", FieldType::Integer},
    {"T03_CriarAtalho", FieldType::Boolean}, {"T03_AvisoEstqMin", FieldType::Boolean},
    {"T03_UsarCustoMedio", FieldType::Boolean},
};

// Wraps one row of values in a payload with the given fields. Passing fewer fields than kCampos
// lets a test send a payload that lacks a setting.
DataSet Configuracao(DataSet::Row valores, std::vector<Field> campos = kCampos) {
  return Payload(std::move(campos), {std::move(valores)});
}

// Gives nine values in kCampos order, each different from the row SetUp writes, so a successful
// save visibly changes every column.
DataSet::Row ValoresDeExemplo() {
  return {Value::Text("Almoxarifado Central - Rua das Flores, 10"), Value::Integer(15), Value::Boolean(true),
          Value::Text("C:\\Fotos"), Value::Integer(3), Value::Integer(4), Value::Boolean(true),
          Value::Boolean(true), Value::Boolean(true)};
}

class ConfiguracaoTest : public ::testing::Test {
 protected:
  // One database serves the whole suite. Its pointer is static so that SetUp and the static
  // helpers can reach it.
  static void SetUpTestSuite() { db_ = new ScratchDatabase(); }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override {
    db_->Execute("delete from T03_CONFIG");
    // T03_SOMENTEUSUARIOALTERA is set here but is absent from kCampos, so a save must leave it
    // true.
    db_->Execute(
        "insert into T03_CONFIG (T03_Rodape, T03_MargemSup, T03_RelTelaParcial, T03_ArqFoto, T03_CasasDecV,"
        " T03_CasasDecQ, T03_CriarAtalho, T03_AvisoEstqMin, T03_UsarCustoMedio, T03_SOMENTEUSUARIOALTERA)"
        " values ('RODAPÉ', 0, false, '', 2, 2, false, false, false, true)");
    // The group, audit and error tables start empty, so each test counts exactly the rows it
    // caused.
    for (const char* table : {"T06_GRUPOS", "T98_TABLOG", "T99_ErrLog"}) db_->Execute(std::string("delete from ") + table);
    db_->host().ClearLines();
  }
  // Reads the configuration table back directly, without going through the dispatcher.
  static DataSet Row() { return db_->Select("select * from T03_CONFIG"); }

  static ScratchDatabase* db_;
};
ScratchDatabase* ConfiguracaoTest::db_ = nullptr;

TEST_F(ConfiguracaoTest, ListsTheWholeRow) {
  const Params reply = db_->Consulta(3);
  // A successful listing carries a table and no reply text.
  EXPECT_FALSE(reply.resposta().has_value());
  ASSERT_TRUE(reply.tabela().has_value());
  const DataSet& tabela = *reply.tabela();
  ASSERT_EQ(tabela.RecordCount(), 1u);
  // The listing returns every column: the nine saved settings plus T03_SOMENTEUSUARIOALTERA.
  EXPECT_EQ(tabela.fields().size(), kCampos.size() + 1);
  EXPECT_EQ(tabela.AsText(0, "T03_Rodape"), "RODAPÉ");
  EXPECT_TRUE(tabela.AsBoolean(0, "T03_SOMENTEUSUARIOALTERA"));
}

TEST_F(ConfiguracaoTest, SaveWritesTheNineSettingsAndAuditsAfterwardsAsTheAdministrator) {
  EXPECT_EQ(*db_->Grava(3, Configuracao(ValoresDeExemplo()), "7").resposta(), "OK");
  const DataSet row = Row();
  EXPECT_EQ(row.AsText(0, "T03_Rodape"), "Almoxarifado Central - Rua das Flores, 10");
  EXPECT_EQ(row.AsInteger(0, "T03_MargemSup"), 15);
  EXPECT_TRUE(row.AsBoolean(0, "T03_RelTelaParcial"));
  EXPECT_EQ(row.AsText(0, "T03_ArqFoto"), "C:\\Fotos");
  EXPECT_EQ(row.AsInteger(0, "T03_CasasDecV"), 3);
  EXPECT_EQ(row.AsInteger(0, "T03_CasasDecQ"), 4);
  EXPECT_TRUE(row.AsBoolean(0, "T03_CriarAtalho"));
  EXPECT_TRUE(row.AsBoolean(0, "T03_AvisoEstqMin"));
  EXPECT_TRUE(row.AsBoolean(0, "T03_UsarCustoMedio"));
  EXPECT_TRUE(row.AsBoolean(0, "T03_SOMENTEUSUARIOALTERA"));  // not the save's

  const DataSet log = db_->Select("select T98_Chave, T98_NumUsuario, T98_Tabela, T98_Descricao from T98_TABLOG");
  ASSERT_EQ(log.RecordCount(), 1u);
  EXPECT_EQ(log.AsInteger(0, "T98_Chave"), 1);
  // Grava was called with user "7", yet the audit row records user 1, and its key is 1.
  EXPECT_EQ(log.AsInteger(0, "T98_NumUsuario"), 1);
  EXPECT_EQ(log.AsText(0, "T98_Tabela"), "Configuração");
  EXPECT_EQ(log.AsText(0, "T98_Descricao"), "Alterou Configuração");
}

TEST_F(ConfiguracaoTest, NullSettingsAreSavedAsEmptyZeroAndFalse) {
  // Every setting is null. The save stores each one as its type's empty value rather than as null.
  DataSet::Row nulos(kCampos.size(), Value::Null());
  ASSERT_EQ(*db_->Grava(3, Configuracao(nulos)).resposta(), "OK");
  const DataSet row = Row();
  EXPECT_FALSE(row.At(0, "T03_Rodape").IsNull());
  EXPECT_EQ(row.AsText(0, "T03_Rodape"), "");
  EXPECT_FALSE(row.At(0, "T03_CasasDecV").IsNull());
  EXPECT_EQ(row.AsInteger(0, "T03_CasasDecV"), 0);
  EXPECT_FALSE(row.At(0, "T03_UsarCustoMedio").IsNull());
}

TEST_F(ConfiguracaoTest, FailedSaveChangesNothingAndIsRecorded) {
  // Builds four failing payloads: one lacking the last field, one with a 201-character footer, one
  // whose footer holds a character outside Latin-1, and a DataSet with the fields but no row.
  std::vector<Field> sem_custo(kCampos.begin(), kCampos.end() - 1);
  DataSet::Row oito = ValoresDeExemplo();
  oito.pop_back();
  DataSet::Row rodape_longo = ValoresDeExemplo();
  rodape_longo[0] = Value::Text(std::string(201, 'R'));
  DataSet::Row fora_do_latin1 = ValoresDeExemplo();
  fora_do_latin1[0] = Value::Text("Preço em €");

  const std::vector<DataSet> payloads = {Configuracao(oito, sem_custo), Configuracao(rodape_longo),
                                         Configuracao(fora_do_latin1), DataSet(kCampos)};
  for (const DataSet& payload : payloads) {
    const std::string reply = *db_->Grava(3, payload).resposta();
    EXPECT_NE(reply, "OK");
    EXPECT_FALSE(reply.empty());
  }
  // A fifth failure repeats the first to check its exact message. With the four above it accounts
  // for the five error rows and the five host lines.
  EXPECT_EQ(*db_->Grava(3, Configuracao(oito, sem_custo)).resposta(), "Field 'T03_UsarCustoMedio' not found");
  // None of the failures touched the stored footer or wrote an audit row.
  EXPECT_EQ(Row().AsText(0, "T03_Rodape"), "RODAPÉ");
  EXPECT_EQ(db_->Count("T98_TABLOG"), 0);
  EXPECT_EQ(db_->Count("T99_ErrLog"), 5);
  EXPECT_EQ(db_->host().Lines().size(), 5u);
}

// With T03_CONFIG empty, the save updates nothing but still replies OK and writes its audit row.
TEST_F(ConfiguracaoTest, WithoutTheRowTheSaveStillRepliesOkAndAudits) {
  db_->Execute("delete from T03_CONFIG");
  EXPECT_EQ(*db_->Grava(3, Configuracao(ValoresDeExemplo())).resposta(), "OK");
  EXPECT_EQ(db_->Count("T03_CONFIG"), 0);
  EXPECT_EQ(db_->Count("T98_TABLOG where T98_Descricao = 'Alterou Configuração'"), 1);
  // The SOBRE listing also returns no row here, so its row count follows the rows of T03_CONFIG.
  EXPECT_EQ(db_->Consulta(99, {{"Filtro", Value::Text("SOBRE")}}).tabela()->RecordCount(), 0u);
}

// The free query, flag 99.
using ConsultaLivreTest = ConfiguracaoTest;

// Every free query in these tests runs as routine FrmSobre for user "4". The error-path test finds
// both values again in T99_ErrLog.
Params Livre(ScratchDatabase& db, const std::string& filtro) {
  return db.Consulta(99, {{"Filtro", Value::Text(filtro)}, {"Rotina", Value::Text("FrmSobre")}, {"Usuario", Value::Text("4")}});
}

TEST_F(ConsultaLivreTest, SobreGivesTheServerVersion) {
  const Params reply = Livre(*db_, "SOBRE");
  ASSERT_TRUE(reply.tabela().has_value());
  ASSERT_EQ(reply.tabela()->RecordCount(), 1u);
  ASSERT_EQ(reply.tabela()->fields().size(), 1u);
  // SOBRE is answered with a single Versao column holding the host's version string.
  EXPECT_EQ(reply.tabela()->AsText(0, "Versao"), "1.2.2");
}

TEST_F(ConsultaLivreTest, TheVersionIsQuotedIntoTheStatement) {
  // This host's version holds a single quote. The statement still runs and returns the text
  // unchanged, so the quote is escaped when it is put into the SQL.
  class HostComAspas : public FakeHost {
   public:
    std::string Versao() const override { return "1.2.2'beta"; }
  } host;
  // Builds a data module directly over the suite's pool, with connection parameters naming the
  // scratch database, so ConsultaLivre can be called without the dispatcher.
  TDM dm(host, db_->pool(), [this] { return ConnectionParams{db_->path()}; });
  ConsultaLivre(dm, "SOBRE");
  // ConsultaLivre leaves its result in Query1.
  EXPECT_EQ(dm.Query1.Result().AsText(0, "Versao"), "1.2.2'beta");
}

TEST_F(ConsultaLivreTest, RunsTheClientsOwnSelect) {
  // Any filter other than SOBRE is run as the client's own SQL. The doubled quote checks that
  // literals pass through unchanged.
  const Params reply = Livre(*db_, "select T01_Usuario, 'it''s' as Texto from T01_USUARI where T01_NumUsuario = 1");
  ASSERT_TRUE(reply.tabela().has_value()) << *reply.resposta();
  EXPECT_EQ(reply.tabela()->AsText(0, "T01_Usuario"), "ADMIN");
  EXPECT_EQ(reply.tabela()->AsText(0, "Texto"), "it's");
}

TEST_F(ConsultaLivreTest, RejectedStatementTakesTheListingErrorPathWithTheStatement) {
  // SOBRE matches only exactly: lowercase, a leading blank and the empty string are all run as SQL
  // and fail, as does a select from a missing table.
  for (const std::string filtro : {"sobre", " SOBRE", "", "select * from NAO_EXISTE"}) {
    // The logs are cleared for each statement, so every failure's own lines and rows are counted.
    db_->Execute("delete from T99_ErrLog");
    db_->host().ClearLines();
    const Params reply = Livre(*db_, filtro);
    EXPECT_FALSE(reply.tabela().has_value()) << filtro;
    EXPECT_NE(reply.resposta()->find("Erro na consulta na rotina FrmSobre\r"), std::string::npos);
    const std::vector<std::string> lines = db_->host().Lines();
    ASSERT_EQ(lines.size(), 4u) << filtro;  // the first line holds a carriage return: five on screen
    // The third host line repeats the statement after a fixed indent.
    EXPECT_EQ(lines[2], "       SQL: " + filtro);
    const DataSet rows = db_->Select("select T99_Usuario, T99_Rotina, T99_Descricao from T99_ErrLog order by T99_NumLog");
    // Each failure writes two error rows. The second holds the statement, plus the routine and
    // user that Livre sent.
    ASSERT_EQ(rows.RecordCount(), 2u);
    EXPECT_EQ(rows.AsText(1, "T99_Descricao"), filtro);
    EXPECT_EQ(rows.AsText(1, "T99_Rotina"), "FrmSobre");
    EXPECT_EQ(rows.AsText(1, "T99_Usuario"), "4");
  }
}

// The free query exists to read: a statement that would write fails and changes nothing.
TEST_F(ConsultaLivreTest, StatementThatWouldWriteFailsAndChangesNothing) {
  // Plain writes, writes hidden behind returning or execute block, DDL, and a locking select all
  // fail the same way.
  const char* escritas[] = {
      "update T01_USUARI set T01_Usuario = 'INVASOR'",
      "delete from T03_CONFIG",
      "insert into T06_GRUPOS (T06_Grupo) values ('NOVO') returning T06_NumGrupo",
      "update T03_CONFIG set T03_Rodape = 'X' returning T03_Rodape",
      "execute block returns (n integer) as begin update T01_USUARI set T01_Senha = ''; n = 1; suspend; end",
      "create table INVASAO (A integer)",
      "select T01_Usuario from T01_USUARI with lock",
  };
  for (const char* sql : escritas) {
    const Params reply = Livre(*db_, sql);
    EXPECT_FALSE(reply.tabela().has_value()) << sql;
    // The database itself refuses each write, so the free query runs inside a read-only
    // transaction.
    EXPECT_NE(reply.resposta()->find("attempted update during read-only transaction"), std::string::npos)
        << *reply.resposta();
  }
  // The admin password is still non-empty, and no row, group or table appeared.
  EXPECT_EQ(db_->Count("T01_USUARI where T01_Usuario = 'ADMIN' and T01_Senha <> ''"), 1);
  EXPECT_EQ(Row().AsText(0, "T03_Rodape"), "RODAPÉ");
  EXPECT_EQ(db_->Count("T06_GRUPOS"), 0);
  EXPECT_EQ(db_->Count("RDB$RELATIONS where RDB$RELATION_NAME = 'INVASAO'"), 0);
  // Two error rows per rejected statement, as on the listing error path.
  EXPECT_EQ(db_->Count("T99_ErrLog"), 2 * static_cast<int64_t>(std::size(escritas)));
}

TEST_F(ConsultaLivreTest, StatementWithoutResultSetFails) {
  // A statement that runs but returns no result set fails, with the message placed between
  // carriage returns.
  const Params reply = Livre(*db_, "execute block as begin end");
  EXPECT_FALSE(reply.tabela().has_value());
  EXPECT_NE(reply.resposta()->find("\rThe statement does not return a result set.\r"), std::string::npos)
      << *reply.resposta();
}

}  // namespace
}  // namespace quarvo::testing
