// quarvo-server: the event service (serve), the installer's database creation
// (init-db) and a command-line client of the events (client).
#include <CLI/CLI.hpp>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/Config1.h"
#include "host/Server000.h"
#include "host/console.h"
#include "host/event_client.h"
#include "host/instance_lock.h"
#include "host/settings_file.h"
#include "maintenance/FuncFERRAMENTAS.h"
#include "service/params.h"
#include "store/errors.h"
#include "store/schema.h"

namespace quarvo {
namespace {

namespace fs = std::filesystem;

// The executable's folder unless --home names another; always with a trailing '/'.
std::string ProgramFolder(const std::string& home) {
  fs::path folder;
  if (!home.empty()) {
    folder = fs::absolute(home);
  } else {
    std::error_code ec;
    // Reads the executable's path from /proc/self/exe, and falls back to the current directory
    // when the link cannot be read.
    folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) folder = fs::current_path();
  }
  // lexically_normal removes "." and ".." segments without touching the disk. The trailing '/'
  // lets callers append file names directly, so "/opt/q" becomes "/opt/q/".
  std::string text = folder.lexically_normal().string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

int Serve(const std::string& program_folder) {
  std::error_code ec;
  // The folder must exist before the lock file can be opened. A failure is ignored here and shows
  // up as the lock not being held.
  fs::create_directories(program_folder, ec);
  InstanceLock instance(program_folder);
  if (!instance.Held()) return 0;  // another server serves this folder; leave silently

  // Signals are taken by sigwait below, never by a worker thread.
  sigset_t stop_signals;
  // Blocked before any thread starts, so every thread created later inherits the mask and SIGTERM
  // and SIGINT stay pending for sigwait.
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Without this, a client closing its connection during a reply would end the process on the next
  // write.
  signal(SIGPIPE, SIG_IGN);

  TFormServer000 form(program_folder, &std::cout);
  form.FormShow();

  AdminConsole console(form);
  const ServidorSettings& servidor = form.Servidor();
  // If the console fails to start, the error is logged and the server keeps running without it.
  try {
    console.Start(servidor.EnderecoConsole, servidor.PortaConsole);
  } catch (const std::exception& e) {
    form.AdicionaLog(e.what());
  }

  int received = 0;
  // Blocks until SIGTERM or SIGINT arrives. The console is then stopped before the form closes.
  sigwait(&stop_signals, &received);
  console.Stop();
  form.FormClose();
  return 0;
}

std::string AskPassword() {
  // Without a terminal the password cannot be read without echo, so it must come from the
  // environment.
  if (!isatty(STDIN_FILENO)) {
    throw quarvo::Error("Informe a senha do usuário 1 na variável de ambiente QUARVO_ADMIN_PASSWORD.");
  }
  termios saved{};
  tcgetattr(STDIN_FILENO, &saved);
  termios quiet = saved;
  // Echo is off only while each line is read and is restored right after, so the terminal is left
  // as it was even when the passwords differ.
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  auto read_line = [&](const char* prompt) {
    std::cerr << prompt << std::flush;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::string line;
    std::getline(std::cin, line);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::cerr << '\n';
    return line;
  };
  const std::string first = read_line("Senha do usuário 1: ");
  // A mismatch throws, and Main prints the message and returns 1.
  if (read_line("Repita a senha: ") != first) throw quarvo::Error("As senhas não conferem.");
  return first;
}

struct InitDbOptions {
  std::string db;
  std::string admin_user = "ADMIN";
  bool demo = false;
  bool legacy = false;
};

// Creates the folder (throwing on failure, unlike Serve), makes sure settings and an encryption
// key exist, then creates the database with the admin password stored encrypted under that key. A
// relative --db is made absolute against the current directory, so "data/q.fdb" run from "/home/u"
// is stored as "/home/u/data/q.fdb".
int InitDb(const std::string& program_folder, const InitDbOptions& options) {
  fs::create_directories(program_folder);
  // A database on a Firebird server (host/port:path) is named as the server knows it.
  const std::string db = options.db.empty()                ? program_folder + "Quarvo.FDB"
                         : IsRemoteDatabase(options.db) ? options.db
                                                        : fs::absolute(options.db).string();

  // The installer leaves settings that point at the database it made.
  if (!fs::exists(Config1Path(program_folder))) {
    // Settings are written only when no settings file exists, and the database path is rewritten
    // only when it differs.
    bool created = false;
    LeConfiguracao(program_folder, &created);
    IndiceSettings defaults = LeConfiguracao(program_folder, &created);
    if (defaults.vLocalDB != db) {
      defaults.vLocalDB = db;
      GravaConfiguracao(program_folder, defaults);
    }
  }
  ServidorSettings servidor = LeServidor(program_folder);
  // A key is generated only when none is stored, so running init-db again keeps the key used for
  // passwords stored before.
  if (servidor.ChaveCripto.empty()) {
    servidor.ChaveCripto = GeraChaveCripto();
    GravaServidor(program_folder, "ChaveCripto", servidor.ChaveCripto);
  }

  const char* from_env = std::getenv("QUARVO_ADMIN_PASSWORD");
  // The environment variable wins, and the terminal is asked only when it is unset.
  const std::string password = from_env ? std::string(from_env) : AskPassword();

  SchemaOptions schema;
  schema.legacy = options.legacy;
  schema.demo = options.demo;
  schema.admin_user = options.admin_user;
  schema.admin_password_stored = CriptografaSenha("C", password, servidor.ChaveCripto);
  CreateQuarvoDatabase(ConnectionParams{db, servidor.UsuarioBD, servidor.SenhaBD}, schema);
  std::cout << "Banco de dados criado: " << db << '\n';
  return 0;
}

// Resolves the event, sorts the extra arguments into parameters and table files, fills in the
// credentials and URL, then calls RunClient. An unknown event or a stray argument returns 2 before
// anything is sent.
int Client(const std::string& program_folder, ClientOptions options, const std::vector<std::string>& extras) {
  // Every "--Name value" after the known options is a parameter of the event.
  const EventDef* event = nullptr;
  // Without --group, the last matching group in AllEvents wins. The == &def check makes sure
  // FindEvent resolved to this very definition.
  for (const EventDef& def : AllEvents()) {
    if ((options.group.empty() || def.group == options.group) && FindEvent(def.group, options.event) == &def) {
      event = &def;
    }
  }
  if (!event) {
    std::cerr << "Evento desconhecido: " << options.event << '\n';
    return 2;
  }
  for (std::size_t i = 0; i < extras.size(); ++i) {
    std::string name = extras[i];
    std::string value;
    if (name.rfind("--", 0) != 0) {
      std::cerr << "Argumento inesperado: " << name << '\n';
      return 2;
    }
    name.erase(0, 2);
    // Accepts both "--Flag=6" and "--Flag 6". A final name with nothing after it gets an empty
    // value.
    if (const std::size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    } else if (i + 1 < extras.size()) {
      value = extras[++i];
    }
    // A known parameter is stored under its definition's name, and an unknown one is passed on
    // exactly as typed.
    const ParamDef* def = event->Find(name);
    // A Table parameter's value is a file path, kept apart so RunClient loads it as a dataset.
    if (def && def->type == ParamType::Table) {
      options.table_files.emplace_back(std::string(def->name), value);
    } else {
      options.params.emplace_back(def ? std::string(def->name) : name, value);
    }
  }

  IniFile ini(Config1Path(program_folder));
  // An environment variable overrides the value in the settings file.
  auto setting = [&](const char* key, const char* env) {
    const char* from_env = std::getenv(env);
    return from_env ? std::string(from_env) : ini.ReadString("SERVIDOR", key, "");
  };
  if (options.user.empty()) options.user = setting("UsuarioHTTP", "QUARVO_USUARIOHTTP");
  if (options.password.empty()) options.password = setting("SenhaHTTP", "QUARVO_SENHAHTTP");
  // Main clears url, so an empty value here means --url was not given. The port then comes from
  // INDICE/Porta, or 7085 when that is missing or not positive.
  if (options.url.empty()) {
    const int32_t porta = ini.ReadInteger("INDICE", "Porta", 0);
    options.url = "http://127.0.0.1:" + std::to_string(porta > 0 ? porta : 7085);
  }
  return RunClient(options, std::cout, std::cerr);
}

int Main(int argc, char** argv) {
  CLI::App app{"Quarvo - Servidor: o servidor do banco de dados do Quarvo."};
  app.require_subcommand(1);
  app.fallthrough();  // --home may come before or after the subcommand
  std::string home;
  app.add_option("--home", home, "Pasta do programa (padrão: a pasta do executável)");

  CLI::App* serve = app.add_subcommand("serve", "Inicia o servidor de eventos e o console");

  InitDbOptions init;
  CLI::App* init_db = app.add_subcommand("init-db", "Cria o banco de dados (senha em QUARVO_ADMIN_PASSWORD)");
  init_db->add_option("--db", init.db, "Arquivo do banco (padrão: Quarvo.FDB na pasta do programa)");
  init_db->add_option("--admin-user", init.admin_user, "Nome do usuário 1")->capture_default_str();
  init_db->add_flag("--demo", init.demo, "Inclui um almoxarifado de demonstração");
  init_db->add_flag("--legacy", init.legacy, "Cria o esquema antigo, para a atualização do banco");

  ClientOptions client;
  // Cleared so Client can tell whether --url was given.
  client.url.clear();
  CLI::App* client_cmd = app.add_subcommand("client", "Chama um evento e mostra a resposta");
  client_cmd->add_option("--event", client.event, "Evento (Consulta, Grava, Exclui, ValidaUsuario, ...)")->required();
  client_cmd->add_option("--group", client.group, "Grupo do evento (padrão: o grupo que tem o evento)");
  client_cmd->add_option("--url", client.url, "Endereço do servidor (padrão: http://127.0.0.1:<Porta>)");
  client_cmd->add_option("--user", client.user, "Usuário HTTP (padrão: UsuarioHTTP de Config1.ini)");
  client_cmd->add_option("--password", client.password, "Senha HTTP (padrão: SenhaHTTP de Config1.ini)");
  client_cmd->allow_extras();
  client_cmd->fallthrough(false);  // its unknown options are the event's parameters
  client_cmd->footer("Parâmetros do evento: --Flag 6 --Filtro ELE --Tabela arquivo.json ...");

  CLI11_PARSE(app, argc, argv);
  // Resolved after parsing because --home may appear anywhere on the command line.
  const std::string program_folder = ProgramFolder(home);
  try {
    if (*serve) return Serve(program_folder);
    if (*init_db) return InitDb(program_folder, init);
    if (*client_cmd) return Client(program_folder, client, client_cmd->remaining());
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace quarvo

int main(int argc, char** argv) { return quarvo::Main(argc, argv); }
