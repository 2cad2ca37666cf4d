// Users, their passwords and their rights, through the real dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "maintenance/FuncFERRAMENTAS.h"
#include "tests/db_fixture.h"

namespace quarvo::testing {
namespace {

// Dispatcher group of the login and password-change events that Login and ChangePassword call
// directly, outside the Grava/Consulta/Exclui paths.
constexpr char kGrupo[] = "DWServerEventsT01_USUARI";

// A one-row payload in the user form's shape. The tests pass numero 0 to ask for a new user, whose
// number comes back as the reply, and a known number to edit that user.
DataSet Usuario(int32_t numero, const std::string& nome, const std::string& senha, bool desativado = false) {
  return Payload({{"T01_NumUsuario", FieldType::Integer},
                  {"T01_Usuario", FieldType::Text},
                  {"T01_Senha", FieldType::Text},
                  {"T01_Desativado", FieldType::Boolean}},
                 {{Value::Integer(numero), Value::Text(nome), Value::Text(senha), Value::Boolean(desativado)}});
}

// Builds one row per option, each carrying the same user number. The rights tests show that only
// rows with Check true end up stored.
DataSet Direitos(int32_t usuario, const std::vector<std::pair<std::string, bool>>& opcoes) {
  std::vector<DataSet::Row> rows;
  for (const auto& [opcao, check] : opcoes) rows.push_back({Value::Integer(usuario), Value::Text(opcao), Value::Boolean(check)});
  return Payload({{"NumUsuario", FieldType::Integer}, {"Opcao", FieldType::Text}, {"Check", FieldType::Boolean}},
                 std::move(rows));
}

// All tests share one scratch database made once per suite, so each test depends on SetUp to bring
// it back to a known state, not on a fresh database.
class UsuariosTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new ScratchDatabase(); }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override {
    // Clears the documents that can hold a user, the audit log (T98) and the error log (T99), so
    // the tests' counts of these tables start at zero.
    for (const char* table : {"T02_ACESSO", "T14_REQUI1", "T16_SAIDA1", "T20_EMPRE1", "T98_TABLOG", "T99_ErrLog"}) {
      db_->Execute(std::string("delete from ") + table);
    }
    // User 1 is kept because it is the sender of every save and appears as ADMIN in listings. The
    // tests therefore expect Count("T01_USUARI") to start at 1.
    db_->Execute("delete from T01_USUARI where T01_NumUsuario > 1");
    // Undoes what earlier tests may have done to user 1. DeletingTheAdministratorIsNotRefused
    // deletes it, and without this reset later tests would fail.
    db_->Execute("update T01_USUARI set T01_Exclusao = null, T01_ExcluidoPor = 0, T01_Desativado = false");
    // Each test checks only the host lines it produced itself.
    db_->host().ClearLines();
  }

  // Returns the reply text as it is: the user's number, "JaExiste", or an error message.
  static std::string Save(int32_t numero, const std::string& nome, const std::string& senha, bool desativado = false) {
    return *db_->Grava(1, Usuario(numero, nome, senha, desativado), "7").resposta();
  }
  // The tests read the reply as the user's number on success and "ERRO" on any refusal.
  static std::string Login(const std::string& nome, const std::string& senha) {
    return *db_->Call(kGrupo, "ValidaUsuario", {{"Usuario", Value::Text(nome)}, {"Senha", Value::Text(senha)}}).resposta();
  }
  // The number goes as text so that a value which is no number ("abc") can reach the server.
  static std::string ChangePassword(const std::string& numero, const std::string& atual, const std::string& nova) {
    return *db_->Call(kGrupo, "NovaSenha",
                      {{"NumUsuario", Value::Text(numero)}, {"Senha1", Value::Text(atual)}, {"Senha2", Value::Text(nova)}})
                .resposta();
  }
  // The number is pasted into the SQL, so it must be numeric text such as a number returned by
  // Save.
  static std::string Stored(const std::string& numero) {
    return db_->Select("select T01_Senha from T01_USUARI where T01_NumUsuario = " + numero).AsText(0, "T01_Senha");
  }
  // The options are sorted so that the comparison does not depend on the order in which the reply
  // lists them.
  static std::vector<std::string> Opcoes(const std::string& usuario) {
    std::vector<std::string> opcoes;
    const Params reply = db_->Consulta(2, {{"Filtro", Value::Text(usuario)}});
    for (const auto& row : reply.tabela()->rows()) opcoes.push_back(row.at(0).AsText());
    std::sort(opcoes.begin(), opcoes.end());
    return opcoes;
  }

  static ScratchDatabase* db_;
};
ScratchDatabase* UsuariosTest::db_ = nullptr;

// CARLOS is inactive and DANIEL is deleted. The default listing hides both, and Desativados brings
// back only CARLOS, since a deleted user never shows.
TEST_F(UsuariosTest, ListsUsersInForceByNameWithTheirStoredPassword) {
  const std::string bia = Save(0, "BIA", "b1");
  Save(0, "Ana", "a1");
  Save(0, "CARLOS", "c1", /*desativado=*/true);
  db_->Exclui(1, std::stoi(Save(0, "DANIEL", "d1")));

  auto nomes = [](const Params& reply) {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < reply.tabela()->RecordCount(); ++r) out.push_back(reply.tabela()->AsText(r, "T01_Usuario"));
    return out;
  };
  EXPECT_EQ(nomes(db_->Consulta(1)), (std::vector<std::string>{"ADMIN", "Ana", "BIA"}));
  EXPECT_EQ(nomes(db_->Consulta(1, {{"Desativados", Value::Boolean(true)}})),
            (std::vector<std::string>{"ADMIN", "Ana", "BIA", "CARLOS"}));
  // "an" occurs in "Ana" only when case is ignored. The result also shows that ADMIN, BIA and
  // CARLOS do not match.
  EXPECT_EQ(nomes(db_->Consulta(1, {{"Filtro", Value::Text("an")}})), (std::vector<std::string>{"Ana"}));
  // A filter of blanks acts as no filter: the 3 users in force (ADMIN, Ana, BIA) are listed.
  EXPECT_EQ(nomes(db_->Consulta(1, {{"Filtro", Value::Text("  ")}})).size(), 3u);

  const DataSet lista = *db_->Consulta(1, {{"Filtro", Value::Text("BIA")}}).tabela();
  std::vector<std::string> colunas;
  for (const Field& f : lista.fields()) colunas.push_back(f.name);
  EXPECT_EQ(colunas, (std::vector<std::string>{"T01_NUMUSUARIO", "T01_USUARIO", "T01_DESATIVADO", "T01_SENHA"}));
  EXPECT_EQ(lista.AsText(0, "T01_NumUsuario"), bia);
  // The clients decipher the list's password themselves, with the shared key.
  EXPECT_EQ(CriptografaSenha("D", lista.AsText(0, "T01_Senha"), kChaveTeste), "b1");
}

TEST_F(UsuariosTest, SaveStoresThePasswordEncipheredAtEverySave) {
  const std::string ana = Save(0, "ANA", "minha-senha", /*desativado=*/true);
  ASSERT_TRUE(IsNumber(ana)) << ana;
  EXPECT_EQ(db_->Count("T01_USUARI where T01_Usuario = 'ANA' and T01_Desativado"), 1);  // stored as sent

  std::set<std::string> formas;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Save(std::stoi(ana), "ANA", "minha-senha"), ana);
    const std::string stored = Stored(ana);
    // The stored form is two hex digits per character plus a leading pair. For the 11 characters
    // of "minha-senha" that gives 2 + 22 = 24 digits.
    EXPECT_EQ(stored.size(), 2u + 2u * 11u);
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos) << stored;
    EXPECT_EQ(CriptografaSenha("D", stored, kChaveTeste), "minha-senha");
    formas.insert(stored);
  }
  EXPECT_GT(formas.size(), 1u);  // a random start value: equal forms four times in a row are (almost) impossible
  EXPECT_EQ(Login("ana", "minha-senha"), ana);

  // An empty password is stored as an empty text, not enciphered, and it still logs in.
  EXPECT_EQ(Save(std::stoi(ana), "ANA MARIA", ""), ana);
  EXPECT_EQ(Stored(ana), "");
  EXPECT_EQ(Login("ANA MARIA", ""), ana);
  EXPECT_EQ(Save(4242, "NINGUÉM", "x"), "4242");  // an edit of a missing number changes nothing
  EXPECT_EQ(db_->Count("T01_USUARI"), 2);

  const DataSet log = db_->Select("select T98_Chave, T98_NumUsuario, T98_Tabela, T98_Descricao from T98_TABLOG order by T98_NumLog");
  // The 7 audit rows are 1 insert, 4 re-saves of ANA, the rename to ANA MARIA, and the edit of
  // 4242.
  ASSERT_EQ(log.RecordCount(), 7u);
  EXPECT_EQ(log.AsText(0, "T98_Descricao"), "Incluiu Usuário ANA");
  EXPECT_EQ(log.AsText(5, "T98_Descricao"), "Alterou Usuário ANA MARIA");
  EXPECT_EQ(log.AsInteger(6, "T98_Chave"), 4242);
  for (std::size_t r = 0; r < log.RecordCount(); ++r) {
    EXPECT_EQ(log.AsText(r, "T98_Tabela"), "Usuário");
    EXPECT_EQ(log.AsInteger(r, "T98_NumUsuario"), 1);  // the save is not told who sent it
  }
}

// The duplicate check ignores case and accents ("âna" matches Ana). It also counts inactive users
// (BIA) and the administrator.
TEST_F(UsuariosTest, NameTakenRepliesJaExisteAndWritesNothing) {
  const std::string ana = Save(0, "Ana", "1");
  const std::string bia = Save(0, "BIA", "2", /*desativado=*/true);
  const int64_t audit = db_->Count("T98_TABLOG");
  for (const char* nome : {"ANA", "âna", "bia", "admin"}) {
    EXPECT_EQ(Save(0, nome, "x"), "JaExiste") << nome;
  }
  // Renaming a user to another user's name is refused just like a new user with that name.
  EXPECT_EQ(Save(std::stoi(ana), "BIA", "x"), "JaExiste");
  EXPECT_EQ(Save(std::stoi(ana), "ANA", "nova"), ana);  // its own name is no duplicate
  EXPECT_EQ(db_->Count("T01_USUARI"), 3);
  EXPECT_EQ(db_->Count("T98_TABLOG"), audit + 1);
  // An expected answer, not a failure.
  EXPECT_EQ(db_->Count("T99_ErrLog"), 0);
  EXPECT_TRUE(db_->host().Lines().empty());
}

// A deleted user's name stays in the table but no longer blocks a new user. Login with that name
// then finds only the new user's password.
TEST_F(UsuariosTest, NameOfADeletedUserGoesToANewUserWithItsOwnPassword) {
  const std::string velho = Save(0, "CARLOS", "antiga");
  ASSERT_EQ(*db_->Exclui(1, std::stoi(velho)).resposta(), "OK");
  const std::string novo = Save(0, "CARLOS", "nova");
  ASSERT_TRUE(IsNumber(novo)) << novo;
  EXPECT_NE(novo, velho);
  EXPECT_EQ(Login("CARLOS", "antiga"), "ERRO");
  EXPECT_EQ(Login("CARLOS", "nova"), novo);
}

// The name is too long, holds characters the column may not store, or the enciphered password is
// too long. Each case gives a non-numeric error reply, no user row, no audit row, and one T99 row.
TEST_F(UsuariosTest, WhatTheColumnsCannotHoldIsAClearErrorAndWritesNothing) {
  const struct {
    std::string nome;
    std::string senha;
  } casos[] = {
      {std::string(41, 'A'), "x"},
      {"JOSÉ €", "x"},
      {"LONGA", std::string(100, 's')},  // 202 digits stored, the column holds 200
  };
  for (const auto& caso : casos) {
    const std::string reply = Save(0, caso.nome, caso.senha);
    EXPECT_FALSE(IsNumber(reply)) << reply;
    EXPECT_NE(reply, "JaExiste");
    EXPECT_FALSE(reply.empty());
  }
  EXPECT_EQ(db_->Count("T01_USUARI"), 1);
  EXPECT_EQ(db_->Count("T98_TABLOG"), 0);
  EXPECT_EQ(db_->Count("T99_ErrLog"), 3);
}

// Six concurrent saves of one name differing only in case. The count query with 'ana' matches
// either spelling, so exactly one such row must exist.
TEST_F(UsuariosTest, ParallelSavesOfOneNewNameStoreItOnce) {
  const std::vector<std::string> replies =
      db_->GravaEmParalelo(1, 6, [](int i) { return Usuario(0, i % 2 ? "Ana" : "ANA", "s"); });
  EXPECT_EQ(CountStored(replies, "JaExiste"), 1);
  EXPECT_EQ(db_->Count("T01_USUARI where T01_Usuario = 'ana'"), 1);
}

// The audit rows from saving ANA are removed first so that the final count proves rights saves
// write none.
TEST_F(UsuariosTest, RightsAreReplacedAsAWholeWithoutAudit) {
  const std::string ana = Save(0, "ANA", "s");
  const int32_t n = std::stoi(ana);
  db_->Execute("delete from T98_TABLOG");
  EXPECT_EQ(*db_->Grava(2, Direitos(n, {{"CAD_GRUPOS", true}, {"CAD_MATERIAIS", false}, {"ENTRADAS", true}})).resposta(), "OK");
  EXPECT_EQ(Opcoes(ana), (std::vector<std::string>{"CAD_GRUPOS", "ENTRADAS"}));
  // The second save drops CAD_GRUPOS and ENTRADAS, so a save replaces the whole set of rights
  // rather than merging into it.
  EXPECT_EQ(*db_->Grava(2, Direitos(n, {{"CAD_GRUPOS", false}, {"SAIDAS", true}})).resposta(), "OK");
  EXPECT_EQ(Opcoes(ana), (std::vector<std::string>{"SAIDAS"}));
  EXPECT_EQ(Opcoes("1"), std::vector<std::string>{});  // other users untouched
  EXPECT_EQ(*db_->Grava(2, Direitos(n, {{"SAIDAS", false}})).resposta(), "OK");
  EXPECT_TRUE(Opcoes(ana).empty());
  EXPECT_EQ(db_->Count("T98_TABLOG"), 0);
}

TEST_F(UsuariosTest, FailedRightsSaveKeepsTheRightsItHad) {
  const std::string ana = Save(0, "ANA", "s");
  const int32_t n = std::stoi(ana);
  ASSERT_EQ(*db_->Grava(2, Direitos(n, {{"CAD_GRUPOS", true}})).resposta(), "OK");
  // The second option cannot be stored: the delete of the old rights goes back too.
  const std::string reply = *db_->Grava(2, Direitos(n, {{"SAIDAS", true}, {std::string(41, 'X'), true}})).resposta();
  EXPECT_NE(reply, "OK");
  EXPECT_EQ(Opcoes(ana), (std::vector<std::string>{"CAD_GRUPOS"}));
  EXPECT_EQ(db_->Count("T99_ErrLog"), 1);
}

TEST_F(UsuariosTest, RightsOfAUserNumberThatIsNoNumberTakeTheListingErrorPath) {
  // The rights listing takes the user number from Filtro. "abc" fails its conversion, so the reply
  // carries no table.
  const Params reply = db_->Consulta(2, {{"Filtro", Value::Text("abc")}, {"Rotina", Value::Text("FrmAcessos")}});
  EXPECT_FALSE(reply.tabela().has_value());
  EXPECT_NE(reply.resposta()->find("Erro na consulta na rotina FrmAcessos\r'abc' is not a valid integer value\r"),
            std::string::npos)
      << *reply.resposta();
  // Inside the SQL literal each quote of the message is doubled.
  EXPECT_EQ(db_->Count("T99_ErrLog where T99_Descricao = '''abc'' is not a valid integer value'"), 1);
}

TEST_F(UsuariosTest, PasswordChange) {
  const std::string ana = Save(0, "ANA", "velha");
  EXPECT_EQ(ChangePassword(ana, "velha", "nova"), "OK");
  EXPECT_EQ(Login("ANA", "velha"), "ERRO");
  EXPECT_EQ(Login("ANA", "nova"), ana);
  EXPECT_EQ(CriptografaSenha("D", Stored(ana), kChaveTeste), "nova");
  EXPECT_EQ(ChangePassword(ana, "nova", ""), "OK");  // any new password, the empty one too
  EXPECT_EQ(Stored(ana), "");
  // ANA was only inserted ("Incluiu"), so no "Alterou" rows means the password changes wrote no
  // audit.
  EXPECT_EQ(db_->Count("T98_TABLOG where T98_Descricao starting 'Alterou'"), 0);

  // An inactive user may still change it: the check looks at the password only.
  Save(std::stoi(ana), "ANA", "s1", /*desativado=*/true);
  EXPECT_EQ(ChangePassword(ana, "s1", "s2"), "OK");
}

// Refusals to change a password. The reply is the message itself, and each refusal writes a host
// line but no T99 row.
TEST_F(UsuariosTest, PasswordChangeRefusals) {
  const std::string ana = Save(0, "ANA", "certa");
  db_->host().ClearLines();
  const struct {
    std::string numero, atual, nova, resposta;
  } casos[] = {
      {ana, "errada", "x", "Senha Atual Incorreta."},
      {ana, "CERTA", "x", "Senha Atual Incorreta."},  // case matters
      {"4242", "", "x", "Senha Atual Incorreta."},
      {"abc", "certa", "x", "'abc' is not a valid integer value"},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(ChangePassword(caso.numero, caso.atual, caso.nova), caso.resposta) << caso.numero << " " << caso.atual;
  }
  const std::vector<std::string> lines = db_->host().Lines();
  // One host line per refused case, the conversion error included.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "GravaNovaSenha --> Senha Atual Incorreta.");
  EXPECT_EQ(db_->Count("T99_ErrLog"), 0);
  EXPECT_EQ(Login("ANA", "certa"), ana);
}

TEST_F(UsuariosTest, PasswordChangeThatCannotBeWrittenKeepsTheOldOne) {
  const std::string ana = Save(0, "ANA", "certa");
  // 100 characters encipher to 202 digits, more than the column holds, so the write fails after
  // the current password was accepted.
  const std::string reply = ChangePassword(ana, "certa", std::string(100, 'n'));
  EXPECT_EQ(reply.rfind("Ocorreu um erro na gravação no banco de dados.\r", 0), 0u) << reply;
  EXPECT_GT(reply.size(), std::string("Ocorreu um erro na gravação no banco de dados.\r").size());
  EXPECT_EQ(Login("ANA", "certa"), ana);
}

// Exclui's third argument lands in T01_ExcluidoPor, while the audit row records user 1 as its
// author.
TEST_F(UsuariosTest, DeleteDatesTheUserAndAuditsAsTheAdministrator) {
  const std::string ana = Save(0, "ANA", "s");
  const int32_t n = std::stoi(ana);
  EXPECT_EQ(*db_->Exclui(1, n, 3).resposta(), "OK");
  EXPECT_EQ(db_->Count("T01_USUARI where T01_Exclusao = current_date and T01_ExcluidoPor = 3 and T01_NumUsuario = " + ana), 1);
  EXPECT_EQ(Login("ANA", "s"), "ERRO");
  EXPECT_EQ(db_->Consulta(1, {{"Filtro", Value::Text("ANA")}}).tabela()->RecordCount(), 0u);
  const DataSet log = db_->Select("select T98_Chave, T98_NumUsuario, T98_Tabela, T98_Descricao from T98_TABLOG where T98_Descricao starting 'Excluiu'");
  ASSERT_EQ(log.RecordCount(), 1u);
  // The audit names the user by its number zero-filled to 5 digits; user 2 gives "Excluiu Usuário
  // 00002".
  EXPECT_EQ(log.AsText(0, "T98_Descricao"), "Excluiu Usuário " + ZeroFill(n, 5));
  EXPECT_EQ(log.AsInteger(0, "T98_NumUsuario"), 1);
  EXPECT_EQ(log.AsInteger(0, "T98_Chave"), n);
}

// User 1 can be deleted like any other; SetUp restores it for the next test.
TEST_F(UsuariosTest, DeletingTheAdministratorIsNotRefused) {
  EXPECT_EQ(*db_->Exclui(1, 1, 1).resposta(), "OK");
  EXPECT_EQ(Login("ADMIN", kSenhaAdmin), "ERRO");
}

// One kind of document whose header table refers to a user, with the text that opens the refusal
// when such a document blocks a deletion.
struct UsoCaso {
  const char* nome;
  const char* tabela;   // the document header
  const char* prefixo;  // of its columns
  const char* chave;
  const char* abertura;
};

// The sales ("saídas") text has a blank before the "\r", unlike the other two.
const UsoCaso kUsos[] = {
    {"requisicao", "T14_REQUI1", "T14", "T14_NumRequis",
     "Este usuário está sendo utilizado no cadastro de requisições\rna nota "},
    {"saida", "T16_SAIDA1", "T16", "T16_NumSaida", "Este usuário está sendo utilizado no cadastro de saídas \rna nota "},
    {"emprestimo", "T20_EMPRE1", "T20", "T20_NumEmprest",
     "Este usuário está sendo utilizado no cadastro de empréstimos\rna nota "},
};

class UsuarioEmUsoTest : public UsuariosTest, public ::testing::WithParamInterface<UsoCaso> {
 protected:
  // Document 42 of `usuario`, in force.
  static void InsertDocument(const std::string& usuario) {
    const UsoCaso& c = GetParam();
    // Only the key and the user columns are filled. The document's _Exclusao stays null, which is
    // what makes it count as in force.
    db_->Execute(std::string("insert into ") + c.tabela + " (" + c.chave + ", " + c.prefixo + "_NumUsuario) values (42, " +
                 usuario + ")");
  }
};

TEST_P(UsuarioEmUsoTest, UserInUseIsNotDeletedAndTheRefusalIsRaised) {
  const std::string ana = Save(0, "ANA", "s");
  InsertDocument(ana);
  db_->host().ClearLines();
  // Calls the general delete event directly so that the reply comes back as the server sent it.
  const Params reply = db_->Call("DWServerEventsTAB_GERAL", "Exclui",
                                 {{"Flag", Value::Integer(1)}, {"Numero", Value::Integer(std::stoi(ana))},
                                  {"NumUsuario", Value::Integer(1)}, {"Usuario", Value::Text("1")}});
  // The document number is zero-filled to 6 digits: 42 becomes "000042".
  const std::string recusa = std::string(GetParam().abertura) +
                             "000042 (podendo haver outras).\rPor este motivo a exclusão não poderá ser realizada.";
  EXPECT_EQ(*reply.resposta(), recusa);
  EXPECT_EQ(db_->Count("T01_USUARI where T01_Exclusao is null and T01_NumUsuario = " + ana), 1);
  EXPECT_EQ(db_->Count("T98_TABLOG where T98_Descricao starting 'Excluiu'"), 0);
  // Raised, so the failure is logged and recorded.
  ASSERT_EQ(db_->host().Lines().size(), 1u);
  EXPECT_EQ(db_->Count("T99_ErrLog"), 1);
  // The error log keeps the deleted number in front of the refusal text.
  EXPECT_EQ(db_->Select("select T99_Descricao from T99_ErrLog").AsText(0, "T99_Descricao"),
            " Numero " + ana + " - " + recusa);
}

// A cancelled document, one with _Exclusao set, does not block deleting its user.
TEST_P(UsuarioEmUsoTest, UserOfACancelledDocumentOnlyCanBeDeleted) {
  const std::string ana = Save(0, "ANA", "s");
  InsertDocument(ana);
  db_->Execute(std::string("update ") + GetParam().tabela + " set " + GetParam().prefixo + "_Exclusao = current_date");
  EXPECT_EQ(*db_->Exclui(1, std::stoi(ana)).resposta(), "OK");
}

// Each instance is named after its case's nome, e.g.
// DocumentosDoUsuario/UsuarioEmUsoTest.UserInUseIsNotDeletedAndTheRefusalIsRaised/saida.
INSTANTIATE_TEST_SUITE_P(DocumentosDoUsuario, UsuarioEmUsoTest, ::testing::ValuesIn(kUsos),
                         [](const auto& i) { return std::string(i.param.nome); });

// Both a loan and a sale use ANA. The reply names the sale, so sales are checked before loans.
TEST_F(UsuariosTest, UsageChecksRunInOrder) {
  const std::string ana = Save(0, "ANA", "s");
  db_->Execute("insert into T20_EMPRE1 (T20_NumEmprest, T20_NumUsuario) values (7, " + ana + ")");
  db_->Execute("insert into T16_SAIDA1 (T16_NumSaida, T16_NumUsuario) values (1234567, " + ana + ")");
  // 1234567 has 7 digits and appears whole, so 6 is a minimum width, not a cut.
  EXPECT_EQ(db_->Exclui(1, std::stoi(ana)).resposta()->rfind("Este usuário está sendo utilizado no cadastro de saídas \rna nota 1234567 (", 0), 0u);
}

}  // namespace
}  // namespace quarvo::testing
