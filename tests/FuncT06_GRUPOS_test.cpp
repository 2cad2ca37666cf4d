// Groups, through the real dispatcher: the pattern every register follows.
#include <gtest/gtest.h>

#include <thread>

#include "tests/db_fixture.h"

namespace quarvo::testing {
namespace {

// Builds a one-row payload whose columns are number, name and inactive flag, in that order. Tests
// pass 0 or -1 as the number to save a new group, and an existing number to edit that group.
DataSet Grupo(int32_t numero, const std::string& nome, bool desativado = false) {
  return Payload({{"T06_NumGrupo", FieldType::Integer}, {"T06_Grupo", FieldType::Text}, {"T06_Desativado", FieldType::Boolean}},
                 {{Value::Integer(numero), Value::Text(nome), Value::Boolean(desativado)}});
}

// Collects column 1 (the name) of every row in the reply's table, in reply order, so a comparison
// checks both which groups are listed and their order.
std::vector<std::string> Nomes(const Params& reply) {
  std::vector<std::string> nomes;
  for (const auto& row : reply.tabela()->rows()) nomes.push_back(row.at(1).AsText());
  return nomes;
}

// One ScratchDatabase is shared by every test in the suite. SetUp empties the group table, the
// audit log and the error log, and clears the host's lines, so exact counts such as four audit
// rows hold in each test.
class GruposTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new ScratchDatabase(); }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override {
    db_->Execute("delete from T06_GRUPOS");
    db_->Execute("delete from T98_TABLOG");
    db_->Execute("delete from T99_ErrLog");
    db_->host().ClearLines();
  }
  // Sends the record as user "3" and returns the reply text: the stored number as digits on
  // success, otherwise the refusal or error text. std::stoi on it only makes sense after a
  // successful save.
  std::string Save(int32_t numero, const std::string& nome, bool desativado = false) {
    return *db_->Grava(6, Grupo(numero, nome, desativado), "3").resposta();
  }
  static ScratchDatabase* db_;
};
ScratchDatabase* GruposTest::db_ = nullptr;

// Of the four groups saved here, PINTURA is then made inactive and FERRAGENS is deleted, so the
// default list holds two names.
TEST_F(GruposTest, ListsByNameLeavingOutInactiveAndDeleted) {
  Save(0, "HIDRÁULICA");
  Save(0, "ELÉTRICA");
  const int32_t inativo = std::stoi(Save(0, "PINTURA"));
  // Saving again under the group's own number with desativado true is how a group becomes
  // inactive.
  Save(inativo, "PINTURA", true);
  db_->Exclui(6, std::stoi(Save(0, "FERRAGENS")));

  EXPECT_EQ(Nomes(db_->Consulta(6)), (std::vector<std::string>{"ELÉTRICA", "HIDRÁULICA"}));
  // Desativados brings the inactive PINTURA back, while the deleted FERRAGENS stays out.
  EXPECT_EQ(Nomes(db_->Consulta(6, {{"Desativados", Value::Boolean(true)}})),
            (std::vector<std::string>{"ELÉTRICA", "HIDRÁULICA", "PINTURA"}));
  // The filter is a "contains" on the name, case and accents aside; blanks stay in the pattern.
  EXPECT_EQ(Nomes(db_->Consulta(6, {{"Filtro", Value::Text("eletri")}})), (std::vector<std::string>{"ELÉTRICA"}));
  // A filter made only of blanks lists every active group, as if no filter had been given.
  EXPECT_EQ(Nomes(db_->Consulta(6, {{"Filtro", Value::Text("   ")}})).size(), 2u);
  // The leading blank is kept, and no name has a blank before "ELE", so nothing matches.
  EXPECT_TRUE(Nomes(db_->Consulta(6, {{"Filtro", Value::Text(" ELE")}})).empty());
  // A listing answers with a table and no resposta text.
  EXPECT_FALSE(db_->Consulta(6).resposta().has_value());
}

TEST_F(GruposTest, SaveInsertsActiveAndEditsByNumber) {
  const std::string novo = Save(0, "ELÉTRICA", /*desativado=*/true);
  // The new group was sent with desativado true but is stored active: a new record does not take
  // the flag.
  EXPECT_EQ(db_->Count("T06_GRUPOS where T06_Grupo = 'ELÉTRICA' and not T06_Desativado"), 1);
  // -1 also saves a new group, and it gets the next number: if novo is "5", this reply is "6".
  EXPECT_EQ(Save(-1, "HIDRÁULICA"), std::to_string(std::stoi(novo) + 1));
  EXPECT_EQ(Save(std::stoi(novo), "ELÉTRICA"), novo);  // its own name is no duplicate
  EXPECT_EQ(Save(777, "SEM REGISTRO"), "777");          // edit of a missing number changes nothing
  // Only ELÉTRICA and HIDRÁULICA exist; neither the edit of ELÉTRICA nor the edit of 777 added a
  // row.
  EXPECT_EQ(db_->Count("T06_GRUPOS"), 2);

  const DataSet log = db_->Select("select T98_Chave, T98_NumUsuario, T98_Tabela, T98_Descricao from T98_TABLOG order by T98_NumLog");
  // Ordered by T98_NumLog the rows are: two inserts, the edit of ELÉTRICA, then the edit of 777.
  // The edit of 777 is audited under its key even though no row changed.
  ASSERT_EQ(log.RecordCount(), 4u);
  EXPECT_EQ(log.AsText(0, "T98_Descricao"), "Incluiu Grupo ELÉTRICA");
  EXPECT_EQ(log.AsText(0, "T98_Tabela"), "Grupo");
  // The user number 3 comes from the "3" that Save sends.
  EXPECT_EQ(log.AsInteger(0, "T98_NumUsuario"), 3);
  EXPECT_EQ(log.AsText(3, "T98_Descricao"), "Alterou Grupo SEM REGISTRO");
  EXPECT_EQ(log.AsInteger(3, "T98_Chave"), 777);
}

TEST_F(GruposTest, DuplicateNameIsRefusedAndWritesNothing) {
  // The names that follow collide with this one whatever their case or accents, and the inactive
  // PINTURA still holds its name.
  Save(0, "Elétrica");
  const int32_t inativo = std::stoi(Save(0, "PINTURA"));
  Save(inativo, "PINTURA", true);
  // The audit count is taken after the setup saves, so the check below shows the refused saves
  // added no audit row.
  const int64_t audit = db_->Count("T98_TABLOG");
  for (const char* nome : {"ELETRICA", "elétrica", "PINTURA"}) {
    // "abc" is the user text that the check below finds in T99_Usuario.
    const Params reply = db_->Grava(6, Grupo(0, nome), "abc");
    EXPECT_EQ(*reply.resposta(), "Um grupo com esta descrição já foi cadastrado anteriormente.") << nome;
  }
  EXPECT_EQ(db_->Count("T06_GRUPOS"), 2);
  EXPECT_EQ(db_->Count("T98_TABLOG"), audit);
  // The failure reaches the log and the error log, with the user as sent.
  EXPECT_EQ(db_->Count("T99_ErrLog where T99_Usuario = 'abc'"), 3);
  // Each of the three refused saves writes one host line.
  EXPECT_EQ(db_->host().Lines().size(), 3u);
}

TEST_F(GruposTest, NameOfADeletedGroupIsFreeAgain) {
  db_->Exclui(6, std::stoi(Save(0, "FERRAGENS")));
  // This compares against the refusal text, not a number, so it only proves the name is no longer
  // refused.
  EXPECT_NE(Save(0, "FERRAGENS"), "Um grupo com esta descrição já foi cadastrado anteriormente.");
}

TEST_F(GruposTest, TooLongOrUnstorableNameIsAClearErrorAndWritesNothing) {
  // 41 characters is too long for the name, and "€" cannot be stored. Both saves must reply with
  // an error text instead of a number.
  for (const std::string& nome : {std::string(41, 'A'), std::string("ELÉTRICA €")}) {
    const Params reply = db_->Grava(6, Grupo(0, nome));
    EXPECT_FALSE(reply.resposta()->empty());
    // A result of 0 means the first character is not a digit, so the reply cannot be read as a
    // stored number.
    EXPECT_EQ(reply.resposta()->find_first_not_of("0123456789"), 0u) << *reply.resposta();
  }
  EXPECT_EQ(db_->Count("T06_GRUPOS"), 0);
  EXPECT_EQ(db_->Count("T98_TABLOG"), 0);
}

TEST_F(GruposTest, DeleteDatesTheRowAndAuditsAfterwards) {
  const int32_t numero = std::stoi(Save(0, "FERRAGENS"));
  EXPECT_EQ(*db_->Exclui(6, numero, 1).resposta(), "OK");
  EXPECT_EQ(*db_->Exclui(6, numero, 1).resposta(), "OK");  // again: dated again, audited again
  EXPECT_EQ(*db_->Exclui(6, 4242, 1).resposta(), "OK");    // no such group: still OK and audited
  // One row remains, dated today and marked as deleted by user 1 from the repeated deletes.
  EXPECT_EQ(db_->Count("T06_GRUPOS where T06_Exclusao = current_date and T06_ExcluidoPor = 1"), 1);
  const DataSet log = db_->Select("select T98_Descricao from T98_TABLOG where T98_Descricao starting 'Excluiu' order by T98_NumLog");
  ASSERT_EQ(log.RecordCount(), 3u);
  // The key is zero-padded to five digits, so 4242 reads "04242".
  EXPECT_EQ(log.AsText(2, "T98_Descricao"), "Excluiu Grupo 04242");
}

TEST_F(GruposTest, GroupInUseIsNotDeletedAndTheRefusalIsTheReply) {
  const int32_t grupo = std::stoi(Save(0, "ELÉTRICA"));
  // The material is inserted inactive, and it still holds the delete back. The reply pads its
  // number to six digits (42 becomes 000042) and uses \r as the line break.
  db_->Execute("insert into T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_Desativado) values (42, " +
               std::to_string(grupo) + ", 'CABO', true)");
  const Params reply = db_->Exclui(6, grupo);
  EXPECT_EQ(*reply.resposta(),
            "Este grupo está sendo utilizado no cadastro de materiais\rpelo item 000042 (podendo haver outros).\r"
            "Por este motivo a exclusão não poderá ser realizada.");
  EXPECT_EQ(db_->Count("T06_GRUPOS where T06_Exclusao is null"), 1);
  EXPECT_TRUE(db_->host().Lines().empty());  // a refused delete is a reply, not a failure
  EXPECT_EQ(db_->Count("T99_ErrLog"), 0);
  // SetUp does not clear T04_MATERI, so the test removes its own material.
  db_->Execute("delete from T04_MATERI");
}

TEST_F(GruposTest, ParallelSavesOfOneNewNameStoreItOnce) {
  // Six concurrent saves of one name in two casings must leave exactly one group row.
  const std::vector<std::string> replies =
      db_->GravaEmParalelo(6, 6, [](int i) { return Grupo(0, i % 2 ? "Ferragens" : "FERRAGENS"); });
  EXPECT_EQ(CountStored(replies, "Um grupo com esta descrição já foi cadastrado anteriormente."), 1);
  EXPECT_EQ(db_->Count("T06_GRUPOS"), 1);
}

}  // namespace
}  // namespace quarvo::testing

namespace quarvo::testing {
namespace {

// Saves of different names queue on the register's lock; none may fail for
// having waited.
TEST_F(GruposTest, ParallelSavesOfDifferentNamesAllSucceed) {
  constexpr int kThreads = 6;
  constexpr int kSavesEach = 8;
  // Each thread has its own failure list, so threads never share a vector and need no lock.
  std::vector<std::string> failures[kThreads];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSavesEach; ++i) {
        // Every name is unique, such as "GRUPO 2-5", so a reply that is not a number cannot be a
        // duplicate refusal.
        const std::string reply = *db_->Grava(6, Grupo(0, "GRUPO " + std::to_string(t) + "-" + std::to_string(i))).resposta();
        if (reply.find_first_not_of("0123456789") != std::string::npos) failures[t].push_back(reply);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // The streamed f.front() is only evaluated when the expectation fails, that is, when f is not
  // empty.
  for (const auto& f : failures) EXPECT_TRUE(f.empty()) << f.front();
  // 6 threads × 8 saves = 48 rows.
  EXPECT_EQ(db_->Count("T06_GRUPOS"), kThreads * kSavesEach);
}

}  // namespace
}  // namespace quarvo::testing
