// Users, passwords, the configuration row and the free query, over HTTP against the real server.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "tests/server_process.h"

namespace quarvo::testing {
namespace {

// Event group names that Resposta and Consulta post to: kUsuarios carries ValidaUsuario and
// NovaSenha, and kTabGeral carries Grava and Consulta.
constexpr char kUsuarios[] = "DWServerEventsT01_USUARI";
constexpr char kTabGeral[] = "DWServerEventsTAB_GERAL";

// A JSON text literal of `s`, escaped by the library.
std::string Json(const std::string& s) {
  // Writer::String quotes and escapes s, and because the size is passed it also keeps any embedded
  // NUL. Json("a\"b") gives the quoted text with its inner quote escaped, so names such as JOÃO or
  // a quote in a password travel as one JSON string.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
  return buffer.GetString();
}

// One ServerProcess is started for the whole suite and shared by every test, so rows one test
// writes, such as the user JOÃO, remain for the tests after it.
class UsuariosE2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new ServerProcess(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // Resposta of an event; the call itself must succeed.
  static std::string Resposta(const std::string& group, const std::string& event, const std::string& body) {
    // A transport failure or a non-200 status is recorded as a non-fatal failure. The empty string
    // returned then makes the caller's own comparison fail too, instead of stopping the test.
    const httplib::Result result = server_->Post(group, event, body);
    EXPECT_TRUE(result) << event;
    if (!result) return "";
    EXPECT_EQ(result->status, 200) << result->body;
    return JsonText(result->body, "Resposta");
  }
  static std::string Login(const std::string& nome, const std::string& senha) {
    // Login's Resposta is the user's number when the name and password match and "ERRO" otherwise,
    // as the checks below rely on.
    return Resposta(kUsuarios, "ValidaUsuario", "{\"Usuario\":" + Json(nome) + ",\"Senha\":" + Json(senha) + "}");
  }
  static std::string NovaSenha(const std::string& numero, const std::string& atual, const std::string& nova) {
    return Resposta(kUsuarios, "NovaSenha",
                    "{\"NumUsuario\":" + Json(numero) + ",\"Senha1\":" + Json(atual) + ",\"Senha2\":" + Json(nova) + "}");
  }
  // The reply's Tabela, parsed; fails the test when there is none.
  static rapidjson::Document Consulta(int flag, const std::string& filtro = "") {
    const httplib::Result result =
        server_->Post(kTabGeral, "Consulta", "{\"Flag\":" + std::to_string(flag) + ",\"Filtro\":" + Json(filtro) + "}");
    rapidjson::Document doc;
    if (!result) {
      ADD_FAILURE() << "no reply";
      return doc;
    }
    // A parse failure is not checked on its own: a body that does not parse is not an object, so
    // the EXPECT below reports it together with the body.
    doc.Parse(result->body.c_str(), result->body.size());
    EXPECT_TRUE(doc.IsObject() && doc.HasMember("Tabela")) << result->body;
    return doc;
  }
  // The value of column `name` in the first row of a Consulta reply.
  static const rapidjson::Value& Campo(const rapidjson::Document& reply, const std::string& name) {
    // Names are compared exactly, so callers must use the case the server returns (T01_SENHA, not
    // T01_Senha as sent). Only row 0 is read, and an unknown name throws std::runtime_error, which
    // gtest reports as a failure of the test.
    const auto& tabela = reply["Tabela"];
    const auto& fields = tabela["fields"].GetArray();
    for (rapidjson::SizeType i = 0; i < fields.Size(); ++i) {
      if (name == fields[i]["name"].GetString()) return tabela["rows"][0][i];
    }
    throw std::runtime_error("no column " + name);
  }

  static ServerProcess* server_;
};
ServerProcess* UsuariosE2eTest::server_ = nullptr;

TEST_F(UsuariosE2eTest, UserIsCreatedLogsInAndChangesItsPassword) {
  // The administrator made by init-db logs in with the key init-db generated.
  EXPECT_EQ(Login("ADMIN", kAdminPassword), "1");

  // Grava with Flag 1 writes a user row, and its Resposta is the new user's number. The assertion
  // needs that number above 1, the number ADMIN logs in with.
  const std::string numero = Resposta(kTabGeral, "Grava", R"({"Flag":1,"Usuario":"1","Tabela":{
      "fields":[{"name":"T01_NumUsuario","type":"integer"},{"name":"T01_Usuario","type":"text"},
                {"name":"T01_Senha","type":"text"},{"name":"T01_Desativado","type":"boolean"}],
      "rows":[[0,"JOÃO","senha-1",false]]}})");
  ASSERT_GT(std::stoi(numero), 1) << numero;
  // The same name in other letter case, sent without Usuario, is refused with "JaExiste", so the
  // name check ignores case, including the accented Ã against ã.
  EXPECT_EQ(Resposta(kTabGeral, "Grava", R"({"Flag":1,"Tabela":{
      "fields":[{"name":"T01_NumUsuario","type":"integer"},{"name":"T01_Usuario","type":"text"},
                {"name":"T01_Senha","type":"text"},{"name":"T01_Desativado","type":"boolean"}],
      "rows":[[0,"joão","outra",false]]}})"),
            "JaExiste");

  EXPECT_EQ(Login("JOÃO", "senha-1"), numero);
  // Unlike the name, the password is compared with its case.
  EXPECT_EQ(Login("JOÃO", "Senha-1"), "ERRO");

  // A wrong current password is refused and the old password stays in force, as the next login
  // shows.
  EXPECT_EQ(NovaSenha(numero, "senha-errada", "senha-2"), "Senha Atual Incorreta.");
  EXPECT_EQ(Login("JOÃO", "senha-1"), numero);
  EXPECT_EQ(NovaSenha(numero, "senha-1", "senha-2"), "OK");
  EXPECT_EQ(Login("JOÃO", "senha-1"), "ERRO");
  EXPECT_EQ(Login("JOÃO", "senha-2"), numero);

  // The list carries the stored form (the clients decipher it), never the password itself.
  const rapidjson::Document lista = Consulta(1, "JOÃO");
  const std::string guardada = Campo(lista, "T01_SENHA").GetString();
  // 16 characters: two per character of the 7-character "senha-2", plus two more, all upper-case
  // hexadecimal.
  EXPECT_EQ(guardada.size(), 2u + 2u * 7u);
  EXPECT_EQ(guardada.find_first_not_of("0123456789ABCDEF"), std::string::npos) << guardada;
}

TEST_F(UsuariosE2eTest, ConfigurationRowIsListedAndSaved) {
  const rapidjson::Document antes = Consulta(3);
  // Flag 3 lists the configuration as a single row in a dataset named temp.
  EXPECT_EQ(antes["Tabela"]["name"].GetString(), std::string("temp"));
  EXPECT_EQ(antes["Tabela"]["rows"].Size(), 1u);

  // Grava with Flag 3 saves the whole row. The column names are sent in mixed case, and the
  // Consulta below reads them back upper-cased.
  EXPECT_EQ(Resposta(kTabGeral, "Grava", R"({"Flag":3,"Usuario":"5","Tabela":{
      "fields":[{"name":"T03_Rodape","type":"text"},{"name":"T03_MargemSup","type":"integer"},
                {"name":"T03_RelTelaParcial","type":"boolean"},{"name":"T03_ArqFoto","type":"text"},
                {"name":"T03_CasasDecV","type":"integer"},{"name":"T03_CasasDecQ","type":"integer"},
                {"name":"T03_CriarAtalho","type":"boolean"},{"name":"T03_AvisoEstqMin","type":"boolean"},
                {"name":"T03_UsarCustoMedio","type":"boolean"}],
      "rows":[["Almoxarifado Central",12,true,"fotos",3,4,false,true,true]]}})"),
            "OK");
  const rapidjson::Document depois = Consulta(3);
  EXPECT_EQ(Campo(depois, "T03_RODAPE").GetString(), std::string("Almoxarifado Central"));
  EXPECT_EQ(Campo(depois, "T03_CASASDECQ").GetInt(), 4);
  EXPECT_TRUE(Campo(depois, "T03_USARCUSTOMEDIO").GetBool());
}

TEST_F(UsuariosE2eTest, SobreGivesTheVersion) {
  // Flag 99 with the filter SOBRE gives a one-row reply with a VERSAO column.
  const rapidjson::Document reply = Consulta(99, "SOBRE");
  EXPECT_EQ(Campo(reply, "VERSAO").GetString(), std::string("1.2.2"));
}

TEST_F(UsuariosE2eTest, WriteStatementThroughTheFreeQueryFailsAndChangesNothing) {
  // The free query runs inside a read-only transaction, so the engine refuses the update. The
  // reply still has status 200, carries the engine's message in Resposta and has no Tabela.
  const httplib::Result result =
      server_->Post(kTabGeral, "Consulta", R"({"Flag":99,"Rotina":"FrmSql","Filtro":"update T01_USUARI set T01_Senha = ''"})");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_NE(JsonText(result->body, "Resposta").find("attempted update during read-only transaction"), std::string::npos)
      << result->body;
  EXPECT_EQ(result->body.find("\"Tabela\""), std::string::npos);
  // ADMIN still logs in with its key, so no password was blanked.
  EXPECT_EQ(Login("ADMIN", kAdminPassword), "1");
}

}  // namespace
}  // namespace quarvo::testing
