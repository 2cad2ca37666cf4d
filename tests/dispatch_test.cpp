// The seven events through the real dispatcher: flags outside the tables,
// every error path with its reply, screen lines and error rows.
#include <gtest/gtest.h>

#include "store/errors.h"
#include "tests/db_fixture.h"

namespace quarvo::testing {
namespace {

// Drives the event service in the same process against one scratch database shared by the whole
// suite. For each event it checks the reply, the lines that reach the host's screen and the rows
// written to T99_ErrLog. SetUp empties T99_ErrLog and the host's lines before each test, so those
// counts start from zero in every test. Other tables and the host's access counter are not reset,
// so what one test writes stays visible to the next. Two tests build an EventService by hand, to
// supply a custom table source or a database path that does not exist.
constexpr char kGroup[] = "DWServerEventsTAB_GERAL";
constexpr char kSeparator[] = "-----------------------------------------------------";

class DispatchTest : public ::testing::Test {
 protected:
  // The database is created before the first test and deleted after the last, so changes to tables
  // other than T99_ErrLog carry over between tests.
  static void SetUpTestSuite() { db_ = new ScratchDatabase(); }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override {
    // Error rows and screen lines from earlier tests would otherwise add to the counts each test
    // checks.
    db_->Execute("delete from T99_ErrLog");
    db_->host().ClearLines();
  }
  static ScratchDatabase* db_;
};
ScratchDatabase* DispatchTest::db_ = nullptr;

TEST_F(DispatchTest, ConsultaFlagOutsideTheTable) {
  const Params reply = db_->Call(kGroup, "Consulta",
                                 {{"Flag", Value::Integer(11)}, {"Rotina", Value::Text("FrmGrupos")},
                                  {"Usuario", Value::Text("5")}});
  EXPECT_EQ(*reply.resposta(),
            "Servidor do Banco de Dados do Quarvo 1.2.2 - Porta 7085\r\rErro na consulta na rotina FrmGrupos\r"
            "Erro do servidor. Nenhuma alternativa no flag de consulta.\r\r"
            "Favor enviar a imagem dessa tela p/ suporte@example.com");
  EXPECT_FALSE(reply.tabela().has_value());
  // Three entries, four lines on screen: the first breaks at its carriage return.
  const auto lines = db_->host().Lines();
  ASSERT_EQ(lines.size(), 3u);
  // rfind at position 0 is a prefix check: the line must start with the event name, today's date
  // and a space, and whatever follows is left unchecked.
  EXPECT_EQ(lines[0].rfind("Consulta -> " + FormatDate(Today()) + " ", 0), 0u) << lines[0];
  // The reply text after the carriage return is the error message alone, without the caption and
  // support text that the reply carries.
  EXPECT_NE(lines[0].find(" - \rErro do servidor. Nenhuma alternativa no flag de consulta."), std::string::npos);
  EXPECT_EQ(lines[1], "    Rotina: FrmGrupos   Usuario: 5");
  EXPECT_EQ(lines[2], kSeparator);
  const DataSet rows = db_->Select("select T99_Usuario, T99_Rotina, T99_Descricao from T99_ErrLog");
  ASSERT_EQ(rows.RecordCount(), 1u);
  EXPECT_EQ(rows.AsText(0, "T99_Usuario"), "5");
  EXPECT_EQ(rows.AsText(0, "T99_Rotina"), "FrmGrupos");
  EXPECT_EQ(rows.AsText(0, "T99_Descricao"), "Erro do servidor. Nenhuma alternativa no flag de consulta.");
}

TEST_F(DispatchTest, GravaFlagOutsideTheTableAndUserThatIsNoNumber) {
  // Flag 5 is outside the Grava table, and the user "abc" is not a number, yet the error row still
  // stores it as given.
  const Params reply = db_->Grava(5, Payload({{"X", FieldType::Integer}}, {{Value::Integer(1)}}), "abc");
  EXPECT_EQ(*reply.resposta(), "Erro do servidor. Nenhuma alternativa no flag de gravação.");
  const auto lines = db_->host().Lines();
  ASSERT_EQ(lines.size(), 1u);
  // A Grava error writes one screen line, where the Consulta error above writes three entries.
  EXPECT_EQ(lines[0].rfind("Grava --> ", 0), 0u);
  EXPECT_EQ(db_->Count("T99_ErrLog where T99_Usuario = 'abc'"), 1);
}

TEST_F(DispatchTest, ExcluiFlagOutsideTheTableIsAReplyOnly) {
  // An unknown Exclui flag only replies: it writes no screen line and no error row, unlike
  // Consulta and Grava.
  EXPECT_EQ(*db_->Exclui(5, 3).resposta(), "Erro do servidor. Nenhuma alternativa no flag de exclusão.");
  EXPECT_TRUE(db_->host().Lines().empty());
  EXPECT_EQ(db_->Count("T99_ErrLog"), 0);
}

TEST_F(DispatchTest, PayloadThatCannotBeLoadedTakesTheGravaErrorPath) {
  // A table source whose Load always throws stands for a payload that cannot be read. Empty
  // returns false so the payload is not taken as empty, and the failure has to come from Load.
  class Broken : public TableSource {
   public:
    DataSet Load() const override { throw Error("Tabela: linha 1, campo T06_Grupo: esperado texto."); }
    bool Empty() const override { return false; }
  };
  Params params(*FindEvent(kGroup, "Grava"));
  params.SetIn("Flag", Value::Integer(6));
  params.SetInTable("Tabela", std::make_shared<Broken>());
  // The connection factory points at the scratch database, so the error row lands where the counts
  // below look.
  EventService events(db_->host(), db_->pool(), [&] { return ConnectionParams{db_->path()}; });
  events.Call(params);
  // The exception's message becomes the reply word for word, and no group reaches T06_GRUPOS.
  EXPECT_EQ(*params.resposta(), "Tabela: linha 1, campo T06_Grupo: esperado texto.");
  EXPECT_EQ(db_->host().Lines().size(), 1u);
  EXPECT_EQ(db_->Count("T99_ErrLog"), 1);
  EXPECT_EQ(db_->Count("T06_GRUPOS"), 0);
}

TEST_F(DispatchTest, PayloadWithoutRowsIsAClearReplyAndWritesNothing) {
  // The payload has columns but zero rows. The save is refused with its own message, yet it still
  // counts as an error and leaves one row in T99_ErrLog.
  const Params reply = db_->Grava(6, Payload({{"T06_NumGrupo", FieldType::Integer}, {"T06_Grupo", FieldType::Text}}, {}));
  EXPECT_EQ(*reply.resposta(), "A tabela enviada não tem o registro a gravar.");
  EXPECT_EQ(db_->Count("T06_GRUPOS"), 0);
  EXPECT_EQ(db_->Count("T99_ErrLog"), 1);
}

TEST_F(DispatchTest, ErrorLogListingSucceedsWithATableAndNoReply) {
  // Flag 11 fails and writes one error row dated today, so the listing for today's range holds
  // exactly that row.
  db_->Consulta(11);
  const Params reply = db_->Consulta(98, {{"Data1", Value::OfDate(Today())}, {"Data2", Value::OfDate(Today())}});
  EXPECT_FALSE(reply.resposta().has_value());
  ASSERT_TRUE(reply.tabela().has_value());
  EXPECT_EQ(reply.tabela()->RecordCount(), 1u);
}

TEST_F(DispatchTest, EveryRequestCountsOnceWhateverItsOutcome) {
  // SetUp does not reset the counter, so the check compares against its value at the start of this
  // test.
  const int64_t before = db_->host().Acessos();
  db_->Consulta(11);
  db_->Consulta(98);
  // Failing calls count too: the unknown flag 11, the Exclui with the unknown flag 5 and a
  // ValidaUsuario without a password each add one.
  db_->Exclui(5, 1);
  db_->Call("DWServerEventsT01_USUARI", "ValidaUsuario", {{"Usuario", Value::Text("x")}});
  EXPECT_EQ(db_->host().Acessos(), before + 4);
}

TEST_F(DispatchTest, ValidaUsuario) {
  auto valida = [&](const std::string& usuario, const std::string& senha) {
    return *db_->Call("DWServerEventsT01_USUARI", "ValidaUsuario",
                      {{"Usuario", Value::Text(usuario)}, {"Senha", Value::Text(senha)}})
                .resposta();
  };
  EXPECT_EQ(valida("ADMIN", kSenhaAdmin), "1");
  EXPECT_EQ(valida("admin", kSenhaAdmin), "1");  // names compare without case
  EXPECT_EQ(valida("ADMIN", "SEGREDO-DO-ADMIN"), "ERRO");  // passwords do not
  EXPECT_EQ(valida("NINGUEM", kSenhaAdmin), "ERRO");
  // A deactivated user is refused even with the right password, and so is a user with a deletion
  // date.
  db_->Execute("update T01_USUARI set T01_Desativado = true where T01_NumUsuario = 1");
  EXPECT_EQ(valida("ADMIN", kSenhaAdmin), "ERRO");
  db_->Execute("update T01_USUARI set T01_Desativado = false, T01_Exclusao = current_date where T01_NumUsuario = 1");
  EXPECT_EQ(valida("ADMIN", kSenhaAdmin), "ERRO");
  // This restores the admin row, because later tests in the suite share the database.
  db_->Execute("update T01_USUARI set T01_Exclusao = null where T01_NumUsuario = 1");
  // Refused logins are plain replies, and none of them writes a screen line.
  EXPECT_TRUE(db_->host().Lines().empty());
}

TEST_F(DispatchTest, MissingDatabaseGivesEachEventsErrorReply) {
  FakeHost host;
  // No database can exist at this path, so every connection attempt fails.
  host.SetLocalDB("/nao/existe/Quarvo.FDB");
  ConnectionPool pool;
  EventService events(host, pool, [&] { return ConnectionParams{host.LocalDB()}; });
  // Builds Params from the event's declaration, sets the given inputs and dispatches. It returns
  // the reply, or an empty string when no reply was set.
  auto call = [&](const char* group, const char* event, std::vector<std::pair<std::string, Value>> in) {
    Params params(*FindEvent(group, event));
    for (auto& [k, v] : in) params.SetIn(k, v);
    events.Call(params);
    return params.resposta().value_or("");
  };
  EXPECT_EQ(call("DWServerEventsT01_USUARI", "ValidaUsuario", {}).rfind("Ocorreu um erro na consulta no banco de dados.\r", 0), 0u);
  EXPECT_NE(call(kGroup, "Consulta", {{"Flag", Value::Integer(6)}}).find("Erro na consulta na rotina"), std::string::npos);
  // Exclui's failure text is not fixed here; it only must differ from the success reply OK.
  EXPECT_NE(call(kGroup, "Exclui", {{"Flag", Value::Integer(6)}, {"Numero", Value::Integer(1)}}), "OK");
  // each failure that writes an error row could not write it: two more lines each, nothing raised
  EXPECT_GE(host.Lines().size(), 6u);
}

}  // namespace
}  // namespace quarvo::testing
