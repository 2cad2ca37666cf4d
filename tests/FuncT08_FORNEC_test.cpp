// Suppliers, through the real dispatcher: the wide record, the CNPJ that must
// not repeat when given, and deletes held back by live orders and entries.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <thread>

#include "tests/db_fixture.h"

namespace quarvo::testing {
namespace {

// The sixteen text columns, in the order the list returns them after number and name, at positions
// 2 to 17.
constexpr std::array<const char*, 16> kTextos{
    "T08_RazaoSocial", "T08_Contato", "T08_CNPJ",   "T08_Inscricao", "T08_Email",      "T08_Site",
    "T08_Telefone1",   "T08_Telefone2", "T08_Endereco", "T08_Bairro", "T08_Cidade",     "T08_Estado",
    "T08_CEP",         "T08_PontoRefer", "T08_Obs1",  "T08_Obs2"};

constexpr char kNomeUsado[] = "Um fornecedor com esta descrição já foi cadastrado anteriormente.";
// The other supplier's name is appended after the final ": ". This is why the parallel test checks
// only this prefix.
constexpr char kCnpjUsado[] = "Um outro fornecedor já foi gravado com este mesmo CNPJ.\rO nome do outro fornecedor é: ";

// A supplier's payload row: every text is "<column> of <name>" unless given.
DataSet Fornecedor(int32_t numero, const std::string& nome, std::map<std::string, std::string> textos = {},
                   bool desativado = false) {
  // The payload carries number and name first, then the sixteen texts, then the flag: 19 columns
  // in all.
  std::vector<Field> fields{{"T08_NumFornec", FieldType::Integer}, {"T08_Fornecedor", FieldType::Text}};
  DataSet::Row row{Value::Integer(numero), Value::Text(nome)};
  for (const char* coluna : kTextos) {
    fields.push_back({coluna, FieldType::Text});
    const auto given = textos.find(coluna);
    // An unspecified text is substr(4, 5) of the column name plus a blank and the name.
    // "T08_RazaoSocial" gives "Razao AÇO NORTE", and the shorter "T08_CEP" gives "CEP AÇO NORTE".
    row.push_back(Value::Text(given != textos.end() ? given->second : std::string(coluna).substr(4, 5) + " " + nome));
  }
  fields.push_back({"T08_Desativado", FieldType::Boolean});
  row.push_back(Value::Boolean(desativado));
  return Payload(std::move(fields), {std::move(row)});
}

std::vector<std::string> Nomes(const Params& reply) {
  std::vector<std::string> nomes;
  for (const auto& row : reply.tabela()->rows()) nomes.push_back(row.at(1).AsText());
  return nomes;
}

class FornecedoresTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new ScratchDatabase(); }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override {
    // Clears order and entry items before their headers, the headers before suppliers, then both
    // logs, so no order or entry left by another test holds a delete back.
    for (const char* table : {"T11_PEDID2", "T13_ENTRA2", "T12_ENTRA1", "T10_PEDID1", "T08_FORNEC", "T98_TABLOG", "T99_ErrLog"}) {
      db_->Execute(std::string("delete from ") + table);
    }
    db_->host().ClearLines();
  }
  std::string Save(int32_t numero, const std::string& nome, std::map<std::string, std::string> textos = {},
                   bool desativado = false) {
    return *db_->Grava(8, Fornecedor(numero, nome, std::move(textos), desativado), "3").resposta();
  }
  static ScratchDatabase* db_;
};
ScratchDatabase* FornecedoresTest::db_ = nullptr;

TEST_F(FornecedoresTest, ListsEveryColumnInOrderByName) {
  Save(0, "TINTAS SUL");
  Save(0, "AÇO NORTE");
  // MADEIRAS is made inactive and CIMENTOS is deleted; only AÇO NORTE and TINTAS SUL stay active.
  Save(std::stoi(Save(0, "MADEIRAS")), "MADEIRAS", {}, true);
  db_->Exclui(8, std::stoi(Save(0, "CIMENTOS")));

  const Params lista = db_->Consulta(8);
  EXPECT_EQ(Nomes(lista), (std::vector<std::string>{"AÇO NORTE", "TINTAS SUL"}));
  const DataSet& tabela = *lista.tabela();
  // 19 = number + name + 16 texts + flag.
  ASSERT_EQ(tabela.fields().size(), 19u);
  EXPECT_EQ(tabela.FieldIndex("T08_NumFornec"), 0);
  EXPECT_EQ(tabela.FieldIndex("T08_Fornecedor"), 1);
  for (std::size_t i = 0; i < kTextos.size(); ++i) EXPECT_EQ(tabela.FieldIndex(kTextos[i]), static_cast<int>(i) + 2);
  EXPECT_EQ(tabela.FieldIndex("T08_Desativado"), 18);

  EXPECT_EQ(Nomes(db_->Consulta(8, {{"Desativados", Value::Boolean(true)}})),
            (std::vector<std::string>{"AÇO NORTE", "MADEIRAS", "TINTAS SUL"}));
  // "aco" finds "AÇO NORTE" because accents are ignored.
  EXPECT_EQ(Nomes(db_->Consulta(8, {{"Filtro", Value::Text("aco")}})), (std::vector<std::string>{"AÇO NORTE"}));
  // The filter's blanks stay in the pattern.
  EXPECT_EQ(Nomes(db_->Consulta(8, {{"Filtro", Value::Text(" NORTE")}})), (std::vector<std::string>{"AÇO NORTE"}));
  // The trailing blank is kept too, and TINTAS SUL has nothing after SUL, so nothing matches.
  EXPECT_TRUE(Nomes(db_->Consulta(8, {{"Filtro", Value::Text(" SUL ")}})).empty());
}

TEST_F(FornecedoresTest, SaveStoresTheSixteenTextsAsSentAndEditsThemAll) {
  std::map<std::string, std::string> textos;
  // Each text gets a blank at both ends, so the checks below prove blanks are stored as sent.
  for (const char* coluna : kTextos) textos[coluna] = std::string(" ") + coluna + " ";  // blanks kept
  textos["T08_CNPJ"] = "12.345.678/0001-90";
  const std::string numero = Save(0, "AÇO NORTE", textos, /*desativado=*/true);
  ASSERT_TRUE(IsNumber(numero)) << numero;

  auto Stored = [&] {
    return db_->Select("select * from T08_FORNEC where T08_NumFornec = " + numero);
  };
  DataSet row = Stored();
  // The new supplier is stored active despite desativado true.
  EXPECT_FALSE(row.AsBoolean(0, "T08_Desativado"));
  for (const char* coluna : kTextos) EXPECT_EQ(row.AsText(0, coluna), textos[coluna]) << coluna;

  for (const char* coluna : kTextos) textos[coluna] = std::string("novo ") + coluna;
  // An edit sets desativado, renames the supplier and replaces all sixteen texts.
  EXPECT_EQ(Save(std::stoi(numero), "AÇO NORTE LTDA", textos, true), numero);
  row = Stored();
  EXPECT_TRUE(row.AsBoolean(0, "T08_Desativado"));
  EXPECT_EQ(row.AsText(0, "T08_Fornecedor"), "AÇO NORTE LTDA");
  for (const char* coluna : kTextos) EXPECT_EQ(row.AsText(0, coluna), textos[coluna]) << coluna;

  const DataSet log = db_->Select("select T98_Chave, T98_Tabela, T98_Descricao from T98_TABLOG order by T98_NumLog");
  // One audit row for the insert and one for the edit.
  ASSERT_EQ(log.RecordCount(), 2u);
  EXPECT_EQ(log.AsText(0, "T98_Descricao"), "Incluiu Fornecedor AÇO NORTE");
  EXPECT_EQ(log.AsText(1, "T98_Descricao"), "Alterou Fornecedor AÇO NORTE LTDA");
  EXPECT_EQ(log.AsText(1, "T98_Tabela"), "Fornecedor");
  EXPECT_EQ(log.AsInteger(1, "T98_Chave"), std::stoi(numero));
}

TEST_F(FornecedoresTest, NameAndCnpjInForceAreRefused) {
  const std::string aco = Save(0, "Aço Norte", {{"T08_CNPJ", "11.111.111/0001-11"}});
  // A supplier with an empty CNPJ, to show blank CNPJs do not collide.
  Save(0, "CIMENTOS", {{"T08_CNPJ", ""}});
  // MADEIRAS is deleted, which frees both its name and its CNPJ.
  db_->Exclui(8, std::stoi(Save(0, "MADEIRAS", {{"T08_CNPJ", "22.222.222/0001-22"}})));
  const int64_t audit = db_->Count("T98_TABLOG");

  struct Case {
    int32_t numero;
    const char* nome;
    const char* cnpj;
    std::string resposta;  // empty: accepted
  };
  const Case kCases[] = {
      {0, "ACO NORTE", "", kNomeUsado},
      {0, "aço norte", "11.111.111/0001-11", kNomeUsado},  // the name is checked first
      {0, "TINTAS", "11.111.111/0001-11", std::string(kCnpjUsado) + "Aço Norte"},
      {std::stoi(aco), "Aço Norte", "11.111.111/0001-11", ""},  // its own name and CNPJ
      {0, "TINTAS", "", ""},                                    // blank CNPJs repeat freely
      {0, "PREGOS", "   ", ""},
      {0, "MADEIRAS", "22.222.222/0001-22", ""},  // a deleted supplier's name and CNPJ are free again
  };
  // Counts accepted saves, the edit included, so the audit count can be checked against it.
  int64_t saved = 0;
  for (const Case& c : kCases) {
    const std::string reply = *db_->Grava(8, Fornecedor(c.numero, c.nome, {{"T08_CNPJ", c.cnpj}})).resposta();
    if (c.resposta.empty()) {
      EXPECT_TRUE(IsNumber(reply)) << c.nome << ": " << reply;
      ++saved;
    } else {
      EXPECT_EQ(reply, c.resposta) << c.nome;
    }
  }
  // 3 rows from setup plus TINTAS, PREGOS and MADEIRAS; the edit of Aço Norte adds no row.
  EXPECT_EQ(db_->Count("T08_FORNEC"), 6);
  // Each accepted save, the edit included, adds one audit row; refused saves add none.
  EXPECT_EQ(db_->Count("T98_TABLOG"), audit + saved);
  // Each of the three refused saves writes an error row, unlike a refused delete.
  EXPECT_EQ(db_->Count("T99_ErrLog"), 3);  // a refused save is a failure of the request
}

TEST_F(FornecedoresTest, BadInputIsAClearErrorAndWritesNothing) {
  const DataSet sem_cnpj = Payload({{"T08_NumFornec", FieldType::Integer}, {"T08_Fornecedor", FieldType::Text}},
                                   {{Value::Integer(0), Value::Text("SEM COLUNAS")}});
  // A 101-character name, a 21-character state, an unstorable "€" in Obs1, and a payload without
  // the 17 columns after the name.
  const DataSet payloads[] = {
      Fornecedor(0, std::string(101, 'F')),
      Fornecedor(0, "LONGO", {{"T08_Estado", std::string(21, 'E')}}),
      Fornecedor(0, "EURO", {{"T08_Obs1", "preço em €"}}),
      sem_cnpj,
  };
  for (const DataSet& payload : payloads) {
    const std::string reply = *db_->Grava(8, payload).resposta();
    EXPECT_FALSE(reply.empty());
    EXPECT_FALSE(IsNumber(reply)) << reply;
  }
  EXPECT_EQ(db_->Count("T08_FORNEC"), 0);
  EXPECT_EQ(db_->Count("T98_TABLOG"), 0);
}

TEST_F(FornecedoresTest, DeleteIsHeldBackByLiveOrdersThenLiveEntries) {
  const std::string pedidos =
      "Este Fornecedor está sendo utilizado no cadastro de pedidos.\rPor este motivo a exclusão não poderá ser realizada.";
  const std::string entradas =
      "Este Fornecedor está sendo utilizado no cadastro de entradas.\rPor este motivo a exclusão não poderá ser realizada.";
  const int32_t numero = std::stoi(Save(0, "AÇO NORTE"));
  const std::string f = std::to_string(numero);
  // An order already turned into an entry, and that entry.
  db_->Execute("insert into T10_PEDID1 (T10_NumPedido, T10_NumFornec, T10_VirouEntrada) values (1, " + f + ", current_date)");
  db_->Execute("insert into T12_ENTRA1 (T12_NumEntrada, T12_NumFornec, T12_NumPedido) values (1, " + f + ", 1)");
  // The live order and the live entry both exist; the order is reported first.
  EXPECT_EQ(*db_->Exclui(8, numero).resposta(), pedidos);
  db_->Execute("update T10_PEDID1 set T10_Exclusao = current_date");
  // Once the order is dated as deleted, the entry holds the delete back.
  EXPECT_EQ(*db_->Exclui(8, numero).resposta(), entradas);
  EXPECT_EQ(db_->Count("T08_FORNEC where T08_Exclusao is null"), 1);
  EXPECT_EQ(db_->Count("T98_TABLOG where T98_Descricao starting 'Excluiu'"), 0);
  EXPECT_TRUE(db_->host().Lines().empty());  // refusals are replies, not failures
  EXPECT_EQ(db_->Count("T99_ErrLog"), 0);

  db_->Execute("update T12_ENTRA1 set T12_Exclusao = current_date");
  EXPECT_EQ(*db_->Exclui(8, numero, 2).resposta(), "OK");
  EXPECT_EQ(*db_->Exclui(8, numero, 3).resposta(), "OK");  // again: dated again by the second user
  // Delete date and deleter come from the second delete, by user 3.
  EXPECT_EQ(db_->Count("T08_FORNEC where T08_Exclusao = current_date and T08_ExcluidoPor = 3"), 1);
  const DataSet log = db_->Select("select T98_NumUsuario, T98_Descricao from T98_TABLOG where T98_Descricao starting 'Excluiu'");
  ASSERT_EQ(log.RecordCount(), 2u);
  // The key is padded to five digits: number 37 gives "00037".
  EXPECT_EQ(log.AsText(1, "T98_Descricao"), "Excluiu Fornecedor " + std::string(5 - f.size(), '0') + f);
}

TEST_F(FornecedoresTest, ParallelSavesOfOneNameOrOneCnpjStoreOnce) {
  constexpr int kSaves = 6;
  // The vector is sized up front, so each thread writes only its own slot.
  std::vector<std::string> replies(kSaves);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSaves; ++i) {
    // Even saves share a name, odd ones a CNPJ under names of their own.
    threads.emplace_back([&, i] {
      // Odd i (1, 3, 5) share one CNPJ under different names. Even i (0, 2, 4) share one name in
      // two spellings with an empty CNPJ. One of each set should be stored, so two in all.
      const DataSet payload = i % 2 ? Fornecedor(0, "FORNECEDOR " + std::to_string(i), {{"T08_CNPJ", "33.333.333/0001-33"}})
                                    : Fornecedor(0, i == 2 ? "Aço Norte" : "ACO NORTE", {{"T08_CNPJ", ""}});
      replies[i] = *db_->Grava(8, payload).resposta();
    });
  }
  for (auto& t : threads) t.join();
  int stored = 0;
  for (int i = 0; i < kSaves; ++i) {
    if (IsNumber(replies[i])) {
      ++stored;
    } else if (i % 2) {
      // Only the prefix is checked, because the message ends with the winning supplier's name.
      EXPECT_EQ(replies[i].rfind(kCnpjUsado, 0), 0u) << replies[i];
    } else {
      EXPECT_EQ(replies[i], kNomeUsado);
    }
  }
  EXPECT_EQ(stored, 2);
  EXPECT_EQ(db_->Count("T08_FORNEC"), 2);
}

}  // namespace
}  // namespace quarvo::testing
