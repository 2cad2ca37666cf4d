#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

#include "host/event_client.h"
#include "service/dataset_json.h"
#include "service/json_wire.h"
#include "service/params.h"
#include "service/text_table.h"
#include "store/errors.h"

namespace quarvo {
namespace {

using namespace std::string_literals;
using Query = std::vector<std::pair<std::string, std::string>>;

const EventDef& Event(std::string_view group, std::string_view name) {
  const EventDef* event = FindEvent(group, name);
  EXPECT_NE(event, nullptr) << name;
  return *event;
}

const EventDef& Consulta() { return Event("DWServerEventsTAB_GERAL", "Consulta"); }
const EventDef& Grava() { return Event("DWServerEventsTAB_GERAL", "Grava"); }

Params Decode(const EventDef& event, std::string_view body, const Query& query = {}) {
  auto decoded = DecodeJsonRequest(event, body, query);
  if (auto* error = std::get_if<WireError>(&decoded)) {
    ADD_FAILURE() << error->message;
    return Params(event);
  }
  return std::get<Params>(std::move(decoded));
}

std::string Reply(const Params& params) {
  std::string out;
  WriteJsonReply(params, [&out](std::string_view chunk) { out.append(chunk); });
  return out;
}

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

DataSet EveryType() {
  DataSet d({{"N", FieldType::Integer},
             {"Big", FieldType::BigInt},
             {"F", FieldType::Float},
             {"Texto", FieldType::Text, 40},
             {"B", FieldType::Boolean},
             {"D", FieldType::Date},
             {"H", FieldType::Time},
             {"DH", FieldType::Timestamp},
             {"Foto", FieldType::Blob}});
  d.AppendRow({Value::Integer(-2147483647 - 1), Value::BigInt(std::numeric_limits<int64_t>::max()),
               Value::Float(0.1), Value::Text("ELÉTRICA \"ação\"\r\nçÇ ✓"), Value::Boolean(true),
               Value::OfDate(Date{2024, 2, 29}), Value::OfTime(Time{23, 59, 58, 0}),
               Value::OfDateTime(DateTime{Date{1999, 12, 31}, Time{0, 0, 1, 0}}), Value::Binary(AllBytes())});
  d.AppendRow({Value::Integer(7), Value::BigInt(-1), Value::Float(1.0 / 3), Value::Text(""), Value::Boolean(false),
               Value::OfDate(Date{1899, 12, 30}), Value::OfTime(Time{}), Value::OfDateTime(DateTime{}),
               Value::Binary("")});
  d.AppendRow({Value::Null(), Value::Null(), Value::Float(-1.5e300), Value::Null(), Value::Null(), Value::Null(),
               Value::Null(), Value::Null(), Value::Null()});
  return d;
}

TEST(DatasetJson, RoundTripKeepsEveryType) {
  const DataSet original = EveryType();
  const std::string json = DatasetToJson(original);
  const DataSet back = DatasetFromJson(json);
  ASSERT_EQ(back.fields().size(), original.fields().size());
  for (std::size_t i = 0; i < back.fields().size(); ++i) {
    EXPECT_EQ(back.fields()[i].name, original.fields()[i].name);
    EXPECT_EQ(back.fields()[i].type, original.fields()[i].type);
    EXPECT_EQ(back.fields()[i].size, original.fields()[i].size);
  }
  EXPECT_EQ(back.rows(), original.rows());
}

TEST(DatasetJson, WrittenForm) {
  DataSet grupos({{"T06_NUMGRUPO", FieldType::Integer}, {"T06_GRUPO", FieldType::Text, 40},
                  {"T06_DESATIVADO", FieldType::Boolean}, {"Preco", FieldType::Float}});
  grupos.AppendRow({Value::Integer(1), Value::Text("ELÉTRICA\r"), Value::Boolean(false), Value::Float(NAN)});
  grupos.AppendRow({Value::Integer(2), Value::Null(), Value::Boolean(true), Value::Float(12.5)});
  EXPECT_EQ(DatasetToJson(grupos),
            R"({"name":"temp","fields":[{"name":"T06_NUMGRUPO","type":"integer"},)"
            R"({"name":"T06_GRUPO","type":"text","size":40},{"name":"T06_DESATIVADO","type":"boolean"},)"
            R"({"name":"Preco","type":"float"}],"rows":[[1,"ELÉTRICA\r",false,null],[2,null,true,12.5]]})");
}

TEST(DatasetJson, ValuesAreWrittenAsTheirFieldsType) {
  DataSet d({{"D", FieldType::Date}, {"N", FieldType::Integer}, {"T", FieldType::Text}});
  d.AppendRow({Value::Text("15/03/2024"), Value::Text("42"), Value::Float(2.5)});
  EXPECT_EQ(DatasetToJson(d), R"({"name":"temp","fields":[{"name":"D","type":"date"},{"name":"N","type":"integer"},)"
                              R"({"name":"T","type":"text"}],"rows":[["2024-03-15",42,"2,5"]]})");
}

TEST(DatasetJson, PayloadErrorsNameRowAndField) {
  const std::string fields = R"("fields":[{"name":"T06_NumGrupo","type":"integer"},{"name":"T06_Grupo","type":"text"}])";
  struct Case {
    const char* nome;
    std::string json;
    const char* message;
  };
  const Case cases[] = {
      {"not_json", "{\"fields\":", "Tabela: JSON inválido (posição 10)."},
      {"not_object", "[]", "Tabela: esperado um objeto com \"fields\" e \"rows\"."},
      {"no_fields", R"({"rows":[]})", "Tabela: esperada a lista \"fields\"."},
      {"unknown_type", R"({"fields":[{"name":"X","type":"varchar"}]})",
       "Tabela: campo X: tipo desconhecido; esperado integer, bigint, float, text, boolean, date, time, timestamp ou "
       "blob."},
      {"field_without_name", R"({"fields":[{"type":"text"}]})", "Tabela: campo 1: esperado \"name\"."},
      {"short_row", "{" + fields + R"(,"rows":[[1,"A"],[2]]})", "Tabela: linha 2: esperada uma lista de 2 valores."},
      {"wrong_type", "{" + fields + R"(,"rows":[[1,"A"],[2,3]]})", "Tabela: linha 2, campo T06_Grupo: esperado texto."},
      {"float_for_integer", "{" + fields + R"(,"rows":[[1.5,"A"]]})",
       "Tabela: linha 1, campo T06_NumGrupo: esperado número inteiro."},
      {"integer_overflow", "{" + fields + R"(,"rows":[[2147483648,"A"]]})",
       "Tabela: linha 1, campo T06_NumGrupo: esperado número inteiro."},
      {"bad_date", R"({"fields":[{"name":"D","type":"date"}],"rows":[["2024-02-30"]]})",
       "Tabela: linha 1, campo D: esperado data no formato AAAA-MM-DD."},
      {"regional_date", R"({"fields":[{"name":"D","type":"date"}],"rows":[["15/03/2024"]]})",
       "Tabela: linha 1, campo D: esperado data no formato AAAA-MM-DD."},
      {"bad_timestamp", R"({"fields":[{"name":"T","type":"timestamp"}],"rows":[["2024-03-15"]]})",
       "Tabela: linha 1, campo T: esperado data e hora no formato AAAA-MM-DDTHH:MM:SS."},
      {"bad_base64", R"({"fields":[{"name":"F","type":"blob"}],"rows":[["@@@@"]]})",
       "Tabela: linha 1, campo F: esperado base64."},
      {"boolean_as_text", R"({"fields":[{"name":"B","type":"boolean"}],"rows":[["true"]]})",
       "Tabela: linha 1, campo B: esperado true ou false."},
  };
  for (const Case& c : cases) {
    try {
      DatasetFromJson(c.json);
      ADD_FAILURE() << c.nome << ": no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message) << c.nome;
    }
  }
}

// The JSON library's full-precision reader turned a zero written with a large exponent
// into an arbitrary number and crashed on a fraction with hundreds of leading zeros;
// every number must read exactly.
TEST(DatasetJson, NumbersReadExactlyAndZerosStayZero) {
  struct Case {
    std::string json;
    double expected;
  };
  const Case cases[] = {
      {"0." + std::string(520, '0') + "1", 0.0},
      {"0." + std::string(300, '0') + "123", 1.23e-301},
      {"-0.0000000000000000000000000000012345", -1.2345e-30},
      {"0e46", 0.0},
      {"-0e303", -0.0},
      {"0E+23", 0.0},
      {"0.0000000000000000000000000", 0.0},
      {"0.000e-400", 0.0},
      {"0.1", 0.1},
      {"-12.5", -12.5},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"4.9e-324", 4.9e-324},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"5", 5.0},
  };
  for (const Case& c : cases) {
    const std::string json = R"({"fields":[{"name":"F","type":"float"}],"rows":[[)" + c.json + "]]}";
    const double read = DatasetFromJson(json).AsFloat(0, "F");
    EXPECT_EQ(read, c.expected) << c.json;
    EXPECT_EQ(std::signbit(read), std::signbit(c.expected)) << c.json;
  }
  // Beyond a double's range is no number at all.
  EXPECT_THROW(DatasetFromJson(R"({"fields":[{"name":"F","type":"float"}],"rows":[[9e308]]})"), Error);
  // In a request body too, and integers keep their kinds.
  const Params p = Decode(Grava(), R"({"Flag":6,"Tabela":{"fields":[{"name":"F","type":"float"},)"
                                   R"({"name":"N","type":"integer"},{"name":"B","type":"bigint"}],)"
                                   R"("rows":[[0e46,-2147483648,-9223372036854775808]]}})");
  EXPECT_EQ(p.Integer("Flag"), 6);
  const DataSet loaded = p.Table("Tabela")->Load();
  EXPECT_EQ(loaded.AsFloat(0, "F"), 0.0);
  EXPECT_EQ(loaded.AsInteger(0, "N"), -2147483647 - 1);
  EXPECT_EQ(loaded.At(0, "B").AsBigInt(), std::numeric_limits<int64_t>::min());
}

TEST(WireEvents, SevenEventsInThreeGroups) {
  ASSERT_EQ(AllEvents().size(), 7u);
  EXPECT_EQ(FindEvent("DWServerEventsT01_USUARI", "validausuario")->name, "ValidaUsuario");
  EXPECT_EQ(FindEvent("dwservereventst01_usuari", "ValidaUsuario"), nullptr);
  EXPECT_EQ(FindEvent("DWServerEventsTAB_GERAL", "ValidaUsuario"), nullptr);
  EXPECT_NE(FindEvent("DWServerEventsFerramentas", "AtualizaDatabase"), nullptr);

  std::vector<std::string_view> names;
  for (const ParamDef& p : Consulta().params) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"Flag", "Filtro", "Tabela", "Desativados", "Data1", "Data2",
                                                  "Rotina", "Usuario", "Resposta"}));
  EXPECT_EQ(Consulta().Find("tabela")->direction, Direction::Out);
  EXPECT_EQ(Grava().Find("Tabela2")->type, ParamType::Table);
  EXPECT_EQ(Grava().Find("Tabela2")->direction, Direction::In);
}

TEST(WireDecode, AbsentParametersTakeTheirDefaults) {
  for (std::string_view body : {"", "  \r\n", "{}", R"({"Flag":null})"}) {
    const Params p = Decode(Consulta(), body);
    EXPECT_EQ(p.Integer("Flag"), 5) << body;
    EXPECT_EQ(p.Text("Filtro"), "");
    EXPECT_FALSE(p.Boolean("Desativados"));
    EXPECT_EQ(p.DateOf("Data1"), (Date{1899, 12, 30}));
  }
  const Params exclui = Decode(Event("DWServerEventsTAB_GERAL", "Exclui"), "");
  EXPECT_EQ(exclui.Integer("Numero2"), 0);
  const Params grava = Decode(Grava(), "");
  EXPECT_EQ(grava.Table("Tabela"), nullptr);
  EXPECT_EQ(grava.Text("Usuario"), "");
}

TEST(WireDecode, TypedValuesWithNamesInAnyCase) {
  const Params p = Decode(Consulta(),
                          R"({"flag":6,"FILTRO":"Elé\r","Desativados":true,"Data1":"2024-03-15","data2":"2024-12-31",)"
                          R"("Resposta":"ignored","Tabela":{"x":1}})");
  EXPECT_EQ(p.Integer("Flag"), 6);
  EXPECT_EQ(p.Text("Filtro"), "Elé\r");
  EXPECT_TRUE(p.Boolean("Desativados"));
  EXPECT_EQ(p.DateOf("Data1"), (Date{2024, 3, 15}));
  EXPECT_EQ(p.DateOf("Data2"), (Date{2024, 12, 31}));
  EXPECT_FALSE(p.resposta().has_value());
}

TEST(WireDecode, QueryStringValuesAreConvertedByTheSameRules) {
  const std::string tabela = R"({"fields":[{"name":"T06_Grupo","type":"text"}],"rows":[["A"]]})";
  const Params p = Decode(Consulta(), "", {{"Flag", "6"}, {"Desativados", "true"}, {"Data1", "2024-03-15"}});
  EXPECT_EQ(p.Integer("Flag"), 6);
  EXPECT_TRUE(p.Boolean("Desativados"));
  EXPECT_EQ(p.DateOf("Data1"), (Date{2024, 3, 15}));

  const Params g = Decode(Grava(), "", {{"Tabela", tabela}, {"Tabela2", ""}});
  ASSERT_NE(g.Table("Tabela"), nullptr);
  EXPECT_EQ(g.Table("Tabela")->Load().AsText(0, "t06_grupo"), "A");
  ASSERT_NE(g.Table("Tabela2"), nullptr);
  EXPECT_TRUE(g.Table("Tabela2")->Empty());

  // The body has the last word.
  EXPECT_EQ(Decode(Consulta(), R"({"Flag":7})", {{"Flag", "6"}}).Integer("Flag"), 7);
}

TEST(WireDecode, WrongRequestsAreRefusedNamingTheParameter) {
  struct Case {
    const char* nome;
    const EventDef& event;
    std::string body;
    Query query;
    const char* message;
  };
  const Case cases[] = {
      {"not_json", Consulta(), "Flag=6", {}, "O corpo da requisição não é um JSON válido (posição 0)."},
      {"array", Consulta(), "[1]", {}, "O corpo da requisição deve ser um objeto JSON."},
      {"trailing_text", Consulta(), "{} x", {}, "O corpo da requisição não é um JSON válido (posição 3)."},
      {"invalid_utf8", Consulta(), "{\"Filtro\":\"\xC3\x28\"}", {}, "O corpo da requisição não é um JSON válido (posição 11)."},
      {"lone_surrogate_escape", Consulta(), R"({"Filtro":"a\uDD38"})", {},
       "O corpo da requisição não é um JSON válido (posição 19)."},
      {"number_beyond_double", Consulta(), R"({"Flag":9e308})", {},
       "O corpo da requisição não é um JSON válido (posição 8)."},
      {"integer_as_text", Consulta(), R"({"Flag":"6"})", {}, "Parâmetro 'Flag': esperado um número inteiro."},
      {"integer_fraction", Consulta(), R"({"flag":6.5})", {}, "Parâmetro 'Flag': esperado um número inteiro."},
      {"integer_overflow", Consulta(), R"({"Flag":3000000000})", {}, "Parâmetro 'Flag': esperado um número inteiro."},
      {"text_as_number", Consulta(), R"({"Filtro":5})", {}, "Parâmetro 'Filtro': esperado um texto."},
      {"boolean_as_text", Consulta(), R"({"Desativados":"true"})", {}, "Parâmetro 'Desativados': esperado true ou false."},
      {"no_such_date", Consulta(), R"({"Data1":"2024-02-30"})", {},
       "Parâmetro 'Data1': esperado uma data no formato AAAA-MM-DD."},
      {"regional_date", Consulta(), R"({"Data2":"15/03/2024"})", {},
       "Parâmetro 'Data2': esperado uma data no formato AAAA-MM-DD."},
      {"unknown", Consulta(), R"({"Bogus":1})", {}, "Parâmetro 'Bogus' desconhecido no evento Consulta."},
      {"table_as_number", Grava(), R"({"Tabela":5})", {},
       "Parâmetro 'Tabela': esperado um conjunto de dados (objeto JSON ou texto com um)."},
      {"query_integer", Consulta(), "", {{"Flag", "abc"}}, "Parâmetro 'Flag': esperado um número inteiro."},
      {"query_boolean", Consulta(), "", {{"Desativados", "sim"}}, "Parâmetro 'Desativados': esperado true ou false."},
      {"query_date", Consulta(), "", {{"Data1", "2024-13-01"}},
       "Parâmetro 'Data1': esperado uma data no formato AAAA-MM-DD."},
      {"query_unknown", Consulta(), "", {{"_", "1"}}, "Parâmetro '_' desconhecido no evento Consulta."},
  };
  for (const Case& c : cases) {
    auto decoded = DecodeJsonRequest(c.event, c.body, c.query);
    const auto* error = std::get_if<WireError>(&decoded);
    ASSERT_NE(error, nullptr) << c.nome;
    EXPECT_EQ(error->status, 400) << c.nome;
    EXPECT_EQ(error->message, c.message) << c.nome;
  }
}

TEST(WireDecode, EscapedCharactersArriveAsUtf8) {
  const Params p = Decode(Consulta(), R"({"Filtro":"\u00c9\ud83d\ude00\u0000x"})");
  EXPECT_EQ(p.Text("Filtro"), "\xC3\x89\xF0\x9F\x98\x80"s + '\0' + "x");
}

TEST(WireDecode, TablesAreReadOnlyWhenLoaded) {
  const std::string tabela = R"({"fields":[{"name":"T06_NumGrupo","type":"integer"},)"
                             R"({"name":"T06_Grupo","type":"text"}],"rows":[[0,"ELÉTRICA"],[1,2]]})";
  // The bad row does not stop the request: the event's own error path reports it.
  const Params p = Decode(Grava(), R"({"Tabela":)" + tabela + R"(,"Tabela2":null})");
  try {
    p.Table("Tabela")->Load();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Tabela: linha 2, campo T06_Grupo: esperado texto.");
  }
  EXPECT_EQ(p.Table("Tabela2"), nullptr);

  // The same dataset inside a JSON string.
  rapidjson::Document escaped;
  escaped.SetObject();
  std::string tabela_ok = tabela;
  tabela_ok.replace(tabela_ok.find("[1,2]"), 5, R"([1,"B"])");
  escaped.AddMember("Tabela", rapidjson::Value(tabela_ok.c_str(), escaped.GetAllocator()), escaped.GetAllocator());
  escaped.AddMember("Tabela2", "", escaped.GetAllocator());
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  escaped.Accept(writer);
  const Params s = Decode(Grava(), buffer.GetString());
  const DataSet loaded = s.Table("Tabela")->Load();
  ASSERT_EQ(loaded.RecordCount(), 2u);
  EXPECT_EQ(loaded.AsText(0, "T06_GRUPO"), "ELÉTRICA");
  EXPECT_EQ(loaded.AsInteger(1, "t06_numgrupo"), 1);
  ASSERT_NE(s.Table("Tabela2"), nullptr);
  EXPECT_TRUE(s.Table("Tabela2")->Empty());
  EXPECT_FALSE(s.Table("Tabela2")->Load().active());
}

TEST(WireReply, HoldsOnlyTheOutParametersSet) {
  Params p(Consulta());
  EXPECT_EQ(Reply(p), "{}");
  p.SetResposta("Quarvo - Servidor\r\rErro na consulta na rotina X");
  EXPECT_EQ(Reply(p), R"({"Resposta":"Quarvo - Servidor\r\rErro na consulta na rotina X"})");

  Params g(Grava());
  DataSet d({{"A", FieldType::Text}});
  d.AppendRow({Value::Text("ç")});
  g.SetTabela(d);
  EXPECT_EQ(Reply(g), R"({"Tabela":{"name":"temp","fields":[{"name":"A","type":"text"}],"rows":[["ç"]]}})");
}

TEST(WireReply, BigTablesGoOutInChunks) {
  DataSet big({{"T04_NumMaterial", FieldType::Integer}, {"T04_Material", FieldType::Text, 60},
               {"T04_UltCusto", FieldType::Float}, {"T04_Desativado", FieldType::Boolean}});
  for (int i = 0; i < 20000; ++i) {
    big.AppendRow({Value::Integer(i), Value::Text("PARAFUSO SEXTAVADO AÇO INOX " + std::to_string(i)),
                   Value::Float(i * 0.01), Value::Boolean(i % 2 == 0)});
  }
  Params p(Consulta());
  p.SetTabela(big);

  std::vector<std::size_t> chunks;
  std::string all;
  WriteJsonReply(p, [&](std::string_view chunk) {
    chunks.push_back(chunk.size());
    all.append(chunk);
  });
  EXPECT_GT(chunks.size(), 10u);
  for (std::size_t size : chunks) EXPECT_LE(size, kWireChunkSize);

  rapidjson::Document reply;
  reply.Parse<rapidjson::kParseFullPrecisionFlag>(all.data(), all.size());
  ASSERT_FALSE(reply.HasParseError());
  ASSERT_FALSE(reply.HasMember("Resposta"));
  const DataSet back = DatasetFromJsonValue(reply["Tabela"]);
  EXPECT_TRUE(back.rows() == big.rows());
}

TEST(TextTable, AlignedColumns) {
  DataSet d({{"Num", FieldType::Integer}, {"Grupo", FieldType::Text}, {"Custo", FieldType::Float},
             {"Foto", FieldType::Blob}, {"Ativo", FieldType::Boolean}});
  d.AppendRow({Value::Integer(1), Value::Text("ELÉTRICA"), Value::Float(12.5), Value::Binary("abc"),
               Value::Boolean(true)});
  d.AppendRow({Value::Integer(100), Value::Text("A\r\nB"), Value::Null(), Value::Null(), Value::Null()});
  EXPECT_EQ(FormatTextTable(d),
            "Num  Grupo     Custo  Foto       Ativo\n"
            "---  --------  -----  ---------  -----\n"
            "  1  ELÉTRICA   12,5  <3 bytes>  True\n"
            "100  A  B\n");
  EXPECT_EQ(FormatTextTable(DataSet()), "");
}

// The client against a stand-in server on the loopback interface.
class WireClientTest : public testing::Test {
 protected:
  void SetUp() override {
    server_.Post(R"(/([^/]+)/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
      path_ = req.path;
      body_ = req.body;
      authorization_ = req.get_header_value("Authorization");
      res.set_content(reply_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
  }
  ClientOptions Options(std::string event) {
    ClientOptions o;
    o.url = "http://127.0.0.1:" + std::to_string(port_);
    o.event = std::move(event);
    o.user = "cliente";
    o.password = "s3gredo";
    return o;
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string reply_;
  std::string path_, body_, authorization_;
};

TEST_F(WireClientTest, SendsTypedValuesAndPrintsTheTable) {
  reply_ = R"({"Tabela":{"name":"temp","fields":[{"name":"T06_NUMGRUPO","type":"integer"},)"
           R"({"name":"T06_GRUPO","type":"text"}],"rows":[[1,"ELÉTRICA"],[12,"HIDRÁULICA"]]}})";
  ClientOptions o = Options("consulta");
  o.params = {{"Flag", "6"}, {"filtro", "ELE"}, {"Desativados", "true"}, {"Data1", "15/03/2024"}};
  std::ostringstream out, err;
  EXPECT_EQ(RunClient(o, out, err), 0) << err.str();
  EXPECT_EQ(path_, "/DWServerEventsTAB_GERAL/Consulta");
  EXPECT_EQ(body_, R"({"Flag":6,"Filtro":"ELE","Desativados":true,"Data1":"2024-03-15"})");
  EXPECT_EQ(authorization_, "Basic Y2xpZW50ZTpzM2dyZWRv");  // cliente:s3gredo
  EXPECT_EQ(out.str(),
            "T06_NUMGRUPO  T06_GRUPO\n"
            "------------  ----------\n"
            "           1  ELÉTRICA\n"
            "          12  HIDRÁULICA\n"
            "(2 registros)\n");
}

TEST_F(WireClientTest, PrintsRespostaWithLineBreaks) {
  reply_ = R"({"Resposta":"Erro\r\rlinha"})";
  std::ostringstream out, err;
  EXPECT_EQ(RunClient(Options("AtualizaDatabase"), out, err), 0);
  EXPECT_EQ(path_, "/DWServerEventsFerramentas/AtualizaDatabase");
  EXPECT_EQ(body_, "{}");
  EXPECT_EQ(out.str(), "Resposta: Erro\n\nlinha\n");
}

TEST_F(WireClientTest, ValuesThatDoNotConvertAreNotSent) {
  struct Case {
    const char* nome;
    const char* event;
    std::pair<std::string, std::string> param;
  };
  const Case cases[] = {
      {"integer", "Consulta", {"Flag", "seis"}},
      {"boolean", "Consulta", {"Desativados", "sim"}},
      {"date", "Consulta", {"Data1", "30/02/2024"}},
      {"table", "Grava", {"Tabela", R"({"fields":[{"name":"A","type":"integer"}],"rows":[["x"]]})"}},
      {"unknown", "Consulta", {"Bogus", "1"}},
      {"out_parameter", "Consulta", {"Resposta", "x"}},
  };
  for (const Case& c : cases) {
    ClientOptions o = Options(c.event);
    o.params = {c.param};
    std::ostringstream out, err;
    EXPECT_EQ(RunClient(o, out, err), 2) << c.nome;
    EXPECT_FALSE(err.str().empty()) << c.nome;
  }
  EXPECT_TRUE(body_.empty());
}

}  // namespace
}  // namespace quarvo
