// Materials and their photos over HTTP, through the real quarvo-server.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sodium.h>
#include <strings.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/server_process.h"

namespace quarvo::testing {
namespace {

// Starts a real server process and posts JSON bodies to the general-table events over HTTP: it
// saves materials with and without a photo, lists them by name and by barcode, and reads the photo
// back. Photos travel as base64 text, encoded with libsodium's original variant on the way in and
// decoded on the way out, and the sample photo holds every byte value, so the byte-for-byte checks
// cover the whole encoding. Each save body is written with a rapidjson writer that lists every
// column's name and type before the single row of values. Tabela wraps a reply so that cells are
// found by column name regardless of case.
constexpr char kGrupo[] = "DWServerEventsTAB_GERAL";

std::string Base64(const std::string& bytes) {
  // ENCODED_LEN counts the terminating zero that sodium_bin2base64 writes, which is why the string
  // is shortened afterwards.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

std::string FromBase64(const std::string& text) {
  // Decoded data is never longer than its base64 text, so the text's size bounds the buffer, and
  // length receives the real decoded size.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  // The null ignore argument lets no character be skipped, so whitespace or any other non-base64
  // character makes the decode fail. The failure is recorded without stopping the test.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    ADD_FAILURE() << "not base64: " << text;
  }
  out.resize(length);
  return out;
}

// All 256 byte values, including zero and the high bytes, so a photo that survives the round trip
// shows that no byte value is lost or altered.
std::string TodosOsBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Writes one field descriptor as an object with name and type.
void Campo(Writer& w, const char* nome, const char* tipo) {
  w.StartObject();
  w.Key("name");
  w.String(nome);
  w.Key("type");
  w.String(tipo);
  w.EndObject();
}

// The body of a material save; `foto` absent sends no Tabela2.
std::string CorpoGrava(int32_t numero, const std::string& nome, int32_t grupo, const std::optional<std::string>& foto) {
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  w.StartObject();
  w.Key("Flag");
  // Flag 4 is the material save here, as flag 6 is the group save in NovoGrupo.
  w.Int(4);
  w.Key("Usuario");
  w.String("1");
  w.Key("Rotina");
  w.String("CadMateriais");
  w.Key("Tabela");
  w.StartObject();
  w.Key("fields");
  w.StartArray();
  Campo(w, "T04_NumMaterial", "integer");
  Campo(w, "T04_Material", "text");
  Campo(w, "T04_Desativado", "boolean");
  for (const char* f : {"T04_EstqMinimo", "T04_EstqIdeal", "T04_Peso"}) Campo(w, f, "float");
  for (const char* f : {"T04_Unidade", "T04_CodBarra", "T04_NCM", "T04_Obs1", "T04_Obs2"}) Campo(w, f, "text");
  Campo(w, "T04_NumGrupo", "integer");
  Campo(w, "T04_Local", "text");
  Campo(w, "T04_UltCusto", "float");
  w.EndArray();
  w.Key("rows");
  w.StartArray();
  // Exactly one row, with its values in the same order as the fields above: number, name, inactive
  // flag, three floats, five texts, group, location and last cost.
  w.StartArray();
  // Number 0 asks for a new material. Saving with an existing number overwrites that material and
  // returns the same number, as the test's second and third saves show.
  w.Int(numero);
  w.String(nome.c_str());
  w.Bool(false);
  for (double d : {5.0, 20.0, 0.5}) w.Double(d);
  for (const char* t : {"M", "7891234567895", "8544", "", ""}) w.String(t);
  w.Int(grupo);
  w.String("A1");
  w.Double(3.25);
  w.EndArray();
  w.EndArray();
  w.EndObject();
  // Without a photo no Tabela2 is sent, and the later photo read then finds no row, so a save
  // without Tabela2 leaves the material with no stored photo.
  if (foto) {
    w.Key("Tabela2");
    w.StartObject();
    w.Key("fields");
    w.StartArray();
    Campo(w, "T05_Foto1", "blob");
    w.EndArray();
    w.Key("rows");
    w.StartArray();
    w.StartArray();
    w.String(Base64(*foto).c_str());
    w.EndArray();
    w.EndArray();
    w.EndObject();
  }
  w.EndObject();
  return buffer.GetString();
}

std::string CorpoConsulta(int32_t flag, const std::string& filtro) {
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  w.StartObject();
  w.Key("Flag");
  w.Int(flag);
  w.Key("Filtro");
  w.String(filtro.c_str());
  w.EndObject();
  return buffer.GetString();
}

// The reply's Tabela as rows of JSON values, looked up by column name.
class Tabela {
 public:
  explicit Tabela(const std::string& body) {
    doc_.Parse(body.c_str(), body.size());
    // A reply counts as a table only if it parses as an object whose Tabela member is an object;
    // the other accessors assume this and must only be used after valida.
    valida_ = !doc_.HasParseError() && doc_.IsObject() && doc_.HasMember("Tabela") && doc_["Tabela"].IsObject();
  }
  bool valida() const { return valida_; }
  std::size_t linhas() const { return doc_["Tabela"]["rows"].Size(); }
  const rapidjson::Value& At(std::size_t linha, const char* coluna) const {
    const auto& fields = doc_["Tabela"]["fields"];
    for (rapidjson::SizeType i = 0; i < fields.Size(); ++i) {
      // Column names are matched regardless of case, because the server may return them in upper
      // case.
      if (strcasecmp(fields[i]["name"].GetString(), coluna) == 0) return doc_["Tabela"]["rows"][linha][i];
    }
    // An unknown column throws, and gtest reports that as a failure of the running test.
    throw std::runtime_error(std::string("no column ") + coluna);
  }

 private:
  rapidjson::Document doc_;
  bool valida_ = false;
};

class MateriaisHttpTest : public ::testing::Test {
 protected:
  std::string Post(ServerProcess& server, const std::string& event, const std::string& body) {
    auto res = server.Post(kGrupo, event, body);
    EXPECT_TRUE(res) << event;
    if (!res) return {};
    // Event replies, errors included, come back with status 200; an error is carried in Resposta.
    EXPECT_EQ(res->status, 200) << res->body;
    return res->body;
  }
  int32_t NovoGrupo(ServerProcess& server) {
    // Saves a group with flag 6 and number 0. The reply's Resposta is the new group number, and
    // stoi throws if it holds an error text instead.
    const std::string reply = JsonText(
        Post(server, "Grava",
             R"({"Flag":6,"Usuario":"1","Tabela":{"fields":[{"name":"T06_NumGrupo","type":"integer"},)"
             R"({"name":"T06_Grupo","type":"text"},{"name":"T06_Desativado","type":"boolean"}],)"
             R"("rows":[[0,"ELÉTRICA",false]]}})"),
        "Resposta");
    return std::stoi(reply);
  }
  std::optional<std::string> Foto(ServerProcess& server, int32_t numero) {
    // Flag 9 reads the photo of the material whose number is given as the filter.
    const Tabela t(Post(server, "Consulta", CorpoConsulta(9, std::to_string(numero))));
    EXPECT_TRUE(t.valida());
    // An empty table means the material has no stored photo.
    if (!t.valida() || t.linhas() == 0) return std::nullopt;
    EXPECT_EQ(t.At(0, "T05_NumMaterial").GetInt(), numero);
    return FromBase64(t.At(0, "T05_Foto1").GetString());
  }
};

TEST_F(MateriaisHttpTest, SavesListsAndReadsBackThePhotoByteForByte) {
  ServerProcess server;
  const int32_t grupo = NovoGrupo(server);
  const std::string foto = TodosOsBytes();

  const std::string numero_texto =
      JsonText(Post(server, "Grava", CorpoGrava(0, "CABO FLEXÍVEL 2,5MM", grupo, foto)), "Resposta");
  // A successful save replies with the material number as digits alone, so any other character
  // means an error message.
  ASSERT_EQ(numero_texto.find_first_not_of("0123456789"), std::string::npos) << numero_texto;
  const int32_t numero = std::stoi(numero_texto);

  // The filter, padded with spaces and in lower case, still finds the upper-case name.
  const Tabela lista(Post(server, "Consulta", CorpoConsulta(4, " flexível ")));
  ASSERT_TRUE(lista.valida());
  ASSERT_EQ(lista.linhas(), 1u);
  EXPECT_EQ(lista.At(0, "T04_NumMaterial").GetInt(), numero);
  EXPECT_STREQ(lista.At(0, "T04_Material").GetString(), "CABO FLEXÍVEL 2,5MM");
  EXPECT_STREQ(lista.At(0, "T06_Grupo").GetString(), "ELÉTRICA");
  EXPECT_EQ(lista.At(0, "T04_UltCusto").GetDouble(), 0);  // not written on insert
  // The average cost likewise comes back as zero after the insert.
  EXPECT_EQ(lista.At(0, "T04_CustoMedio").GetDouble(), 0);
  // Flag 5 looks the material up by its barcode.
  EXPECT_EQ(Tabela(Post(server, "Consulta", CorpoConsulta(5, "7891234567895"))).linhas(), 1u);

  EXPECT_EQ(Foto(server, numero), foto);

  // Reversing the bytes gives a different photo of the same length.
  const std::string outra(foto.rbegin(), foto.rend());
  // Saving over the existing number returns that same number and replaces the stored photo.
  EXPECT_EQ(JsonText(Post(server, "Grava", CorpoGrava(numero, "CABO FLEXÍVEL 2,5MM", grupo, outra)), "Resposta"),
            numero_texto);
  EXPECT_EQ(Foto(server, numero), outra);

  EXPECT_EQ(JsonText(Post(server, "Grava", CorpoGrava(numero, "CABO FLEXÍVEL 2,5MM", grupo, std::nullopt)),
                     "Resposta"),
            numero_texto);
  EXPECT_EQ(Foto(server, numero), std::nullopt);

  // A photo read for something that is no material number is a clear failure.
  const std::string body = Post(server, "Consulta", CorpoConsulta(9, "abc"));
  // A filter that is not a number gets an error reply that quotes the value, and no table.
  EXPECT_NE(JsonText(body, "Resposta").find("'abc'"), std::string::npos) << body;
  EXPECT_FALSE(Tabela(body).valida());
}

TEST_F(MateriaisHttpTest, BodyOverTheLimitIsRefusedWith413) {
  // A body limit of 4096 bytes, taken from the environment when the server starts.
  ServerProcess server({.env = {{"QUARVO_LIMITECORPO", "4096"}}});
  const int32_t grupo = NovoGrupo(server);

  // 8000 photo bytes encode to 10668 base64 characters, far over the limit, so the server refuses
  // the body before the save.
  auto res = server.Post(kGrupo, "Grava", CorpoGrava(0, "CABO", grupo, std::string(8000, 'x')));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  // Nothing was saved: the listing with an empty filter returns no material.
  EXPECT_EQ(Tabela(Post(server, "Consulta", CorpoConsulta(4, ""))).linhas(), 0u);

  // The same save with a photo that fits goes through.
  const std::string numero = JsonText(Post(server, "Grava", CorpoGrava(0, "CABO", grupo, TodosOsBytes())), "Resposta");
  ASSERT_EQ(numero.find_first_not_of("0123456789"), std::string::npos) << numero;
  EXPECT_EQ(Foto(server, std::stoi(numero)), TodosOsBytes());
}

}  // namespace
}  // namespace quarvo::testing
