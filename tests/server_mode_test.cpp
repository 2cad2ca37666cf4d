// Several quarvo-server processes sharing one database through a Firebird server
// (LocalQuarvoDB = host/port:path): the database made through the server, a new
// name saved through both at once stored once, what one saves seen by the other,
// and the pool's recovery when the Firebird server goes away and comes back.
//
// The Firebird server is a private process of this test program (its own port,
// folder, settings, lock folder and security database), never the system service.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/settings_file.h"
#include "store/database.h"
#include "store/query.h"
#include "tests/server_process.h"

namespace quarvo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kFirebirdServerBin[] = "/usr/sbin/firebird";  // package firebird3.0-server
constexpr char kIsqlBin[] = "/usr/bin/isql-fb";             // package firebird3.0-utils
constexpr char kSysdba[] = "SYSDBA";
constexpr char kSenhaSysdba[] = "Senha-Do-Sysdba-De-Teste";
constexpr char kTabGeral[] = "DWServerEventsTAB_GERAL";
constexpr char kUsuarios[] = "DWServerEventsT01_USUARI";
constexpr char kGrupoRepetido[] = "Um grupo com esta descrição já foi cadastrado anteriormente.";
constexpr char kUsuarioRepetido[] = "JaExiste";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where the packages put Firebird 3.0's own files (/usr/lib/<arch>/firebird/3.0), or "".
fs::path PackageRoot() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib", ec)) {
    const fs::path root = entry.path() / "firebird" / "3.0";
    if (fs::exists(root / "firebird.msg", ec) && fs::exists(root / "intl", ec)) return root;
  }
  return {};
}

// A Firebird server owned by the test: loopback only, on a free port, with a
// security database of its own whose SYSDBA password the test chose.
class FirebirdServer {
 public:
  FirebirdServer() : port_(FreePort()) {}
  ~FirebirdServer() { Stop(); }
  FirebirdServer(const FirebirdServer&) = delete;
  FirebirdServer& operator=(const FirebirdServer&) = delete;

  // "" when the server answers; otherwise why it does not.
  std::string Prepare() {
    for (const char* program : {kFirebirdServerBin, kIsqlBin}) {
      if (access(program, X_OK) != 0) return std::string(program) + " is not installed (scripts/setup installs it)";
    }
    const fs::path root = PackageRoot();
    if (root.empty()) return "no Firebird 3.0 folder (firebird.msg) under /usr/lib";
    // FIREBIRD names the server's root: its settings, plugins, messages and
    // character sets are looked for there. The character set module is copied:
    // the engine does not match a module reached through a symbolic link.
    for (const char* entry : {"plugins", "plugins.conf", "firebird.msg", "UDF"}) {
      if (fs::exists(root / entry)) fs::create_symlink(root / entry, folder_.path() / entry);
    }
    fs::create_directories(folder_.path() / "intl");
    for (const auto& file : fs::directory_iterator(root / "intl")) {
      fs::copy_file(file.path(), folder_.path() / "intl" / file.path().filename());
    }
    fs::create_directories(folder_.path() / "lock");
    fs::create_directories(data());
    std::ofstream(folder_.path() / "firebird.conf")
        << "RemoteServicePort = " << port_ << "\n"
        << "RemoteBindAddress = 127.0.0.1\n"
        << "ServerMode = Super\n"
        << "SecurityDatabase = " << security_database().string() << "\n";
    // Users are written to the security database that this folder's settings
    // name, so the new database becomes its own security database.
    const fs::path script = folder_.path() / "security.sql";
    std::ofstream(script) << "create database '" << security_database().string() << "';\n"
                          << "create user " << kSysdba << " password '" << kSenhaSysdba << "';\n"
                          << "commit;\n";
    const fs::path log = folder_.path() / "isql.log";
    const int status = WaitExit(Spawn({kIsqlBin, "-q", "-user", kSysdba, "-i", script.string()}, Env(), log), 30s);
    fs::remove(script);
    if (status != 0 || !fs::exists(security_database())) return "no security database: " + ReadAll(log);
    return Start();
  }

  std::string Start() {
    const fs::path log = folder_.path() / "server.log";
    pid_ = Spawn({kFirebirdServerBin}, Env(), log);
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Answers(port_)) return "";
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "the Firebird server ended at start: " + ReadAll(log);
      }
      std::this_thread::sleep_for(20ms);
    }
    Stop();
    return "the Firebird server did not listen on port " + std::to_string(port_);
  }

  // Gone at once, as when its machine fails: no goodbye to the clients.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // The server may take its time over a polite request to end; the test's data need no care.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    WaitExit(pid_, 2s);
    pid_ = -1;
  }

  fs::path data() const { return folder_.path() / "data"; }
  // The name a client gives for `file` on this server.
  std::string Remote(const fs::path& file) const { return "localhost/" + std::to_string(port_) + ":" + file.string(); }

 private:
  fs::path security_database() const { return folder_.path() / "security3.fdb"; }
  std::map<std::string, std::string> Env() const {
    return {{"FIREBIRD", folder_.path().string()},
            {"FIREBIRD_LOCK", (folder_.path() / "lock").string()},
            {"FIREBIRD_TMP", folder_.path().string()}};
  }

  TempFolder folder_;
  int port_;
  pid_t pid_ = -1;
};

// The database administrator as quarvo-server reads it from the environment.
std::map<std::string, std::string> CredenciaisNoAmbiente(const std::string& senha = kSenhaSysdba) {
  return {{"QUARVO_USUARIOBD", kSysdba}, {"QUARVO_SENHABD", senha}, {"QUARVO_CHAVECRIPTO", kChaveTeste}};
}

enum class Credenciais { kAmbiente, kConfig1 };

// A quarvo-server program folder whose settings name `remote_db`; the database
// password comes from the environment or from Config1.ini.
std::unique_ptr<ServerProcess> ServidorRemoto(const std::string& remote_db, Credenciais credenciais) {
  ServerOptions options;
  options.write_config = false;
  options.init_db = false;
  options.start = false;
  options.env = CredenciaisNoAmbiente();
  if (credenciais == Credenciais::kConfig1) {
    options.env.erase("QUARVO_USUARIOBD");
    options.env.erase("QUARVO_SENHABD");
  }
  auto server = std::make_unique<ServerProcess>(options);
  IniFile ini(server->folder() / "Config1.ini");
  ini.WriteString("INDICE", "LocalQuarvoDB", remote_db);
  ini.WriteString("INDICE", "PastaBackup1", (server->folder() / "Backup").string());
  ini.WriteString("INDICE", "PastaBackup2", "");
  ini.WriteInteger("INDICE", "Porta", server->port());
  ini.WriteInteger("INDICE", "HoraBackup", 12);
  if (credenciais == Credenciais::kConfig1) {
    ini.WriteString("SERVIDOR", "UsuarioBD", kSysdba);
    ini.WriteString("SERVIDOR", "SenhaBD", kSenhaSysdba);
  }
  return server;
}

// One value read through the data-access layer over the Firebird server.
Value Ler(const std::string& remote_db, const std::string& sql, const std::string& parametro = "") {
  ConnectionPool pool(false);
  Database db(pool, [&] { return ConnectionParams{remote_db, kSysdba, kSenhaSysdba}; });
  Query q(db);
  q.Sql({sql});
  if (!parametro.empty()) q.Bind(0, Value::Text(parametro));
  q.Open();
  return q.First(0);
}

std::string Json(const std::string& s) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
  return buffer.GetString();
}

std::string GravaGrupo(int numero, const std::string& nome) {
  return R"({"Flag":6,"Usuario":"1","Rotina":"Cadastros","Tabela":{"name":"temp","fields":[
      {"name":"T06_NumGrupo","type":"integer"},{"name":"T06_Grupo","type":"text"},
      {"name":"T06_Desativado","type":"boolean"}],"rows":[[)" +
         std::to_string(numero) + "," + Json(nome) + ",false]]}}";
}

std::string GravaUsuario(const std::string& nome) {
  return R"({"Flag":1,"Usuario":"1","Rotina":"Usuarios","Tabela":{"name":"temp","fields":[
      {"name":"T01_NumUsuario","type":"integer"},{"name":"T01_Usuario","type":"text"},
      {"name":"T01_Senha","type":"text"},{"name":"T01_Desativado","type":"boolean"}],"rows":[[0,)" +
         Json(nome) + R"(,"senha-1",false]]}})";
}

// Resposta of a call that reached the server; "" (and a failure) otherwise.
std::string Resposta(ServerProcess& server, const std::string& group, const std::string& event,
                     const std::string& body) {
  const httplib::Result result = server.Post(group, event, body);
  if (!result) {
    ADD_FAILURE() << event << ": no reply";
    return "";
  }
  EXPECT_EQ(result->status, 200) << result->body;
  return JsonText(result->body, "Resposta");
}

// The names in the rows of a Consulta of groups (flag 6) filtered by `filtro`, or
// the Resposta text when the reply holds no table.
std::vector<std::string> GruposListados(ServerProcess& server, const std::string& filtro) {
  const httplib::Result result = server.Post(kTabGeral, "Consulta", R"({"Flag":6,"Filtro":)" + Json(filtro) + "}");
  if (!result) return {"no reply"};
  rapidjson::Document doc;
  doc.Parse(result->body.c_str(), result->body.size());
  if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("Tabela")) return {JsonText(result->body, "Resposta")};
  std::vector<std::string> nomes;
  for (const auto& row : doc["Tabela"]["rows"].GetArray()) nomes.emplace_back(row[1].GetString());
  return nomes;
}

class ServerModeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    firebird_ = new FirebirdServer();
    skip_reason_ = firebird_->Prepare();
  }
  static void TearDownTestSuite() {
    delete firebird_;
    firebird_ = nullptr;
  }
  void SetUp() override {
    if (!skip_reason_.empty()) GTEST_SKIP() << "No Firebird server here: " << skip_reason_;
  }

  // A new database made by init-db through the Firebird server, served by two
  // quarvo-server processes: the first reads the database password from the
  // environment, the second from its Config1.ini.
  struct Par {
    std::string banco;
    std::unique_ptr<ServerProcess> a, b;
  };
  static Par DoisServidores(const std::string& nome) {
    Par par;
    par.banco = firebird_->Remote(firebird_->data() / (nome + ".FDB"));
    par.a = ServidorRemoto(par.banco, Credenciais::kAmbiente);
    par.b = ServidorRemoto(par.banco, Credenciais::kConfig1);
    std::string out;
    EXPECT_EQ(par.a->RunTool("init-db --db " + par.banco, &out, CredenciaisNoAmbiente()), 0) << out;
    par.a->Start();
    par.b->Start();
    const std::string login = R"({"Usuario":"ADMIN","Senha":)" + Json(kAdminPassword) + "}";
    for (ServerProcess* server : {par.a.get(), par.b.get()}) {
      EXPECT_EQ(Resposta(*server, kUsuarios, "ValidaUsuario", login), "1") << server->Output();
    }
    return par;
  }

  static FirebirdServer* firebird_;
  static std::string skip_reason_;
};
FirebirdServer* ServerModeTest::firebird_ = nullptr;
std::string ServerModeTest::skip_reason_;

TEST_F(ServerModeTest, InitDbCreatesTheDatabaseThroughTheServer) {
  const fs::path arquivo = firebird_->data() / "InitDb.FDB";
  const std::string banco = firebird_->Remote(arquivo);
  auto tool = ServidorRemoto(banco, Credenciais::kAmbiente);

  std::string out;
  ASSERT_EQ(tool->RunTool("init-db --db " + banco, &out, CredenciaisNoAmbiente()), 0) << out;
  EXPECT_NE(out.find("Banco de dados criado: " + banco), std::string::npos) << out;
  EXPECT_EQ(out.find(kSenhaSysdba), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(arquivo));

  // Read back over the network: the attachment is a remote one, and init-db's rows are there.
  EXPECT_EQ(Ler(banco, "select mon$remote_protocol from mon$attachments where mon$attachment_id = current_connection")
                .AsText(),
            "TCPv4");
  EXPECT_EQ(Ler(banco, "select T01_Usuario from T01_USUARI where T01_NumUsuario = 1").AsText(), "ADMIN");
  EXPECT_EQ(Ler(banco, "select count(*) from T03_CONFIG").AsBigInt(), 1);
}

// A failure before or after the file exists: either way no database is left
// on the server, so the installer can simply run again.
TEST_F(ServerModeTest, InitDbThatFailsLeavesNoDatabaseOnTheServer) {
  struct Caso {
    const char* arquivo;
    std::string argumentos;
    const char* senha_bd;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"SenhaErrada.FDB", "", "senha-que-nao-e", "Your user name and password are not defined"},
      {"NomeLongo.FDB", " --admin-user " + std::string(41, 'A'), kSenhaSysdba, "string right truncation"},
  };
  for (const Caso& caso : casos) {
    const fs::path arquivo = firebird_->data() / caso.arquivo;
    const std::string banco = firebird_->Remote(arquivo);
    auto tool = ServidorRemoto(banco, Credenciais::kAmbiente);

    std::string out;
    EXPECT_NE(tool->RunTool("init-db --db " + banco + caso.argumentos, &out, CredenciaisNoAmbiente(caso.senha_bd)), 0);
    EXPECT_NE(out.find(caso.mensagem), std::string::npos) << out;
    EXPECT_EQ(out.find(caso.senha_bd), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(arquivo)) << caso.arquivo;
  }
}

// Each round: six requests at once, alternating between the two servers, all
// saving the same new name. The register lock lets exactly one through.
TEST_F(ServerModeTest, SameNewNameSavedThroughBothServersAtOnceIsStoredOnce) {
  Par par = DoisServidores("Paralelo");
  struct Cadastro {
    const char* tabela;
    std::string (*corpo)(const std::string& nome);
    const char* recusa;
  };
  const Cadastro cadastros[] = {
      {"T06_GRUPOS where T06_Exclusao is null and T06_Grupo = :p00",
       [](const std::string& nome) { return GravaGrupo(0, nome); }, kGrupoRepetido},
      {"T01_USUARI where T01_Exclusao is null and T01_Usuario = :p00", GravaUsuario, kUsuarioRepetido},
  };
  constexpr int kPedidos = 6;
  for (const Cadastro& cadastro : cadastros) {
    for (int rodada = 1; rodada <= 3; ++rodada) {
      const std::string nome = "PARALELO " + std::to_string(rodada);
      std::vector<std::string> respostas(kPedidos);
      std::latch largada(kPedidos);
      std::vector<std::thread> pedidos;
      for (int i = 0; i < kPedidos; ++i) {
        pedidos.emplace_back([&, i] {
          ServerProcess& server = i % 2 == 0 ? *par.a : *par.b;
          largada.arrive_and_wait();
          respostas[i] = Resposta(server, kTabGeral, "Grava", cadastro.corpo(nome));
        });
      }
      for (auto& t : pedidos) t.join();

      int numeros = 0;
      for (const std::string& r : respostas) {
        if (IsNumber(r)) {
          ++numeros;
        } else {
          EXPECT_EQ(r, cadastro.recusa) << cadastro.tabela;
        }
      }
      EXPECT_EQ(numeros, 1) << cadastro.tabela << " " << nome;
      EXPECT_EQ(Ler(par.banco, std::string("select count(*) from ") + cadastro.tabela, nome).AsBigInt(), 1)
          << cadastro.tabela << " " << nome;
    }
  }
  EXPECT_TRUE(par.a->Running());
  EXPECT_TRUE(par.b->Running());
}

TEST_F(ServerModeTest, EachServerSeesWhatTheOtherSaved) {
  Par par = DoisServidores("Listagem");
  const std::string numero = Resposta(*par.a, kTabGeral, "Grava", GravaGrupo(0, "FERRAGENS"));
  ASSERT_TRUE(IsNumber(numero)) << numero;
  EXPECT_EQ(GruposListados(*par.b, "FERRA"), std::vector<std::string>{"FERRAGENS"});

  EXPECT_EQ(Resposta(*par.b, kTabGeral, "Grava", GravaGrupo(std::stoi(numero), "FERRAGENS E PARAFUSOS")), numero);
  EXPECT_EQ(GruposListados(*par.a, "FERRA"), std::vector<std::string>{"FERRAGENS E PARAFUSOS"});

  // The one saved through B logs in through A.
  const std::string usuario = Resposta(*par.b, kTabGeral, "Grava", GravaUsuario("MARIA"));
  ASSERT_TRUE(IsNumber(usuario)) << usuario;
  EXPECT_EQ(Resposta(*par.a, kUsuarios, "ValidaUsuario", R"({"Usuario":"MARIA","Senha":"senha-1"})"), usuario);
}

// The pool keeps attachments between requests. When the Firebird server goes
// away they are dead: requests meanwhile get an error reply, and once it is back
// the very first request must not be handed one of them.
TEST_F(ServerModeTest, RequestsFailCleanlyWhileTheFirebirdServerIsDownAndSucceedAfterItReturns) {
  Par par = DoisServidores("Queda");
  const std::vector<ServerProcess*> servidores{par.a.get(), par.b.get()};
  int gravados = 0;
  // Every request saves one group and lists them all: both must work.
  auto funcionam = [&](const char* quando) {
    for (ServerProcess* server : servidores) {
      const std::string nome = "GRUPO " + std::to_string(++gravados);
      const std::string numero = Resposta(*server, kTabGeral, "Grava", GravaGrupo(0, nome));
      EXPECT_TRUE(IsNumber(numero)) << quando << ": " << numero;
      EXPECT_EQ(GruposListados(*server, "GRUPO").size(), static_cast<std::size_t>(gravados)) << quando;
    }
  };

  // Attachments parked in both pools, several at once where requests overlap.
  std::vector<std::thread> rajada;
  for (int i = 0; i < 6; ++i) rajada.emplace_back([&, i] { GruposListados(*servidores[i % 2], ""); });
  for (auto& t : rajada) t.join();
  funcionam("before");

  // Gone and back between two requests: nothing but the parked attachments saw it.
  firebird_->Kill();
  ASSERT_EQ(firebird_->Start(), "");
  funcionam("after a restart");

  firebird_->Kill();
  for (ServerProcess* server : servidores) {
    const std::string gravacao = Resposta(*server, kTabGeral, "Grava", GravaGrupo(0, "DURANTE A QUEDA"));
    EXPECT_FALSE(gravacao.empty() || IsNumber(gravacao)) << gravacao;
    const std::vector<std::string> lista = GruposListados(*server, "GRUPO");
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_NE(lista[0].find("Erro na consulta"), std::string::npos) << lista[0];
    EXPECT_TRUE(server->Running()) << server->Output();
  }

  ASSERT_EQ(firebird_->Start(), "");
  funcionam("after the outage");
  EXPECT_EQ(Ler(par.banco, "select count(*) from T06_GRUPOS where T06_Grupo = :p00", "DURANTE A QUEDA").AsBigInt(), 0);
}

}  // namespace
}  // namespace quarvo::testing
