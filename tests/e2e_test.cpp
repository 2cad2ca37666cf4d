// The real quarvo-server over HTTP: start-up, authentication, routing, the
// event error paths, the console's counter, single instance and stop.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "tests/server_process.h"

namespace quarvo::testing {
namespace {

using namespace std::chrono_literals;

// Tests the server as a separate process over HTTP. One ServerProcess serves the whole ServerTest
// suite, started before its first test and deleted after its last, so error rows and the access
// counter carry over between those tests. The checks are written to hold whatever ran before, for
// example by comparing counters against their value at the start of the test. Each ServerLifeTest
// case starts its own process to cover start-up without settings, a port already taken, an
// unreadable database, a second instance and the body limit. The console is a second HTTP
// listener, and its /api/state shows the caption and the access count.
constexpr char kTabGeral[] = "DWServerEventsTAB_GERAL";
constexpr char kUsuarios[] = "DWServerEventsT01_USUARI";

// GET /api/state of the console, as the console page reads it.
std::string ConsoleState(const ServerProcess& server) {
  // The console listens on its own port. A failed request gives an empty string, which none of the
  // callers' searches can match.
  httplib::Client console("127.0.0.1", server.console_port());
  auto res = console.Get("/api/state");
  return res ? res->body : "";
}

int64_t Acessos(const ServerProcess& server) {
  const std::string state = ConsoleState(server);
  const auto at = state.find("\"acessos\":");
  // Reads the number right after the key, which is 10 characters long with its quotes and colon.
  // It returns -1 when the key is missing, and stoll throws if no number follows.
  return at == std::string::npos ? -1 : std::stoll(state.substr(at + 10));
}

class ServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new ServerProcess(); }
  static void TearDownTestSuite() { delete server_; }
  static ServerProcess* server_;
};
ServerProcess* ServerTest::server_ = nullptr;

TEST_F(ServerTest, StartsWithTheVersionAndPortInTheCaption) {
  EXPECT_NE(ConsoleState(*server_).find("Servidor do Banco de Dados do Quarvo 1.2.2 - Porta " +
                                        std::to_string(server_->port())),
            std::string::npos);
}

TEST_F(ServerTest, CredentialsAreCheckedOnEveryRequest) {
  // Each case has part of the credentials wrong: both empty, wrong password, wrong user, empty
  // password.
  const std::string path = std::string("/") + kUsuarios + "/ValidaUsuario";
  for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{
           {"", ""}, {kHttpUser, "errada"}, {"outro", kHttpPassword}, {kHttpUser, ""}}) {
    auto res = server_->PostAs(user, password, path, "{}");
    ASSERT_TRUE(res);
    // A refusal has status 401 and an empty body.
    EXPECT_EQ(res->status, 401) << user << ":" << password;
    EXPECT_TRUE(res->body.empty());
  }
}

TEST_F(ServerTest, BadRequestsGetTheirStatus) {
  struct Case {
    const char* path;
    const char* body;
    int status;
    const char* says;
  };
  // An unknown event or group gets 404 with the name that was not found. Truncated JSON, a body
  // that is not an object, a field of the wrong type or an impossible date gets 400, and in the
  // last three cases the reply names the field.
  const Case cases[] = {
      {"/DWServerEventsTAB_GERAL/Lista", "{}", 404, "Lista"},
      {"/DWServerEventsOUTRO/Consulta", "{}", 404, "DWServerEventsOUTRO"},
      {"/DWServerEventsT01_USUARI/Consulta", "{}", 404, "Consulta"},
      {"/DWServerEventsTAB_GERAL/Consulta", "{\"Flag\":", 400, ""},
      {"/DWServerEventsTAB_GERAL/Consulta", "[1]", 400, ""},
      {"/DWServerEventsTAB_GERAL/Consulta", "{\"Flag\":\"6\"}", 400, "Flag"},
      {"/DWServerEventsTAB_GERAL/Consulta", "{\"Desativados\":1}", 400, "Desativados"},
      {"/DWServerEventsTAB_GERAL/Consulta", "{\"Data1\":\"2024-02-30\"}", 400, "Data1"},
  };
  for (const Case& c : cases) {
    auto res = server_->PostAs(kHttpUser, kHttpPassword, c.path, c.body);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path << " " << c.body;
    // An empty expected text matches any body, because find of an empty string returns 0.
    EXPECT_NE(res->body.find(c.says), std::string::npos) << res->body;
  }
}

// curl -d sends its body as a form; the body is still our JSON, whatever its size.
TEST_F(ServerTest, JsonBodyLabelledAsAFormIsReadAsJson) {
  httplib::Client client("127.0.0.1", server_->port());
  client.set_basic_auth(kHttpUser, kHttpPassword);
  // The Rotina of 100000 characters makes a large body under the form content type, and flag 98
  // succeeds with a reply that holds a Tabela.
  auto res = client.Post("/DWServerEventsTAB_GERAL/Consulta",
                         "{\"Flag\":98,\"Rotina\":\"" + std::string(100000, 'x') + "\"}",
                         "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("\"Tabela\""), std::string::npos) << res->body.substr(0, 200);
}

TEST_F(ServerTest, ValidaUsuarioChecksTheStoredPassword) {
  auto valida = [&](const std::string& body) {
    auto res = server_->Post(kUsuarios, "ValidaUsuario", body);
    // A connection failure turns into a text that no expected reply equals.
    return res ? JsonText(res->body, "Resposta") : "no reply";
  };
  EXPECT_EQ(valida(std::string(R"({"Usuario":"ADMIN","Senha":")") + kAdminPassword + "\"}"), "1");
  EXPECT_EQ(valida(R"({"Usuario":"ADMIN","Senha":"outra"})"), "ERRO");
  EXPECT_EQ(valida(R"({"Usuario":"NINGUEM","Senha":""})"), "ERRO");
}

TEST_F(ServerTest, FlagsOutsideTheTablesAnswerAsDocumented) {
  auto consulta = server_->Post(kTabGeral, "Consulta", R"({"Flag":11,"Rotina":"FrmTeste","Usuario":"7"})");
  ASSERT_TRUE(consulta);
  EXPECT_EQ(consulta->status, 200);
  // The Consulta error reply puts the message between the caption with its port and a request to
  // send the screen to support.
  EXPECT_EQ(JsonText(consulta->body, "Resposta"),
            "Servidor do Banco de Dados do Quarvo 1.2.2 - Porta " + std::to_string(server_->port()) +
                "\r\rErro na consulta na rotina FrmTeste\rErro do servidor. Nenhuma alternativa no flag de consulta."
                "\r\rFavor enviar a imagem dessa tela p/ suporte@example.com");
  EXPECT_EQ(consulta->body.find("\"Tabela\""), std::string::npos);

  auto grava = server_->Post(kTabGeral, "Grava", R"({"Flag":5,"Usuario":"7","Rotina":"FrmTeste"})");
  EXPECT_EQ(JsonText(grava->body, "Resposta"), "Erro do servidor. Nenhuma alternativa no flag de gravação.");
  auto exclui = server_->Post(kTabGeral, "Exclui", R"({"Flag":5,"Numero":3})");
  EXPECT_EQ(JsonText(exclui->body, "Resposta"), "Erro do servidor. Nenhuma alternativa no flag de exclusão.");

  // Two error rows (Consulta and Grava), none for the delete; listed by flag 98.
  auto rows = server_->Post(kTabGeral, "Consulta", R"({"Flag":98,"Filtro":"FrmTeste"})");
  ASSERT_TRUE(rows);
  // The error-log listing names its table temp.
  EXPECT_NE(rows->body.find("\"name\":\"temp\""), std::string::npos);
  EXPECT_NE(rows->body.find("Nenhuma alternativa no flag de consulta."), std::string::npos);
  EXPECT_NE(rows->body.find("Nenhuma alternativa no flag de grava"), std::string::npos);
  // Exclui wrote no error row, so its message must be absent from the listing.
  EXPECT_EQ(rows->body.find("Nenhuma alternativa no flag de exclus"), std::string::npos);

  // The log lines reach standard output, the separator of 53 hyphens included.
  const std::string out = server_->Output();
  EXPECT_NE(out.find("    Rotina: FrmTeste   Usuario: 7"), std::string::npos);
  EXPECT_NE(out.find(std::string(53, '-')), std::string::npos);
  EXPECT_NE(out.find("Grava --> "), std::string::npos);
}

TEST_F(ServerTest, EveryRequestCountsOnce) {
  const int64_t before = Acessos(*server_);
  // Three of these requests reach an event and count once each; the one with the wrong password is
  // refused first, so the total grows by exactly 3.
  server_->Post(kTabGeral, "Consulta", R"({"Flag":11})");
  server_->Post(kTabGeral, "Exclui", R"({"Flag":5})");
  server_->Post(kUsuarios, "ValidaUsuario", "{}");
  server_->PostAs(kHttpUser, "errada", "/DWServerEventsTAB_GERAL/Consulta", "{}");  // refused before any module
  EXPECT_EQ(Acessos(*server_), before + 3);
}

TEST_F(ServerTest, ParallelRequestsAllGetTheirReply) {
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, and all threads are joined before the checks read the
  // vector.
  std::vector<std::string> replies(16);
  for (std::size_t i = 0; i < replies.size(); ++i) {
    threads.emplace_back([&, i] {
      auto res = server_->Post(kUsuarios, "ValidaUsuario",
                               std::string(R"({"Usuario":"ADMIN","Senha":")") + kAdminPassword + "\"}");
      // A failed request stores the httplib error name instead, so the failing check shows why.
      replies[i] = res ? JsonText(res->body, "Resposta") : "no reply: " + httplib::to_string(res.error());
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& reply : replies) EXPECT_EQ(reply, "1");
}

TEST_F(ServerTest, ClientSubcommandPrintsATable) {
  std::string out;
  // Runs the binary's client subcommand with the HTTP credentials passed in the environment. The
  // error-log listing it prints includes the T99_ROTINA column.
  const int status = server_->RunTool("client --event Consulta --Flag 98 --Filtro FrmTeste", &out,
                                      {{"QUARVO_SENHAHTTP", kHttpPassword}, {"QUARVO_USUARIOHTTP", kHttpUser}});
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("T99_ROTINA"), std::string::npos) << out;
}

TEST(ServerLifeTest, SecondInstanceLeavesSilentlyAndTheFirstKeepsServing) {
  ServerProcess server;
  // The second instance exits with 0, and the first process keeps running.
  EXPECT_EQ(server.RunSecondInstance(), 0);
  EXPECT_TRUE(server.Running());
  auto res = server.Post(kUsuarios, "ValidaUsuario", "{}");
  ASSERT_TRUE(res);
  // An empty ValidaUsuario still gets its refusal, which shows that the first instance still
  // answers requests.
  EXPECT_EQ(JsonText(res->body, "Resposta"), "ERRO");
  EXPECT_EQ(server.Stop(), 0);  // SIGTERM: the service stops and the process ends with 0
}

TEST(ServerLifeTest, FirstStartWithoutSettingsCreatesThemAndWaitsForConfiguration) {
  // With no database and no settings file, the server writes a default Config1.ini and waits to be
  // configured.
  ServerProcess server({.init_db = false, .write_config = false});
  std::ifstream ini(server.folder() / "Config1.ini");
  std::stringstream text;
  text << ini.rdbuf();
  const std::string folder = server.folder().string() + "/";
  // Compares the file up to its first blank line: database and first backup folder inside the
  // server's folder, the folder itself as second backup folder, port 7085 and backup hour 12.
  EXPECT_EQ(text.str().substr(0, text.str().find("\n\n") + 1),
            "[INDICE]\nLocalQuarvoDB=" + folder + "Quarvo.FDB\nPastaBackup1=" + folder + "Backup\nPastaBackup2=" +
                folder + "\nPorta=7085\nHoraBackup=12\n");
  EXPECT_NE(server.Output().find("Banco de dados não localizado na pasta.\n\nInforme corretamente na tela a seguir  "),
            std::string::npos)
      << server.Output();
  // With no settings loaded, the caption shows the default port 7085.
  EXPECT_NE(ConsoleState(server).find("Servidor do Banco de Dados do Quarvo 1.2 - Porta 7085"), std::string::npos);
  EXPECT_EQ(server.Stop(), 0);
}

TEST(ServerLifeTest, PortTakenLeavesTheCaptionAndLogsTheReason) {
  ServerProcess first;
  ServerProcess second({.start = false});
  // Point the second server at the first one's port.
  std::ofstream(second.folder() / "Config1.ini")
      << "[INDICE]\nLocalQuarvoDB=" << second.database() << "\nPastaBackup1=\nPastaBackup2=\nPorta=" << first.port()
      << "\nHoraBackup=12\n";
  // The second server cannot bind the taken port, but its process stays up and logs the socket
  // error.
  second.Start();
  EXPECT_TRUE(second.Running());
  EXPECT_NE(second.Output().find("Could not bind socket"), std::string::npos) << second.Output();
  // The caption keeps the default port, not the port that was configured and found taken.
  EXPECT_NE(ConsoleState(second).find("Quarvo 1.2 - Porta 7085"), std::string::npos);
}

TEST(ServerLifeTest, UnreadableDatabaseGivesErrorRepliesAndTheServerKeepsServing) {
  ServerProcess server({.init_db = false, .start = false});
  // Text stands where the database file should be, so every request's connection fails.
  std::ofstream(server.database()) << "isto não é um banco de dados";
  server.Start();
  auto res = server.Post(kTabGeral, "Consulta", R"({"Flag":98})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // Consulta still answers with status 200, carrying its error reply.
  EXPECT_NE(JsonText(res->body, "Resposta").find("Erro na consulta na rotina"), std::string::npos);
  auto again = server.Post(kUsuarios, "ValidaUsuario", "{}");
  ASSERT_TRUE(again);
  // ValidaUsuario's reply starts with its fixed database-error text.
  EXPECT_EQ(JsonText(again->body, "Resposta").rfind("Ocorreu um erro na consulta no banco de dados.\r", 0), 0u);
  EXPECT_TRUE(server.Running());
}

TEST(ServerLifeTest, OversizedBodyIsRefused) {
  ServerProcess server({.env = {{"QUARVO_LIMITECORPO", "1024"}}});
  // A filter of 4096 characters makes the body larger than the 1024-byte limit, so the server
  // answers 413 and keeps running.
  auto res = server.Post(kTabGeral, "Consulta", "{\"Filtro\":\"" + std::string(4096, 'x') + "\"}");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  EXPECT_TRUE(server.Running());
}

}  // namespace
}  // namespace quarvo::testing
