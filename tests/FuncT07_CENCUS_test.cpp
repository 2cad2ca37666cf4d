// Cost centres, through the real dispatcher. Their one difference from the
// other registers: a refused or failed delete is raised, so it is also logged.
#include <gtest/gtest.h>

#include <thread>

#include "tests/db_fixture.h"

namespace quarvo::testing {
namespace {

// The reply for a cost centre charged on a live exit. It is checked both as the reply and inside
// the host line.
constexpr char kEmUso[] =
    "Este centro de custo está sendo utilizado no cadastro de saídas.\r"
    "Por este motivo a exclusão não poderá ser realizada.";
constexpr char kNomeUsado[] = "Um centro de custo com esta descrição já foi cadastrado anteriormente.";

DataSet CentroCusto(int32_t numero, const std::string& nome, bool desativado = false) {
  return Payload({{"T07_NumCC", FieldType::Integer}, {"T07_CentroCusto", FieldType::Text}, {"T07_Desativado", FieldType::Boolean}},
                 {{Value::Integer(numero), Value::Text(nome), Value::Boolean(desativado)}});
}

std::vector<std::string> Nomes(const Params& reply) {
  std::vector<std::string> nomes;
  for (const auto& row : reply.tabela()->rows()) nomes.push_back(row.at(1).AsText());
  return nomes;
}

// One ScratchDatabase is shared by the suite. SetUp clears exit items, then exits, then cost
// centres and both logs, so no exit left by an earlier test holds a delete back.
class CentrosCustoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new ScratchDatabase(); }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override {
    db_->Execute("delete from T17_SAIDA2");
    db_->Execute("delete from T16_SAIDA1");
    db_->Execute("delete from T07_CENCUS");
    db_->Execute("delete from T98_TABLOG");
    db_->Execute("delete from T99_ErrLog");
    db_->host().ClearLines();
  }
  std::string Save(int32_t numero, const std::string& nome, bool desativado = false) {
    return *db_->Grava(7, CentroCusto(numero, nome, desativado), "3").resposta();
  }
  // An exit charged to the cost centre; `excluida` dates it.
  void Saida(int32_t numero, int32_t centro, bool excluida = false) {
    // The exit is written for user 1 and employee 0. excluida picks current_date or null for
    // T16_Exclusao.
    db_->Execute("insert into T16_SAIDA1 (T16_NumSaida, T16_NumCC, T16_NumUsuario, T16_NumFunc, T16_Exclusao) values (" +
                 std::to_string(numero) + ", " + std::to_string(centro) + ", 1, 0, " +
                 (excluida ? "current_date" : "null") + ")");
  }
  static ScratchDatabase* db_;
};
ScratchDatabase* CentrosCustoTest::db_ = nullptr;

TEST_F(CentrosCustoTest, ListsByNameLeavingOutInactiveAndDeleted) {
  Save(0, "OFICINA");
  Save(0, "ADMINISTRAÇÃO");
  // The inner Save creates OBRA CENTRO, and the outer Save edits it under that number to make it
  // inactive.
  Save(std::stoi(Save(0, "OBRA CENTRO")), "OBRA CENTRO", true);
  // OBRA NORTE is saved and then deleted, so no listing shows it, not even with Desativados.
  db_->Exclui(7, std::stoi(Save(0, "OBRA NORTE")));

  EXPECT_EQ(Nomes(db_->Consulta(7)), (std::vector<std::string>{"ADMINISTRAÇÃO", "OFICINA"}));
  EXPECT_EQ(Nomes(db_->Consulta(7, {{"Desativados", Value::Boolean(true)}})),
            (std::vector<std::string>{"ADMINISTRAÇÃO", "OBRA CENTRO", "OFICINA"}));
  EXPECT_EQ(Nomes(db_->Consulta(7, {{"Filtro", Value::Text("administracao")}})),
            (std::vector<std::string>{"ADMINISTRAÇÃO"}));
  // A filter of blanks only lists both active centres.
  EXPECT_EQ(Nomes(db_->Consulta(7, {{"Filtro", Value::Text("  ")}})).size(), 2u);
  // The leading blank is kept; in OFICINA the letter before "FICINA" is "O", not a blank, so
  // nothing matches.
  EXPECT_TRUE(Nomes(db_->Consulta(7, {{"Filtro", Value::Text(" FICINA")}})).empty());

  const Params todos = db_->Consulta(7);
  const DataSet& lista = *todos.tabela();
  // The list has exactly three columns: number, name, flag. This is why Nomes reads column 1.
  ASSERT_EQ(lista.fields().size(), 3u);
  EXPECT_EQ(lista.FieldIndex("T07_NumCC"), 0);
  EXPECT_EQ(lista.FieldIndex("T07_CentroCusto"), 1);
  EXPECT_EQ(lista.FieldIndex("T07_Desativado"), 2);
}

TEST_F(CentrosCustoTest, SaveAndDeleteAreAuditedUnderTheirNumber) {
  // The next number the database hands out is 12.
  db_->Select("select gen_id(GEN07_CENCUS, 11 - gen_id(GEN07_CENCUS, 0)) from rdb$database");
  // A new record is stored active even though desativado is true.
  EXPECT_EQ(Save(0, "OFICINA", /*desativado=*/true), "12");
  EXPECT_EQ(db_->Count("T07_CENCUS where T07_NumCC = 12 and not T07_Desativado"), 1);
  // An edit does apply desativado, and it renames the record.
  EXPECT_EQ(Save(12, "OFICINA MECÂNICA", true), "12");
  EXPECT_EQ(db_->Count("T07_CENCUS where T07_NumCC = 12 and T07_Desativado"), 1);
  EXPECT_EQ(*db_->Exclui(7, 12, 2).resposta(), "OK");
  EXPECT_EQ(db_->Count("T07_CENCUS where T07_Exclusao = current_date and T07_ExcluidoPor = 2"), 1);

  const DataSet log =
      db_->Select("select T98_Chave, T98_NumUsuario, T98_Tabela, T98_Descricao from T98_TABLOG order by T98_NumLog");
  // Three audit rows, all keyed 12: insert and edit by user 3, then the delete by user 2, whose
  // text pads 12 to "00012".
  ASSERT_EQ(log.RecordCount(), 3u);
  const char* descricoes[] = {"Incluiu Centro de Custo OFICINA", "Alterou Centro de Custo OFICINA MECÂNICA",
                              "Excluiu Centro de Custo 00012"};
  const int usuarios[] = {3, 3, 2};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(log.AsText(i, "T98_Descricao"), descricoes[i]);
    EXPECT_EQ(log.AsText(i, "T98_Tabela"), "Centro de Custo");
    EXPECT_EQ(log.AsInteger(i, "T98_Chave"), 12);
    EXPECT_EQ(log.AsInteger(i, "T98_NumUsuario"), usuarios[i]);
  }
}

TEST_F(CentrosCustoTest, NameInForceIsRefusedDeletedNameIsFree) {
  Save(0, "Administração");
  // OBRA is inactive and PORTARIA is deleted. The audit count is taken only after this setup.
  Save(std::stoi(Save(0, "OBRA")), "OBRA", true);
  db_->Exclui(7, std::stoi(Save(0, "PORTARIA")));
  const int64_t audit = db_->Count("T98_TABLOG");
  // Case and accent variants of Administração are refused, and so is the inactive OBRA's name.
  for (const char* nome : {"ADMINISTRACAO", "administração", "obra"}) {
    EXPECT_EQ(*db_->Grava(7, CentroCusto(0, nome)).resposta(), kNomeUsado) << nome;
  }
  // Three rows: Administração, OBRA, and the deleted PORTARIA, which still has its row.
  EXPECT_EQ(db_->Count("T07_CENCUS"), 3);
  EXPECT_EQ(db_->Count("T98_TABLOG"), audit);
  // Deleting PORTARIA freed its name, so saving it again returns a number.
  EXPECT_TRUE(IsNumber(Save(0, "PORTARIA")));
}

TEST_F(CentrosCustoTest, DeleteInUseIsRaisedLoggedAndChangesNothing) {
  const int32_t centro = std::stoi(Save(0, "OFICINA"));
  Saida(7, centro);
  // The call goes straight to the event with named parameters, so a user name ("MARIA") can be
  // sent and found later in T99_Usuario.
  const Params reply = db_->Call("DWServerEventsTAB_GERAL", "Exclui",
                                 {{"Flag", Value::Integer(7)}, {"Numero", Value::Integer(centro)},
                                  {"NumUsuario", Value::Integer(1)}, {"Usuario", Value::Text("MARIA")}});
  EXPECT_EQ(*reply.resposta(), kEmUso);
  // A null date and ExcluidoPor 0 show the record was not touched.
  EXPECT_EQ(db_->Count("T07_CENCUS where T07_Exclusao is null and T07_ExcluidoPor = 0"), 1);
  EXPECT_EQ(db_->Count("T98_TABLOG where T98_Descricao starting 'Excluiu'"), 0);
  // Unlike a group's refusal, this one reaches the screen log and the error log.
  const std::vector<std::string> lines = db_->host().Lines();
  ASSERT_EQ(lines.size(), 1u);
  // rfind(..., 0) == 0 checks that the line starts with "Exclui --> ".
  EXPECT_EQ(lines[0].rfind("Exclui --> ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(kEmUso), std::string::npos) << lines[0];
  EXPECT_EQ(db_->Count("T99_ErrLog where T99_Usuario = 'MARIA'"), 1);
}

TEST_F(CentrosCustoTest, DeletedExitsDoNotHoldTheDeleteBack) {
  const int32_t centro = std::stoi(Save(0, "OFICINA"));
  // The only exit is dated as deleted, so it does not count as use.
  Saida(7, centro, /*excluida=*/true);
  EXPECT_EQ(*db_->Exclui(7, centro).resposta(), "OK");
  EXPECT_EQ(*db_->Exclui(7, 4242).resposta(), "OK");  // no such record: still OK and audited
  EXPECT_EQ(db_->Count("T98_TABLOG where T98_Descricao = 'Excluiu Centro de Custo 04242'"), 1);
  // Neither delete was refused, so the host has no lines.
  EXPECT_TRUE(db_->host().Lines().empty());
}

TEST_F(CentrosCustoTest, TooLongOrUnstorableNameIsAClearErrorAndWritesNothing) {
  // One name is 41 characters long and the other holds an unstorable "€". Both replies must be
  // non-numeric, and nothing may be written.
  for (const std::string& nome : {std::string(41, 'C'), std::string("OFICINA €")}) {
    const std::string reply = *db_->Grava(7, CentroCusto(0, nome)).resposta();
    EXPECT_FALSE(reply.empty());
    EXPECT_FALSE(IsNumber(reply)) << reply;
  }
  EXPECT_EQ(db_->Count("T07_CENCUS"), 0);
  EXPECT_EQ(db_->Count("T98_TABLOG"), 0);
}

TEST_F(CentrosCustoTest, ParallelSavesOfOneNewNameStoreItOnce) {
  const std::vector<std::string> replies =
      db_->GravaEmParalelo(7, 6, [](int i) { return CentroCusto(0, i % 2 ? "Portaria" : "PORTARIA"); });
  EXPECT_EQ(CountStored(replies, kNomeUsado), 1);
  EXPECT_EQ(db_->Count("T07_CENCUS"), 1);
}

}  // namespace
}  // namespace quarvo::testing
