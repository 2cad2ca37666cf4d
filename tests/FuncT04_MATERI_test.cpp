// Materials and their photos, through the real dispatcher.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <optional>
#include <thread>

#include "tests/db_fixture.h"

namespace quarvo::testing {
namespace {

// Exercises material listing (flags 4 and 5), saving with an optional photo (flag 4), photo
// reading (flag 9) and deletion, all against one scratch database shared by the suite. A test
// builds a material with the chained Material setters, turns it into a one-row payload with Linha,
// and sends it through Save. Save's reply is the material number on success and an error text
// otherwise. Fixtures insert materials, groups and document rows directly with SQL. Results are
// checked in the replies and also in the tables, the audit log T98_TABLOG and the error log
// T99_ErrLog. kEmUso is the tail every refused delete carries, and kUsos feeds a parameterised
// suite that tries to delete a material used by each kind of document.
constexpr char kEmUso[] = "\rPor este motivo a exclusão não poderá ser realizada.";

// A material row of a save; the name is all it needs.
struct Material {
  // Only the name is required. The other fields default to empty text, zero, group 1 and active,
  // and each setter returns *this so calls chain.
  explicit Material(std::string n) : nome(std::move(n)) {}
  // clang-format off
  Material& Numero(int32_t v) { numero = v; return *this; }
  Material& CodBarra(std::string v) { cod_barra = std::move(v); return *this; }
  Material& Grupo(int32_t v) { grupo = v; return *this; }
  Material& Desativado(bool v) { desativado = v; return *this; }
  Material& UltCusto(double v) { ult_custo = v; return *this; }
  Material& EstqMinimo(double v) { estq_minimo = v; return *this; }
  Material& EstqIdeal(double v) { estq_ideal = v; return *this; }
  Material& Peso(double v) { peso = v; return *this; }
  Material& Unidade(std::string v) { unidade = std::move(v); return *this; }
  Material& Ncm(std::string v) { ncm = std::move(v); return *this; }
  Material& Obs1(std::string v) { obs1 = std::move(v); return *this; }
  Material& Obs2(std::string v) { obs2 = std::move(v); return *this; }
  Material& Local(std::string v) { local = std::move(v); return *this; }
  // clang-format on

  int32_t numero = 0;
  std::string nome;
  std::string cod_barra;
  // Group 1 is the one SetUp inserts, so a default material refers to an existing group.
  int32_t grupo = 1;
  bool desativado = false;
  double ult_custo = 0;
  double estq_minimo = 0;
  double estq_ideal = 0;
  double peso = 0;
  std::string unidade;
  std::string ncm;
  std::string obs1;
  std::string obs2;
  std::string local;
};

// Builds the 14-column save payload. A number of 0 makes the save create a new material; any other
// number edits that material.
DataSet Linha(const Material& m) {
  return Payload({{"T04_NumMaterial", FieldType::Integer},
                  {"T04_Material", FieldType::Text},
                  {"T04_Desativado", FieldType::Boolean},
                  {"T04_EstqMinimo", FieldType::Float},
                  {"T04_EstqIdeal", FieldType::Float},
                  {"T04_Peso", FieldType::Float},
                  {"T04_Unidade", FieldType::Text},
                  {"T04_CodBarra", FieldType::Text},
                  {"T04_NCM", FieldType::Text},
                  {"T04_Obs1", FieldType::Text},
                  {"T04_Obs2", FieldType::Text},
                  {"T04_NumGrupo", FieldType::Integer},
                  {"T04_Local", FieldType::Text},
                  {"T04_UltCusto", FieldType::Float}},
                 {{Value::Integer(m.numero), Value::Text(m.nome), Value::Boolean(m.desativado),
                   Value::Float(m.estq_minimo), Value::Float(m.estq_ideal), Value::Float(m.peso),
                   Value::Text(m.unidade), Value::Text(m.cod_barra), Value::Text(m.ncm), Value::Text(m.obs1),
                   Value::Text(m.obs2), Value::Integer(m.grupo), Value::Text(m.local), Value::Float(m.ult_custo)}});
}

// Copies a payload with one column removed from the fields and from every row. The column must
// exist, since FieldIndex's result is used directly as an offset.
DataSet SemColuna(const DataSet& tabela, std::string_view coluna) {
  const int sem = tabela.FieldIndex(coluna);
  std::vector<Field> fields = tabela.fields();
  fields.erase(fields.begin() + sem);
  std::vector<DataSet::Row> rows = tabela.rows();
  for (auto& row : rows) row.erase(row.begin() + sem);
  return Payload(std::move(fields), std::move(rows));
}

// Builds the photo payload for Tabela2: one T05_Foto1 blob column with one row.
DataSet Foto(std::string bytes) {
  return Payload({{"T05_Foto1", FieldType::Blob}}, {{Value::Binary(std::move(bytes))}});
}

// Contains every byte value from 0 to 255 once, so a photo altered at any byte would fail the
// comparison.
std::string TodosOsBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// A successful save replies only with digits, the material number. The error texts these tests
// expect hold other characters.
bool EhNumero(const std::string& reply) {
  return !reply.empty() && reply.find_first_not_of("0123456789") == std::string::npos;
}

class MateriaisTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new ScratchDatabase(); }
  static void TearDownTestSuite() { delete db_; }
  // Documents are cleared first, then photos before materials and materials before groups. Group 1
  // is then re-created for the default Material.
  void SetUp() override {
    LimpaDocumentos();
    for (const char* table : {"T05_FOTOS1", "T04_MATERI", "T06_GRUPOS", "T98_TABLOG", "T99_ErrLog"}) {
      db_->Execute(std::string("delete from ") + table);
    }
    db_->Execute("insert into T06_GRUPOS (T06_NumGrupo, T06_Grupo) values (1, 'ELÉTRICA')");
    db_->host().ClearLines();
  }
  static void LimpaDocumentos() {
    // Each item table (…2) is emptied before its header (…1).
    for (const char* table : {"T11_PEDID2", "T10_PEDID1", "T13_ENTRA2", "T12_ENTRA1", "T15_REQUI2", "T14_REQUI1",
                              "T17_SAIDA2", "T16_SAIDA1", "T19_PERDA2", "T18_PERDA1", "T21_EMPRE2", "T20_EMPRE1"}) {
      db_->Execute(std::string("delete from ") + table);
    }
  }
  // A material with a chosen number, straight into the table.
  static void Insere(int32_t numero, const std::string& nome, const std::string& cod_barra = "",
                     const std::string& grupo = "1", bool desativado = false) {
    // grupo is spliced in as raw SQL, so a test can pass "null". nome and cod_barra go between
    // single quotes exactly as given.
    db_->Execute(
        "insert into T04_MATERI (T04_NumMaterial, T04_NumGrupo, T04_Material, T04_CodBarra, T04_Desativado) "
        "values (" +
        std::to_string(numero) + ", " + grupo + ", '" + nome + "', '" + cod_barra + "', " +
        (desativado ? "true" : "false") + ")");
  }
  // Sends the material as Tabela and the photo as Tabela2; an empty DataSet means no photo. Runs
  // as user 3 by default.
  static std::string Save(const Material& m, DataSet foto = {}, const std::string& usuario = "3") {
    return *db_->Grava(4, Linha(m), usuario, std::move(foto)).resposta();
  }
  // Flag 5 takes the same Filtro and Desativados parameters as flag 4.
  static Params Lista(const std::string& filtro, bool desativados = false, int32_t flag = 4) {
    return db_->Consulta(flag, {{"Filtro", Value::Text(filtro)}, {"Desativados", Value::Boolean(desativados)}});
  }
  // Returns the material numbers in listing order. A reply text fails the test, and an absent
  // table gives an empty list.
  static std::vector<int32_t> Numeros(const Params& reply) {
    EXPECT_FALSE(reply.resposta().has_value()) << *reply.resposta();
    std::vector<int32_t> numeros;
    if (!reply.tabela()) return numeros;
    for (std::size_t i = 0; i < reply.tabela()->RecordCount(); ++i) {
      numeros.push_back(reply.tabela()->AsInteger(i, "T04_NumMaterial"));
    }
    return numeros;
  }
  // Returns nullopt when the material has no photo row. Otherwise it checks the row's number and
  // returns the stored bytes.
  static std::optional<std::string> FotoDe(int32_t numero) {
    const Params reply = db_->Consulta(9, {{"Filtro", Value::Text(std::to_string(numero))}});
    EXPECT_FALSE(reply.resposta().has_value());
    if (reply.tabela()->RecordCount() == 0) return std::nullopt;
    EXPECT_EQ(reply.tabela()->AsInteger(0, "T05_NumMaterial"), numero);
    return reply.tabela()->At(0, "T05_Foto1").AsBytes();
  }
  static ScratchDatabase* db_;
};
ScratchDatabase* MateriaisTest::db_ = nullptr;

TEST_F(MateriaisTest, ListShowsGroupBalanceAndAverageCostOrderedByName) {
  Insere(1, "CABO FLEXÍVEL");
  Insere(2, "CABO PP");
  Insere(3, "CABO RÍGIDO", "", "1", /*desativado=*/true);
  Insere(4, "CABO DE AÇO");
  Insere(5, "FITA ISOLANTE");
  // Material 4 is marked deleted and 3 is deactivated. Material 2 gets two entry items: quantity 2
  // at 5 and quantity 3 at 6.6667.
  db_->Execute("update T04_MATERI set T04_Exclusao = current_date where T04_NumMaterial = 4");
  db_->Execute("insert into T12_ENTRA1 (T12_NumEntrada) values (1)");
  db_->Execute("insert into T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) values (1, 2, 2, 5)");
  db_->Execute("insert into T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) values (1, 2, 3, 6.6667)");

  // The blanks around the word go before the "contains" search.
  for (int32_t flag : {4, 5}) {
    // Lowercase and padded, the filter still finds the two active CABO materials. The deleted one
    // stays out even when deactivated ones are requested below.
    const Params reply = Lista("  cabo ", false, flag);
    EXPECT_EQ(Numeros(reply), (std::vector<int32_t>{1, 2})) << flag;
  }
  EXPECT_EQ(Numeros(Lista("cabo", true)), (std::vector<int32_t>{1, 2, 3}));

  const DataSet lista = *Lista("CABO PP").tabela();
  std::vector<std::string> colunas;
  for (const Field& f : lista.fields()) colunas.push_back(f.name);
  // Column names come back in upper case, yet the mixed-case lookups below still find them.
  EXPECT_EQ(colunas, (std::vector<std::string>{"T04_NUMMATERIAL", "T04_NUMGRUPO", "T04_MATERIAL", "T04_ESTQMINIMO",
                                               "T04_ESTQIDEAL", "T04_PESO", "T04_UNIDADE", "T04_CODBARRA", "T04_NCM",
                                               "T04_OBS1", "T04_OBS2", "T04_DESATIVADO", "T04_LOCAL", "T04_ULTCUSTO",
                                               "T06_GRUPO", "T04_SALDO", "T04_CUSTOMEDIO"}));
  ASSERT_EQ(lista.RecordCount(), 1u);
  EXPECT_EQ(lista.AsText(0, "T06_Grupo"), "ELÉTRICA");
  EXPECT_DOUBLE_EQ(lista.AsFloat(0, "T04_Saldo"), 5);
  EXPECT_DOUBLE_EQ(lista.AsFloat(0, "T04_CustoMedio"), 6.00002);  // (10 + 20.0001) / 5
}

TEST_F(MateriaisTest, AverageCostCoversEntryItemsInForceOnly) {
  // Each case becomes one material, numbered by its position, with its items on entry 1.
  struct Caso {
    const char* nome;
    std::vector<std::pair<const char*, const char*>> itens;  // quantity, unit value
    const char* cancelado;                                   // one more item, cancelled (or none)
    double custo_medio;
  };
  // Rounding example: (1×10 + 2×0) / 3 = 3.333…, listed as 3.33333. Quantities adding up to zero
  // give 0 rather than a division by zero.
  const Caso casos[] = {
      {"two items", {{"2", "5"}, {"3", "6.6667"}}, nullptr, 6.00002},
      {"rounded to five places", {{"1", "10"}, {"2", "0"}}, nullptr, 3.33333},
      {"no item", {}, nullptr, 0},
      {"cancelled item left out", {{"4", "2"}}, "100", 2},
      {"only cancelled items", {}, "7", 0},
      {"quantities adding up to zero", {{"2", "5"}, {"-2", "5"}}, nullptr, 0},
      // Money beyond seven significant digits keeps its cents.
      {"large total", {{"1", "1234567.89"}}, nullptr, 1234567.89},
  };
  // One entry header carries the items of every material.
  db_->Execute("insert into T12_ENTRA1 (T12_NumEntrada) values (1)");
  int32_t numero = 0;
  for (const Caso& caso : casos) {
    ++numero;
    Insere(numero, "MATERIAL " + std::to_string(numero));
    for (const auto& [qtd, valor] : caso.itens) {
      db_->Execute("insert into T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor) values (1, " +
                   std::to_string(numero) + ", " + qtd + ", " + valor + ")");
    }
    // The cancelled item has quantity 1 and the case's value, and is dated in T13_Exclusao. It
    // would shift the average if it were counted.
    if (caso.cancelado) {
      db_->Execute(
          "insert into T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Valor, T13_Exclusao) "
          "values (1, " +
          std::to_string(numero) + ", 1, " + caso.cancelado + ", current_date)");
    }
  }
  const Params reply = Lista("");
  ASSERT_FALSE(reply.resposta().has_value()) << *reply.resposta();
  const DataSet& lista = *reply.tabela();
  ASSERT_EQ(lista.RecordCount(), std::size(casos));
  for (std::size_t i = 0; i < lista.RecordCount(); ++i) {
    // The listing is in name order, so each row finds its case by its number, which is the case's
    // position plus one.
    const Caso& caso = casos[lista.AsInteger(i, "T04_NumMaterial") - 1];
    // A tolerance of 1e-9 leaves no room for a cost rounded to fewer places than expected.
    EXPECT_NEAR(lista.AsFloat(i, "T04_CustoMedio"), caso.custo_medio, 1e-9) << caso.nome;
  }
}

TEST_F(MateriaisTest, FilterThatReadsAsAPositiveNumberFindsByBarCodeOrNumber) {
  // Material 42 and material 7, whose bar code is "42", can both answer one filter. The names
  // holding digits and commas check that a number search does not also search names.
  Insere(42, "ARRUELA");
  Insere(7, "BUCHA", "42");
  Insere(123456, "CABO PP");
  Insere(8, "DISJUNTOR", "1234567890123");
  Insere(9, "FITA 10");
  Insere(10, "LIXA -5");
  Insere(11, "ABRAÇADEIRA 12A");
  Insere(12, "ESPAÇADOR", "3,5");
  Insere(13, "MOLA 3,5");
  struct Caso {
    const char* filtro;
    std::vector<int32_t> numeros;  // in name order
  };
  // Traced: "42" finds ARRUELA by number and BUCHA by bar code, in name order. "0", "-5" and "12a"
  // are not positive whole numbers, so they search names. "3,5" reads as a number but not a whole
  // one, so only ESPAÇADOR's bar code matches, and MOLA 3,5 is not found by name.
  const Caso casos[] = {
      {"42", {42, 7}},
      {" 42 ", {42, 7}},
      {"1234567890123", {123456, 8}},  // the bar code, and the number in its first six digits
      {"10", {10}},                    // number 10, not the name holding "10"
      {"0", {9}},                      // no positive number: a name search
      {"-5", {10}},
      {"12a", {11}},
      // A number that is not whole is no material number: only the bar code can match.
      {"3,5", {12}},
      {"0,5", {}},
      {"999", {}},
  };
  for (const Caso& caso : casos) EXPECT_EQ(Numeros(Lista(caso.filtro)), caso.numeros) << caso.filtro;
  // No filter, including one that reads as no number, reaches the error path.
  EXPECT_EQ(db_->Count("T99_ErrLog"), 0);
}

TEST_F(MateriaisTest, GroupIsJoinedWhateverItsStateButMustExist) {
  // Group 2 is both deactivated and deleted, yet a material in it is still listed with the group's
  // name.
  db_->Execute(
      "insert into T06_GRUPOS (T06_NumGrupo, T06_Grupo, T06_Desativado, T06_Exclusao) "
      "values (2, 'ANTIGO', true, current_date)");
  Insere(1, "CABO", "", "2");
  // A material with no group is left out of the listing.
  Insere(2, "FITA", "", "null");
  const DataSet lista = *Lista("").tabela();
  ASSERT_EQ(lista.RecordCount(), 1u);
  EXPECT_EQ(lista.AsText(0, "T06_Grupo"), "ANTIGO");
}

TEST_F(MateriaisTest, NewMaterialIsStoredActiveWithoutLastCost) {
  // Desativado and UltCusto are set here only to show that a new material ignores them.
  const std::string numero = Save(Material("CABO PP 2X1,5")
                                      .CodBarra("789")
                                      .Desativado(true)
                                      .UltCusto(9.5)
                                      .EstqMinimo(10)
                                      .EstqIdeal(50.5)
                                      .Peso(0.25)
                                      .Unidade("M")
                                      .Ncm("8544")
                                      .Obs1("rolo")
                                      .Obs2("preto")
                                      .Local("A1"));
  ASSERT_TRUE(EhNumero(numero)) << numero;
  const DataSet row = db_->Select(
      "select T04_NumGrupo, T04_Material, T04_Desativado, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Unidade, "
      "T04_CodBarra, T04_NCM, T04_Obs1, T04_Obs2, T04_Local, T04_UltCusto, T04_DataUltCusto, T04_Entradas, "
      "T04_Saidas from T04_MATERI where T04_NumMaterial = " +
      numero);
  ASSERT_EQ(row.RecordCount(), 1u);
  EXPECT_FALSE(row.AsBoolean(0, "T04_Desativado"));
  EXPECT_DOUBLE_EQ(row.AsFloat(0, "T04_UltCusto"), 0);
  EXPECT_TRUE(row.At(0, "T04_DataUltCusto").IsNull());
  EXPECT_DOUBLE_EQ(row.AsFloat(0, "T04_Entradas"), 0);
  EXPECT_DOUBLE_EQ(row.AsFloat(0, "T04_EstqIdeal"), 50.5);
  EXPECT_DOUBLE_EQ(row.AsFloat(0, "T04_Peso"), 0.25);
  EXPECT_EQ(row.AsText(0, "T04_Local"), "A1");
  EXPECT_EQ(row.AsText(0, "T04_NCM"), "8544");

  const DataSet log = db_->Select("select T98_Chave, T98_NumUsuario, T98_Tabela, T98_Descricao from T98_TABLOG");
  ASSERT_EQ(log.RecordCount(), 1u);
  // The audit text pads the number to five digits and follows it with the name.
  EXPECT_EQ(log.AsText(0, "T98_Descricao"), "Incluiu Material " + ZeroFill(std::stoi(numero), 5) + " CABO PP 2X1,5");
  EXPECT_EQ(log.AsText(0, "T98_Tabela"), "Material");
  EXPECT_EQ(log.AsInteger(0, "T98_Chave"), std::stoi(numero));
  EXPECT_EQ(log.AsInteger(0, "T98_NumUsuario"), 3);
}

TEST_F(MateriaisTest, EditWritesEveryColumnAndTheLastCost) {
  db_->Execute("insert into T06_GRUPOS (T06_NumGrupo, T06_Grupo) values (2, 'HIDRÁULICA')");
  const int32_t numero = std::stoi(Save(Material("CABO")));
  // A last-cost date is set directly so the edit below can be seen to keep it.
  db_->Execute("update T04_MATERI set T04_DataUltCusto = '2024-03-15' where T04_NumMaterial = " +
               std::to_string(numero));
  // Giving a number makes the save an edit, and the edit replies with that same number.
  EXPECT_EQ(Save(Material("TUBO PVC")
                     .Numero(numero)
                     .CodBarra("789")
                     .Grupo(2)
                     .Desativado(true)
                     .UltCusto(12.3456)
                     .EstqMinimo(1)
                     .EstqIdeal(2)
                     .Peso(3)
                     .Unidade("BR")
                     .Ncm("3917")
                     .Obs1("nota 1")
                     .Obs2("nota 2")
                     .Local("B2")),
            std::to_string(numero));
  const DataSet row = db_->Select("select * from T04_MATERI where T04_NumMaterial = " + std::to_string(numero));
  EXPECT_EQ(row.AsInteger(0, "T04_NumGrupo"), 2);
  EXPECT_EQ(row.AsText(0, "T04_Material"), "TUBO PVC");
  EXPECT_TRUE(row.AsBoolean(0, "T04_Desativado"));
  EXPECT_DOUBLE_EQ(row.AsFloat(0, "T04_EstqMinimo"), 1);
  EXPECT_DOUBLE_EQ(row.AsFloat(0, "T04_EstqIdeal"), 2);
  EXPECT_DOUBLE_EQ(row.AsFloat(0, "T04_Peso"), 3);
  EXPECT_EQ(row.AsText(0, "T04_Unidade"), "BR");
  EXPECT_EQ(row.AsText(0, "T04_CodBarra"), "789");
  EXPECT_EQ(row.AsText(0, "T04_NCM"), "3917");
  EXPECT_EQ(row.AsText(0, "T04_Obs1"), "nota 1");
  EXPECT_EQ(row.AsText(0, "T04_Obs2"), "nota 2");
  EXPECT_EQ(row.AsText(0, "T04_Local"), "B2");
  EXPECT_DOUBLE_EQ(row.AsFloat(0, "T04_UltCusto"), 12.3456);
  // The edit changed the last cost but left its date as it was.
  EXPECT_EQ(row.AsDate(0, "T04_DataUltCusto"), (Date{2024, 3, 15}));

  const DataSet log = db_->Select("select T98_Chave, T98_Descricao from T98_TABLOG order by T98_NumLog");
  ASSERT_EQ(log.RecordCount(), 2u);
  // The first audit row is the insert. The second records the edit under the new name.
  EXPECT_EQ(log.AsText(1, "T98_Descricao"), "Alterou Material " + ZeroFill(numero, 5) + " TUBO PVC");
  EXPECT_EQ(log.AsInteger(1, "T98_Chave"), numero);
}

TEST_F(MateriaisTest, NameAndBarCodeMustBeUniqueAmongMaterialsInForce) {
  // Material 17 holds the name and code under test. The name and code of material 18 are free
  // because 18 is marked deleted.
  Insere(17, "Cabo Flexível", "789");
  Insere(18, "FITA", "555");
  db_->Execute("update T04_MATERI set T04_Exclusao = current_date where T04_NumMaterial = 18");
  // Here the other material's number is padded to six digits, unlike the five digits of the audit
  // text.
  const std::string nome_usado =
      "Um material com esta descrição já foi cadastrado anteriormente.\rO número do outro item é 000017";
  const std::string codigo_usado =
      "Um material com este código de barras já foi cadastrado anteriormente.\rO número do outro item é 000017";
  struct Caso {
    Material material;
    std::string resposta;  // empty: saved
  };
  // The first case differs only in case and accent, so the name comparison ignores both. The
  // second clashes on both name and code and is refused for the name.
  const Caso casos[] = {
      {Material("CABO FLEXIVEL"), nome_usado},
      {Material("cabo flexível").CodBarra("789"), nome_usado},  // the name is checked first
      {Material("CABO PP").CodBarra("789"), codigo_usado},
      {Material("Cabo Flexível").Numero(17).CodBarra("789"), ""},  // its own name and code
      {Material("FITA").CodBarra("555"), ""},                      // used only by a deleted material
      {Material("SEM CÓDIGO 1"), ""},
      {Material("SEM CÓDIGO 2").CodBarra("   "), ""},  // blank codes are not checked
  };
  for (const Caso& caso : casos) {
    // Counts are taken before each save to show that a refusal adds no material and no audit row.
    const int64_t materiais = db_->Count("T04_MATERI");
    const int64_t auditoria = db_->Count("T98_TABLOG");
    const std::string reply = Save(caso.material);
    if (caso.resposta.empty()) {
      EXPECT_TRUE(EhNumero(reply)) << caso.material.nome << ": " << reply;
    } else {
      EXPECT_EQ(reply, caso.resposta) << caso.material.nome;
      EXPECT_EQ(db_->Count("T04_MATERI"), materiais);
      EXPECT_EQ(db_->Count("T98_TABLOG"), auditoria);
    }
  }
  // Each refusal took the save's error path.
  EXPECT_EQ(db_->Count("T99_ErrLog"), 3);
  EXPECT_EQ(db_->host().Lines().size(), 3u);
}

TEST_F(MateriaisTest, BadInputIsAClearErrorAndWritesNothing) {
  struct Caso {
    const char* nome;
    DataSet tabela;
    DataSet tabela2;
  };
  // Each case fails at a different point: a 101-character name, a character outside the column's
  // set, a 21-character bar code, a missing group, a material row lacking a column, and a photo
  // payload under the wrong column name.
  const Caso casos[] = {
      {"name too long", Linha(Material(std::string(101, 'A'))), Foto("foto")},
      {"character the column cannot hold", Linha(Material("CABO €")), Foto("foto")},
      {"bar code too long", Linha(Material("CABO").CodBarra(std::string(21, '7'))), {}},
      {"group that does not exist", Linha(Material("CABO").Grupo(99)), {}},
      {"material row without a column", SemColuna(Linha(Material("CABO")), "T04_NCM"), {}},
      {"photo row without its column", Linha(Material("CABO")),
       Payload({{"Foto", FieldType::Blob}}, {{Value::Binary("x")}})},
  };
  for (const Caso& caso : casos) {
    const Params reply = db_->Grava(4, caso.tabela, "3", caso.tabela2);
    ASSERT_TRUE(reply.resposta().has_value()) << caso.nome;
    EXPECT_FALSE(reply.resposta()->empty()) << caso.nome;
    EXPECT_FALSE(EhNumero(*reply.resposta())) << caso.nome << ": " << *reply.resposta();
  }
  // Even the cases that carried a photo left no material, photo or audit row. Each case wrote one
  // error row.
  EXPECT_EQ(db_->Count("T04_MATERI"), 0);
  EXPECT_EQ(db_->Count("T05_FOTOS1"), 0);
  EXPECT_EQ(db_->Count("T98_TABLOG"), 0);
  EXPECT_EQ(db_->Count("T99_ErrLog"), static_cast<int64_t>(std::size(casos)));
}

TEST_F(MateriaisTest, EverySaveLeavesThePhotoAsTheRequestStates) {
  const std::string foto = TodosOsBytes();
  // The first save creates the material with all 256 byte values as its photo.
  const int32_t numero = std::stoi(Save(Material("CABO"), Foto(foto)));
  EXPECT_EQ(FotoDe(numero), foto);

  const std::string outra(70000, '\xFF');  // larger than one blob segment
  const Material m = Material("CABO").Numero(numero);
  EXPECT_EQ(Save(m, Foto(outra)), std::to_string(numero));
  EXPECT_EQ(FotoDe(numero), outra);
  // Replacing the photo keeps a single photo row.
  EXPECT_EQ(db_->Count("T05_FOTOS1"), 1);

  EXPECT_EQ(Save(m, Foto("")), std::to_string(numero));  // an empty photo removes it
  EXPECT_EQ(FotoDe(numero), std::nullopt);

  // Restores a photo so the next save can show that omitting Tabela2 removes it.
  EXPECT_EQ(Save(m, Foto(foto)), std::to_string(numero));
  EXPECT_EQ(Save(m), std::to_string(numero));  // no Tabela2: no photo
  EXPECT_EQ(FotoDe(numero), std::nullopt);

  EXPECT_EQ(Save(m, Foto(foto)), std::to_string(numero));
  EXPECT_EQ(Save(m, Payload({{"T05_Foto1", FieldType::Blob}}, {})), std::to_string(numero));  // no row
  EXPECT_EQ(FotoDe(numero), std::nullopt);
  // The photo writes no audit row of its own.
  EXPECT_EQ(db_->Count("T98_TABLOG"), 7);
}

TEST_F(MateriaisTest, PhotoReadNeedsAMaterialNumber) {
  const int32_t numero = std::stoi(Save(Material("CABO"), Foto("abc")));
  // A number with no material gives an empty table rather than an error.
  EXPECT_EQ(FotoDe(numero + 1), std::nullopt);
  const std::string filtro = fmt::format(" {} ", numero);  // blanks around the number
  const Params padded = db_->Consulta(9, {{"Filtro", Value::Text(filtro)}});
  EXPECT_EQ(padded.tabela()->RecordCount(), 1u);

  // Filters that are not a whole number fail on the listing error path, and the message quotes the
  // filter.
  for (const char* filtro : {"abc", "", "3,5"}) {
    const Params reply = db_->Consulta(9, {{"Filtro", Value::Text(filtro)}});
    ASSERT_TRUE(reply.resposta().has_value()) << filtro;
    EXPECT_NE(reply.resposta()->find("Erro na consulta na rotina"), std::string::npos) << *reply.resposta();
    EXPECT_NE(reply.resposta()->find(std::string("'") + filtro + "'"), std::string::npos) << *reply.resposta();
    EXPECT_FALSE(reply.tabela().has_value()) << filtro;
  }
  // The failed reads changed nothing, and each wrote one error row.
  EXPECT_EQ(db_->Count("T05_FOTOS1"), 1);
  EXPECT_EQ(db_->Count("T99_ErrLog"), 3);
}

TEST_F(MateriaisTest, DeleteDatesTheMaterialKeepsItsPhotoAndAudits) {
  Insere(7, "CABO");
  db_->Execute("insert into T05_FOTOS1 (T05_NumMaterial, T05_Foto1) values (7, 'x')");
  // User 2 deletes material 7. The row is kept, dated and signed, not removed.
  const Params reply = db_->Exclui(4, 7, 2);
  EXPECT_EQ(*reply.resposta(), "OK");
  EXPECT_EQ(db_->Count("T04_MATERI where T04_Exclusao = current_date and T04_ExcluidoPor = 2"), 1);
  EXPECT_EQ(db_->Count("T05_FOTOS1"), 1);
  const DataSet log = db_->Select("select T98_Chave, T98_NumUsuario, T98_Tabela, T98_Descricao from T98_TABLOG");
  ASSERT_EQ(log.RecordCount(), 1u);
  EXPECT_EQ(log.AsText(0, "T98_Descricao"), "Excluiu Material 00007");
  EXPECT_EQ(log.AsText(0, "T98_Tabela"), "Material");
  EXPECT_EQ(log.AsInteger(0, "T98_Chave"), 7);
  EXPECT_EQ(log.AsInteger(0, "T98_NumUsuario"), 2);
  // A deleted material no longer appears in the listing.
  EXPECT_TRUE(Numeros(Lista("")).empty());
  // Its name and bar code are free again.
  Insere(8, "FITA", "789");
  // Deleted without a user argument, since only freeing the name and code matters here.
  db_->Exclui(4, 8);
  EXPECT_TRUE(EhNumero(Save(Material("FITA").CodBarra("789"))));
}

// Documents, each naming material 7 through one item row.
struct Uso {
  // Readable case name, which INSTANTIATE_TEST_SUITE_P turns into the test name.
  const char* nome;
  // Statements that create the document and an item naming material 7.
  std::vector<std::string> inserts;
  const char* mensagem;  // nullptr: the delete goes through
};

// Only documents in force block a delete: a cancelled header or item, an order that became a
// since-cancelled entry, and a requisition that became an exit do not block. A loan blocks even
// when its item was returned. When both an order and a loan exist, the order's message is the one
// given.
const Uso kUsos[] = {
    {"purchase order",
     {"insert into T10_PEDID1 (T10_NumPedido) values (1)",
      "insert into T11_PEDID2 (T11_NumPedido, T11_NumMaterial) values (1, 7)"},
     "Este material está sendo utilizado no cadastro de pedidos."},
    {"order turned into a cancelled entry",
     {"insert into T10_PEDID1 (T10_NumPedido, T10_VirouEntrada) values (1, current_date)",
      "insert into T11_PEDID2 (T11_NumPedido, T11_NumMaterial) values (1, 7)",
      "insert into T12_ENTRA1 (T12_NumEntrada, T12_NumPedido, T12_Exclusao) values (1, 1, current_date)",
      "insert into T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd, T13_Exclusao) values (1, 7, 1, current_date)"},
     nullptr},
    {"cancelled order",
     {"insert into T10_PEDID1 (T10_NumPedido, T10_Exclusao) values (1, current_date)",
      "insert into T11_PEDID2 (T11_NumPedido, T11_NumMaterial) values (1, 7)"},
     nullptr},
    {"entry",
     {"insert into T12_ENTRA1 (T12_NumEntrada) values (1)",
      "insert into T13_ENTRA2 (T13_NumEntrada, T13_NumMaterial, T13_Qtd) values (1, 7, 1)"},
     "Este material está sendo utilizado no cadastro de entradas."},
    {"requisition",
     {"insert into T14_REQUI1 (T14_NumRequis, T14_NumFunc) values (1, 1)",
      "insert into T15_REQUI2 (T15_NumRequis, T15_NumMaterial) values (1, 7)"},
     "Este material está sendo utilizado no cadastro de requisições."},
    {"requisition turned into an exit",
     {"insert into T14_REQUI1 (T14_NumRequis, T14_NumFunc, T14_VirouSaida) values (1, 1, current_date)",
      "insert into T15_REQUI2 (T15_NumRequis, T15_NumMaterial) values (1, 7)"},
     nullptr},
    {"exit",
     {"insert into T16_SAIDA1 (T16_NumSaida, T16_NumFunc) values (1, 1)",
      "insert into T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd) values (1, 7, 1)"},
     "Este material está sendo utilizado no cadastro de saídas."},
    {"cancelled exit",
     {"insert into T16_SAIDA1 (T16_NumSaida, T16_NumFunc, T16_Exclusao) values (1, 1, current_date)",
      "insert into T17_SAIDA2 (T17_NumSaida, T17_NumMaterial, T17_Qtd, T17_Exclusao) values (1, 7, 1, current_date)"},
     nullptr},
    {"loss",
     {"insert into T18_PERDA1 (T18_NumPerda) values (1)",
      "insert into T19_PERDA2 (T19_NumPerda, T19_NumMaterial, T19_Qtd) values (1, 7, 1)"},
     "Este material está sendo utilizado no cadastro de perdas."},
    {"loan with every item returned",
     {"insert into T20_EMPRE1 (T20_NumEmprest, T20_NumFunc) values (1, 1)",
      "insert into T21_EMPRE2 (T21_NumEmprest, T21_NumMaterial, T21_Qtd, T21_Devolucao) values (1, 7, 1, "
      "current_date)"},
     "Este material está sendo utilizado no cadastro de empréstimos."},
    {"loan item cancelled",
     {"insert into T20_EMPRE1 (T20_NumEmprest, T20_NumFunc) values (1, 1)",
      "insert into T21_EMPRE2 (T21_NumEmprest, T21_NumMaterial, T21_Qtd, T21_Exclusao) values (1, 7, 1, current_date)"},
     nullptr},
    {"order and loan: the order is found first",
     {"insert into T10_PEDID1 (T10_NumPedido) values (1)",
      "insert into T11_PEDID2 (T11_NumPedido, T11_NumMaterial) values (1, 7)",
      "insert into T20_EMPRE1 (T20_NumEmprest, T20_NumFunc) values (1, 1)",
      "insert into T21_EMPRE2 (T21_NumEmprest, T21_NumMaterial, T21_Qtd) values (1, 7, 1)"},
     "Este material está sendo utilizado no cadastro de pedidos."},
};

// Adds employee 1, which the requisition, exit and loan headers refer to. It is inserted once per
// suite because SetUp does not clear T22_FUNCIO.
class UsoDoMaterialTest : public MateriaisTest, public ::testing::WithParamInterface<Uso> {
 protected:
  static void SetUpTestSuite() {
    // The base setup must run first, since it creates the database that db_ points to.
    MateriaisTest::SetUpTestSuite();
    db_->Execute("insert into T22_FUNCIO (T22_NumFunc, T22_Funcionario) values (1, 'JOÃO')");
  }
};

TEST_P(UsoDoMaterialTest, DeleteIsRefusedWhileADocumentInForceUsesTheMaterial) {
  Insere(7, "CABO");
  for (const std::string& sql : GetParam().inserts) db_->Execute(sql);
  const Params reply = db_->Exclui(4, 7, 2);
  if (GetParam().mensagem == nullptr) {
    EXPECT_EQ(*reply.resposta(), "OK");
    EXPECT_EQ(db_->Count("T04_MATERI where T04_Exclusao is not null"), 1);
    return;
  }
  const std::string mensagem = std::string(GetParam().mensagem) + kEmUso;
  EXPECT_EQ(*reply.resposta(), mensagem);
  // On refusal the material is untouched: no deletion date, ExcluidoPor still 0, and no audit row.
  EXPECT_EQ(db_->Count("T04_MATERI where T04_Exclusao is null and T04_ExcluidoPor = 0"), 1);
  EXPECT_EQ(db_->Count("T98_TABLOG"), 0);
  // Raised, so the dispatcher records it.
  EXPECT_EQ(db_->host().Lines().size(), 1u);
  const DataSet erros = db_->Select("select T99_Descricao from T99_ErrLog");
  ASSERT_EQ(erros.RecordCount(), 1u);
  // The error row puts the material number in front of the message.
  EXPECT_EQ(erros.AsText(0, "T99_Descricao"), " Numero 7 - " + mensagem);
}

// Test names may hold only letters, digits and underscores, so every other character of nome
// becomes an underscore.
INSTANTIATE_TEST_SUITE_P(EmUso, UsoDoMaterialTest, ::testing::ValuesIn(kUsos), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.nome; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

TEST_F(MateriaisTest, ParallelSavesOfOneNewNameStoreItOnce) {
  constexpr int kSaves = 6;
  std::vector<std::string> replies(kSaves);
  std::vector<std::thread> threads;
  for (int i = 0; i < kSaves; ++i) {
    // Six threads save the same name, alternating between two spellings that differ in case and
    // accent, each with its own bar code and a full photo. Each thread writes only its own slot of
    // replies.
    threads.emplace_back([&, i] {
      replies[i] = Save(Material(i % 2 ? "Cabo Flexível" : "CABO FLEXIVEL").CodBarra(std::to_string(100 + i)),
                        Foto(TodosOsBytes()));
    });
  }
  for (auto& t : threads) t.join();
  int stored = 0;
  for (const auto& reply : replies) {
    if (EhNumero(reply)) {
      ++stored;
    } else {
      // Every losing save is refused for its name, never for its bar code, since the codes all
      // differ.
      EXPECT_EQ(
          reply.rfind("Um material com esta descrição já foi cadastrado anteriormente.\rO número do outro item é ", 0),
          0u)
          << reply;
    }
  }
  // Exactly one save wins, and only its photo is stored.
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(db_->Count("T04_MATERI"), 1);
  EXPECT_EQ(db_->Count("T05_FOTOS1"), 1);
}

}  // namespace
}  // namespace quarvo::testing
