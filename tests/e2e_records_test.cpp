// Groups and suppliers over HTTP, through the real quarvo-server: what a
// client module sees of a register from save to delete.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <strings.h>

#include <string>
#include <utility>
#include <vector>

#include "store/database.h"
#include "store/query.h"
#include "tests/server_process.h"

namespace quarvo::testing {
namespace {

// Starts a real server process and drives the group and supplier registers over HTTP the way a
// client module does: save with number 0, refused duplicates, listing and delete. CorpoGrava
// writes every save body as one row with an integer key, some text columns and an inactive flag,
// and Grupo and Fornecedor fill it for flags 6 and 8. Lista reads a listing reply by column name
// regardless of case. Body turns a failed or non-200 reply into a test failure and an empty
// string. The supplier test stops the server, inserts an order straight into the database, then
// restarts the server to show that the delete is refused for a supplier in use.
constexpr char kTabGeral[] = "DWServerEventsTAB_GERAL";

// The supplier's text columns after its name, in the order they are sent. With the name, the key
// and the inactive flag they make the 19 columns of the listing: 16 + 3.
constexpr const char* kTextosFornecedor[] = {
    "T08_RazaoSocial", "T08_Contato", "T08_CNPJ",   "T08_Inscricao", "T08_Email",      "T08_Site",
    "T08_Telefone1",   "T08_Telefone2", "T08_Endereco", "T08_Bairro", "T08_Cidade",     "T08_Estado",
    "T08_CEP",         "T08_PontoRefer", "T08_Obs1",  "T08_Obs2"};

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// A Grava body whose Tabela is one row: key (integer), then text columns, then
// the inactive flag.
std::string CorpoGrava(int flag, const std::pair<const char*, int>& chave,
                       const std::vector<std::pair<std::string, std::string>>& textos,
                       const char* desativado) {
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  auto campo = [&](const std::string& nome, const char* tipo) {
    w.StartObject();
    w.Key("name");
    w.String(nome.c_str());
    w.Key("type");
    w.String(tipo);
    w.EndObject();
  };
  w.StartObject();
  w.Key("Flag");
  w.Int(flag);
  w.Key("Usuario");
  w.String("1");
  w.Key("Rotina");
  w.String("Cadastros");
  w.Key("Tabela");
  w.StartObject();
  w.Key("name");
  w.String("temp");
  w.Key("fields");
  w.StartArray();
  campo(chave.first, "integer");
  for (const auto& [nome, valor] : textos) campo(nome, "text");
  campo(desativado, "boolean");
  w.EndArray();
  w.Key("rows");
  w.StartArray();
  w.StartArray();
  // Key 0 asks for a new record, and the reply's Resposta is then its number.
  w.Int(chave.second);
  for (const auto& [nome, valor] : textos) w.String(valor.c_str());
  // Every record is sent as active.
  w.Bool(false);
  w.EndArray();
  w.EndArray();
  w.EndObject();
  w.EndObject();
  return buffer.GetString();
}

std::string Grupo(int numero, const std::string& nome) {
  return CorpoGrava(6, {"T06_NumGrupo", numero}, {{"T06_Grupo", nome}}, "T06_Desativado");
}

std::string Fornecedor(int numero, const std::string& nome, const std::string& cnpj) {
  std::vector<std::pair<std::string, std::string>> textos{{"T08_Fornecedor", nome}};
  // Each text column is empty except CNPJ and address, so the test's suppliers differ only by name
  // and CNPJ.
  for (const std::string coluna : kTextosFornecedor) {
    textos.emplace_back(coluna, coluna == "T08_CNPJ" ? cnpj : coluna == "T08_Endereco" ? "Rua das Flores, 12" : "");
  }
  return CorpoGrava(8, {"T08_NumFornec", numero}, textos, "T08_Desativado");
}

std::string Consulta(int flag, const std::string& filtro = "") {
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  w.StartObject();
  w.Key("Flag");
  w.Int(flag);
  w.Key("Filtro");
  w.String(filtro.c_str());
  w.Key("Desativados");
  w.Bool(false);
  w.EndObject();
  return buffer.GetString();
}

// A delete body names the record number and who deletes it, by user number and by user name.
std::string Exclui(int flag, int numero) {
  return R"({"Flag":)" + std::to_string(flag) + R"(,"Numero":)" + std::to_string(numero) +
         R"(,"NumUsuario":1,"Usuario":"ADMIN","Rotina":"Cadastros"})";
}

// A listing's reply: its column names and rows, read as the client reads them.
class Lista {
 public:
  explicit Lista(const std::string& body) { doc_.Parse(body.c_str(), body.size()); }
  // A listing counts only if it parses as an object whose Tabela member is an object; the other
  // accessors assume this.
  bool valida() const {
    return !doc_.HasParseError() && doc_.IsObject() && doc_.HasMember("Tabela") && doc_["Tabela"].IsObject();
  }
  std::vector<std::string> colunas() const {
    std::vector<std::string> nomes;
    for (const auto& f : doc_["Tabela"]["fields"].GetArray()) nomes.emplace_back(f["name"].GetString());
    return nomes;
  }
  std::size_t linhas() const { return doc_["Tabela"]["rows"].Size(); }
  const rapidjson::Value& At(std::size_t linha, const char* coluna) const {
    const auto& fields = doc_["Tabela"]["fields"];
    for (rapidjson::SizeType i = 0; i < fields.Size(); ++i) {
      if (strcasecmp(fields[i]["name"].GetString(), coluna) == 0) return doc_["Tabela"]["rows"][linha][i];
    }
    // An unknown column records a failure without stopping the test and returns the object's null
    // value.
    ADD_FAILURE() << "no column " << coluna;
    return null_;
  }

 private:
  rapidjson::Document doc_;
  // Default-constructed as a JSON null and returned by reference for unknown columns.
  rapidjson::Value null_;
};

// A failed connection or a non-200 status records a failure. The result is an empty string on a
// failed connection and the body otherwise.
std::string Body(const httplib::Result& res) {
  EXPECT_TRUE(res);
  if (!res) return "";
  EXPECT_EQ(res->status, 200) << res->body;
  return res->body;
}

TEST(RecordsOverHttpTest, GroupFromSaveToDelete) {
  ServerProcess server;
  // The first save of a group returns its new number.
  const std::string numero = JsonText(Body(server.Post(kTabGeral, "Grava", Grupo(0, "ELÉTRICA"))), "Resposta");
  ASSERT_TRUE(IsNumber(numero)) << numero;

  // The duplicate check ignores case and accents, so "eletrica" collides with "ELÉTRICA".
  EXPECT_EQ(JsonText(Body(server.Post(kTabGeral, "Grava", Grupo(0, "eletrica"))), "Resposta"),
            "Um grupo com esta descrição já foi cadastrado anteriormente.");

  // A fragment from the middle of the name, accent included, finds the group.
  const Lista lista(Body(server.Post(kTabGeral, "Consulta", Consulta(6, "létri"))));
  ASSERT_TRUE(lista.valida());
  // Column names come back in upper case, which is why At matches them regardless of case.
  EXPECT_EQ(lista.colunas(), (std::vector<std::string>{"T06_NUMGRUPO", "T06_GRUPO", "T06_DESATIVADO"}));
  ASSERT_EQ(lista.linhas(), 1u);
  EXPECT_EQ(lista.At(0, "T06_NumGrupo").GetInt(), std::stoi(numero));
  EXPECT_STREQ(lista.At(0, "T06_Grupo").GetString(), "ELÉTRICA");
  EXPECT_FALSE(lista.At(0, "T06_Desativado").GetBool());

  // A successful delete replies OK, and the group no longer appears in the listing.
  EXPECT_EQ(JsonText(Body(server.Post(kTabGeral, "Exclui", Exclui(6, std::stoi(numero)))), "Resposta"), "OK");
  EXPECT_EQ(Lista(Body(server.Post(kTabGeral, "Consulta", Consulta(6)))).linhas(), 0u);
}

TEST(RecordsOverHttpTest, SupplierWithCnpjAndADeleteHeldBackByAnOrder) {
  ServerProcess server;
  const std::string aco =
      JsonText(Body(server.Post(kTabGeral, "Grava", Fornecedor(0, "AÇO NORTE", "12.345.678/0001-90"))), "Resposta");
  ASSERT_TRUE(IsNumber(aco)) << aco;
  // A second supplier with the same CNPJ is refused, and the reply names the supplier that already
  // holds it.
  EXPECT_EQ(JsonText(Body(server.Post(kTabGeral, "Grava", Fornecedor(0, "TINTAS SUL", "12.345.678/0001-90"))),
                     "Resposta"),
            "Um outro fornecedor já foi gravado com este mesmo CNPJ.\rO nome do outro fornecedor é: AÇO NORTE");
  // With an empty CNPJ the same supplier name saves.
  const std::string tintas = JsonText(Body(server.Post(kTabGeral, "Grava", Fornecedor(0, "TINTAS SUL", ""))), "Resposta");
  ASSERT_TRUE(IsNumber(tintas)) << tintas;

  const Lista lista(Body(server.Post(kTabGeral, "Consulta", Consulta(8))));
  ASSERT_TRUE(lista.valida());
  const std::vector<std::string> colunas = lista.colunas();
  ASSERT_EQ(colunas.size(), 19u);
  EXPECT_EQ(colunas.front(), "T08_NUMFORNEC");
  EXPECT_EQ(colunas.back(), "T08_DESATIVADO");
  // The rows come back in the order checked here: AÇO NORTE first, TINTAS SUL second.
  ASSERT_EQ(lista.linhas(), 2u);
  EXPECT_STREQ(lista.At(0, "T08_Fornecedor").GetString(), "AÇO NORTE");
  EXPECT_STREQ(lista.At(0, "T08_CNPJ").GetString(), "12.345.678/0001-90");
  EXPECT_STREQ(lista.At(0, "T08_Endereco").GetString(), "Rua das Flores, 12");
  EXPECT_STREQ(lista.At(1, "T08_Fornecedor").GetString(), "TINTAS SUL");

  // No event writes orders yet, and the running server holds the embedded
  // database: the order goes in while the server is stopped.
  ASSERT_EQ(server.Stop(), 0);
  {
    // The pool and db are destroyed at the end of this block, before the server starts again.
    ConnectionPool pool(/*enabled=*/false);
    Database db(pool, [&] { return ConnectionParams{server.database()}; });
    // The supplier number goes straight into the SQL text; it passed IsNumber above.
    Query(db).SqlVerbatim("insert into T10_PEDID1 (T10_NumFornec, T10_Data) values (" + aco + ", current_date)").ExecSQL();
  }
  server.Start();

  // The order puts the supplier in use, so its delete is refused with the reason.
  EXPECT_EQ(JsonText(Body(server.Post(kTabGeral, "Exclui", Exclui(8, std::stoi(aco)))), "Resposta"),
            "Este Fornecedor está sendo utilizado no cadastro de pedidos.\r"
            "Por este motivo a exclusão não poderá ser realizada.");
  // The supplier with no order deletes, and only AÇO NORTE remains in the listing.
  EXPECT_EQ(JsonText(Body(server.Post(kTabGeral, "Exclui", Exclui(8, std::stoi(tintas)))), "Resposta"), "OK");
  const Lista depois(Body(server.Post(kTabGeral, "Consulta", Consulta(8))));
  ASSERT_EQ(depois.linhas(), 1u);
  EXPECT_STREQ(depois.At(0, "T08_Fornecedor").GetString(), "AÇO NORTE");
}

}  // namespace
}  // namespace quarvo::testing
