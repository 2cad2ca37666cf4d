// Employees, through the real dispatcher: employee 0 of a new database is an
// ordinary record, and a delete is held back by live exits and open loans only.
#include <gtest/gtest.h>

#include <thread>

#include "tests/db_fixture.h"

namespace quarvo::testing {
namespace {

constexpr char kNomeUsado[] = "Um funcionário com este nome já foi cadastrado anteriormente.";
// The closing sentence shared by both delete refusals below.
constexpr char kPodeDesativar[] = "Por este motivo a exclusão não poderá ser realizada. Mas você pode desativá-lo.";

DataSet Funcionario(int32_t numero, const std::string& nome, bool desativado = false) {
  return Payload({{"T22_NumFunc", FieldType::Integer}, {"T22_Funcionario", FieldType::Text}, {"T22_Desativado", FieldType::Boolean}},
                 {{Value::Integer(numero), Value::Text(nome), Value::Boolean(desativado)}});
}

std::vector<std::string> Nomes(const Params& reply) {
  std::vector<std::string> nomes;
  for (const auto& row : reply.tabela()->rows()) nomes.push_back(row.at(1).AsText());
  return nomes;
}

// Not a gtest fixture itself. It gives both fixtures below their own database and static helpers,
// with group 1 and material 1, which the exit and loan item rows refer to.
class FuncionariosTestBase {
 protected:
  static constexpr int32_t kMaterial = 1;

  static void CreateDatabase() {
    db_ = new ScratchDatabase();
    db_->Execute("insert into T06_GRUPOS (T06_NumGrupo, T06_Grupo) values (1, 'FERRAMENTAS')");
    db_->Execute("insert into T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material) values (1, 1, 'MARTELO')");
  }
  static void DropDatabase() {
    delete db_;
    db_ = nullptr;
  }
  // Back to a new database's employees: only employee 0, as init-db made it.
  static void Clean() {
    for (const char* table : {"T21_EMPRE2", "T20_EMPRE1", "T17_SAIDA2", "T16_SAIDA1", "T15_REQUI2", "T14_REQUI1",
                              "T98_TABLOG", "T99_ErrLog"}) {
      db_->Execute(std::string("delete from ") + table);
    }
    // Employee 0 stays. The update restores its name and clears its inactive and delete marks, so
    // a test that deletes it (as the first test does) does not affect the next one.
    db_->Execute("delete from T22_FUNCIO where T22_NumFunc <> 0");
    db_->Execute(
        "update T22_FUNCIO set T22_Funcionario = 'FUNCIONÁRIO NÃO INFORMADO', T22_Desativado = false,"
        " T22_Exclusao = null, T22_ExcluidoPor = 0 where T22_NumFunc = 0");
    db_->host().ClearLines();
  }
  // Static so the tests of both fixtures reach it through the base.
  static std::string Save(int32_t numero, const std::string& nome, bool desativado = false) {
    return *db_->Grava(22, Funcionario(numero, nome, desativado), "3").resposta();
  }
  static ScratchDatabase* db_;
};
ScratchDatabase* FuncionariosTestBase::db_ = nullptr;

// The base supplies the database and helpers; ::testing::Test supplies the hooks that call them.
class FuncionariosTest : public FuncionariosTestBase, public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CreateDatabase(); }
  static void TearDownTestSuite() { DropDatabase(); }
  void SetUp() override { Clean(); }
};

TEST_F(FuncionariosTest, EmployeeZeroIsAnOrdinaryRecord) {
  EXPECT_EQ(Nomes(db_->Consulta(22)), (std::vector<std::string>{"FUNCIONÁRIO NÃO INFORMADO"}));
  // Editing number 1 to an unaccented, lowercase copy of employee 0's name is refused, so employee
  // 0's name takes part in the duplicate check.
  EXPECT_EQ(*db_->Grava(22, Funcionario(1, "funcionario nao informado")).resposta(), kNomeUsado);
  EXPECT_NE(Save(0, "JOÃO"), "0");  // number 0 in the payload means a new employee, not employee 0
  // Employee 0 can be deleted like any other, by user 2 here.
  EXPECT_EQ(*db_->Exclui(22, 0, 2).resposta(), "OK");
  EXPECT_EQ(db_->Count("T22_FUNCIO where T22_NumFunc = 0 and T22_Exclusao = current_date and T22_ExcluidoPor = 2"), 1);
  EXPECT_EQ(Nomes(db_->Consulta(22)), (std::vector<std::string>{"JOÃO"}));
}

TEST_F(FuncionariosTest, ListsByNameLeavingOutInactiveAndDeleted) {
  Save(0, "PEDRO");
  Save(0, "ANA");
  Save(std::stoi(Save(0, "JOSÉ")), "JOSÉ", true);
  db_->Exclui(22, std::stoi(Save(0, "MARIA")));

  // Employee 0 sorts by its name, between ANA and PEDRO.
  EXPECT_EQ(Nomes(db_->Consulta(22)), (std::vector<std::string>{"ANA", "FUNCIONÁRIO NÃO INFORMADO", "PEDRO"}));
  EXPECT_EQ(Nomes(db_->Consulta(22, {{"Desativados", Value::Boolean(true)}})),
            (std::vector<std::string>{"ANA", "FUNCIONÁRIO NÃO INFORMADO", "JOSÉ", "PEDRO"}));
  // Filtro and Desativados combine: "jose" finds the inactive JOSÉ.
  EXPECT_EQ(Nomes(db_->Consulta(22, {{"Filtro", Value::Text("jose")}, {"Desativados", Value::Boolean(true)}})),
            (std::vector<std::string>{"JOSÉ"}));
  EXPECT_TRUE(Nomes(db_->Consulta(22, {{"Filtro", Value::Text(" EDRO")}})).empty());
  // A blanks-only filter lists all three active employees.
  EXPECT_EQ(Nomes(db_->Consulta(22, {{"Filtro", Value::Text("   ")}})).size(), 3u);
}

TEST_F(FuncionariosTest, AuditTextsIncludingTheDeletesTwoBlanks) {
  const std::string numero = Save(0, "ANA", /*desativado=*/true);
  EXPECT_EQ(db_->Count("T22_FUNCIO where T22_Funcionario = 'ANA' and not T22_Desativado"), 1);
  EXPECT_EQ(Save(std::stoi(numero), "ANA PAULA"), numero);
  EXPECT_EQ(*db_->Exclui(22, std::stoi(numero), 1).resposta(), "OK");
  const DataSet log = db_->Select("select T98_Tabela, T98_Descricao from T98_TABLOG order by T98_NumLog");
  ASSERT_EQ(log.RecordCount(), 3u);
  EXPECT_EQ(log.AsText(0, "T98_Descricao"), "Incluiu Funcionário ANA");
  EXPECT_EQ(log.AsText(1, "T98_Descricao"), "Alterou Funcionário ANA PAULA");
  // The delete text has two blanks before the padded number: number "12" gives "Excluiu
  // Funcionário  00012".
  EXPECT_EQ(log.AsText(2, "T98_Descricao"), "Excluiu Funcionário  " + std::string(5 - numero.size(), '0') + numero);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(log.AsText(i, "T98_Tabela"), "Funcionário");
}

TEST_F(FuncionariosTest, TooLongOrUnstorableNameIsAClearErrorAndWritesNothing) {
  for (const std::string& nome : {std::string(41, 'F'), std::string("ANA €")}) {
    const std::string reply = *db_->Grava(22, Funcionario(0, nome)).resposta();
    EXPECT_FALSE(reply.empty());
    EXPECT_FALSE(IsNumber(reply)) << reply;
  }
  // Only employee 0 remains.
  EXPECT_EQ(db_->Count("T22_FUNCIO"), 1);
  EXPECT_EQ(db_->Count("T98_TABLOG"), 0);
}

TEST_F(FuncionariosTest, ParallelSavesOfOneNewNameStoreItOnce) {
  const std::vector<std::string> replies =
      db_->GravaEmParalelo(22, 6, [](int i) { return Funcionario(0, i % 2 ? "José" : "JOSE"); });
  EXPECT_EQ(CountStored(replies, kNomeUsado), 1);
  // Employee 0 is left out, so this counts only the new employee.
  EXPECT_EQ(db_->Count("T22_FUNCIO where T22_NumFunc <> 0"), 1);
}

// What the employee is named on, and what deleting them replies.
struct UsoCase {
  // The name is also used as the test-instance name by the generator at the end.
  const char* nome;
  std::vector<std::string> statements;  // {F} stands for the employee's number
  std::string resposta;
};

// The exit goes to cost centre 1, which the parameterized suite inserts, and user 1; {F} is later
// replaced by the employee's number.
std::string Saida(int numero, bool excluida = false) {
  return "insert into T16_SAIDA1 (T16_NumSaida, T16_NumCC, T16_NumUsuario, T16_NumFunc, T16_Exclusao) values (" +
         std::to_string(numero) + ", 1, 1, {F}, " + (excluida ? "current_date" : "null") + ")";
}
// An item of exit numero for material 1; excluido dates the item as deleted.
std::string ItemSaida(int numero, bool excluido = false) {
  return "insert into T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Valor, T17_Exclusao) values (" +
         std::to_string(numero) + ", 1, 1, 1, " + (excluido ? "current_date" : "null") + ")";
}
// A loan header for user 1 and employee {F}; excluido dates it.
std::string Emprestimo(int numero, bool excluido = false) {
  return "insert into T20_EMPRE1 (T20_NumEmprest, T20_NumUsuario, T20_NumFunc, T20_Exclusao) values (" +
         std::to_string(numero) + ", 1, {F}, " + (excluido ? "current_date" : "null") + ")";
}
// devolvido dates T21_Devolucao (item returned); excluido dates the item as deleted.
std::string ItemEmprestimo(int numero, bool devolvido, bool excluido = false) {
  return "insert into T21_EMPRE2 (T21_NumEmprest, T21_NumMaterial, T21_Qtd, T21_Devolucao, T21_Exclusao) values (" +
         std::to_string(numero) + ", 1, 1, " + (devolvido ? "current_date" : "null") + ", " +
         (excluido ? "current_date" : "null") + ")";
}

// The exit number is padded to six digits: 7 gives "000007".
const std::string kNaSaida7 = "Este funcionário foi utilizado no cadastro de saídas de materiais\rpela nota 000007 (podendo haver outras).\r" +
                              std::string(kPodeDesativar);
const std::string kEmprestimo9 =
    "Este funcionário possui empréstimo em aberto, através \rda nota 000009 (podendo haver outros empréstimos).\r" +
    std::string(kPodeDesativar);

// Cases: a live exit with a live item refuses, but a deleted exit or a deleted item does not. A
// loan with a live, unreturned item refuses, while one fully returned, deleted, or whose only open
// item is deleted does not. With both a live exit and an open loan, the exit message is given. A
// requisition alone never refuses.
const UsoCase kUsos[] = {
    {"NadaOEnvolve", {}, "OK"},
    {"SaidaViva", {Saida(7), ItemSaida(7)}, kNaSaida7},
    {"SaidaExcluida", {Saida(7, true), ItemSaida(7)}, "OK"},
    {"SaidaDeItensExcluidos", {Saida(7), ItemSaida(7, true)}, "OK"},
    {"EmprestimoEmAberto", {Emprestimo(9), ItemEmprestimo(9, false), ItemEmprestimo(9, true)}, kEmprestimo9},
    {"EmprestimoTodoDevolvido", {Emprestimo(9), ItemEmprestimo(9, true), ItemEmprestimo(9, true)}, "OK"},
    {"EmprestimoExcluido", {Emprestimo(9, true), ItemEmprestimo(9, false)}, "OK"},
    {"ItemDeEmprestimoExcluido", {Emprestimo(9), ItemEmprestimo(9, false, true)}, "OK"},
    {"SaidaAntesDoEmprestimo", {Emprestimo(9), ItemEmprestimo(9, false), Saida(7), ItemSaida(7)}, kNaSaida7},
    {"SoRequisicao",
     {"insert into T14_REQUI1 (T14_NumRequis, T14_NumUsuario, T14_NumFunc) values (5, 1, {F})",
      "insert into T15_REQUI2 (T15_NumRequis, T15_NumMaterial, T15_Qtd) values (5, 1, 1)"},
     "OK"},
};

class FuncionarioEmUsoTest : public FuncionariosTestBase, public ::testing::TestWithParam<UsoCase> {
 protected:
  static void SetUpTestSuite() {
    CreateDatabase();
    // Cost centre 1 is created for the exits that the cases insert.
    db_->Execute("insert into T07_CENCUS (T07_NumCC, T07_CentroCusto) values (1, 'OFICINA')");
  }
  static void TearDownTestSuite() { DropDatabase(); }
  void SetUp() override { Clean(); }
};

TEST_P(FuncionarioEmUsoTest, DeleteRepliesAndChangesOnlyWhenFree) {
  const std::string numero = Save(0, "ANA");
  // sql is a copy, so replacing {F} leaves the shared case untouched. Only the first {F} is
  // replaced, and each statement holds at most one.
  for (std::string sql : GetParam().statements) {
    if (const auto at = sql.find("{F}"); at != std::string::npos) sql.replace(at, 3, numero);
    db_->Execute(sql);
  }
  const std::string& esperada = GetParam().resposta;
  EXPECT_EQ(*db_->Exclui(22, std::stoi(numero)).resposta(), esperada);
  // Whether the delete went through follows from the expected reply; the row and audit checks
  // depend on it.
  const bool excluiu = esperada == "OK";
  EXPECT_EQ(db_->Count("T22_FUNCIO where T22_Exclusao is not null"), excluiu ? 1 : 0);
  EXPECT_EQ(db_->Count("T98_TABLOG where T98_Descricao starting 'Excluiu'"), excluiu ? 1 : 0);
  // A refusal is the reply, not a failure: nothing on screen, no error row.
  EXPECT_TRUE(db_->host().Lines().empty());
  EXPECT_EQ(db_->Count("T99_ErrLog"), 0);
}

// Instances are named after each case's nome, such as SaidaViva; gtest requires these names to be
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Casos, FuncionarioEmUsoTest, ::testing::ValuesIn(kUsos),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace quarvo::testing
