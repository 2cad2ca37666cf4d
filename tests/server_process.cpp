/*
 * Runs the quarvo-server executable as a child process in a temporary folder of its own, for one
 * test. The constructor picks the HTTP and console ports, then may write Config1.ini, run init-db
 * as a tool run, and start serve, in that order. Start builds the environment from BaseEnv, the
 * console port and options_.env, then polls until the console port answers, the child ends or 20
 * seconds pass. Running reaps an ended child and clears pid_, and Stop and the destructor end
 * serve with SIGTERM. Post, PostAs and Get each open a new HTTP client on port_, and JsonText
 * takes string fields out of the JSON replies.
 */
#include "tests/server_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#ifndef QUARVO_SERVER_BIN
#error "QUARVO_SERVER_BIN must name the quarvo-server executable"
#endif

namespace quarvo::testing {

namespace {

using namespace std::chrono_literals;

std::map<std::string, std::string> BaseEnv() {
  return {{"QUARVO_USUARIOHTTP", kHttpUser},
          {"QUARVO_SENHAHTTP", kHttpPassword},
          {"QUARVO_ADMIN_PASSWORD", kAdminPassword},
          {"QUARVO_EMAILSUPORTE", "suporte@example.com"}};
}

}  // namespace

std::string JsonText(const std::string& body, const std::string& name) {
  rapidjson::Document doc;
  doc.Parse(body.c_str(), body.size());
  // A body that is not a JSON object, a missing key, or a value that is not a string all give "".
  // A numeric value, for instance, reads as "", not as its digits.
  if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember(name.c_str()) || !doc[name.c_str()].IsString()) return "";
  return doc[name.c_str()].GetString();
}

// Both ports are chosen before Config1.ini is written, because the file records port_ as Porta.
ServerProcess::ServerProcess(ServerOptions options) : options_(std::move(options)) {
  port_ = FreePort();
  console_port_ = FreePort();
  if (options_.write_config) {
    std::ofstream ini(folder_.path() / "Config1.ini");
    ini << "[INDICE]\nLocalQuarvoDB=" << database() << "\nPastaBackup1=" << (folder_.path() / "Backup").string()
        << "\nPastaBackup2=\nPorta=" << port_ << "\nHoraBackup=12\n";
  }
  // The database must exist before serve starts. A failed init-db throws, so no object is made,
  // and the tool's output is carried in the message.
  if (options_.init_db) {
    std::string out;
    const int status = RunTool(std::string("init-db") + (options_.demo ? " --demo" : ""), &out);
    if (status != 0) throw std::runtime_error("init-db failed: " + out);
  }
  if (options_.start) Start();
}

ServerProcess::~ServerProcess() { Stop(); }

void ServerProcess::Start() {
  auto env = BaseEnv();
  env["QUARVO_PORTACONSOLE"] = std::to_string(console_port_);
  // options_.env is applied last, so its keys replace those of BaseEnv and the console port.
  for (const auto& [key, value] : options_.env) env[key] = value;
  pid_ = Spawn({QUARVO_SERVER_BIN, "--home", folder_.path().string(), "serve"}, env, folder_.path() / "out.log");
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // The loop also ends when the child exits, and Start returns nothing in either failed case.
  // Callers learn of a failed start through Running or Output.
  while (std::chrono::steady_clock::now() < deadline && Running()) {
    if (Answers(console_port_)) return;
    std::this_thread::sleep_for(20ms);
  }
}

bool ServerProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // WNOHANG reaps the child without blocking. After that, pid_ is -1, so Stop and later Running
  // calls do nothing with the old pid.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

int ServerProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  const int status = WaitExit(pid_, 15s);
  pid_ = -1;
  return status;
}

int ServerProcess::RunSecondInstance() {
  auto env = BaseEnv();
  // The second instance uses the same --home folder but a console port of its own, and it does not
  // get options_.env.
  env["QUARVO_PORTACONSOLE"] = std::to_string(FreePort());
  const pid_t pid = Spawn({QUARVO_SERVER_BIN, "--home", folder_.path().string(), "serve"}, env,
                          folder_.path() / "second.log");
  return WaitExit(pid, 15s);
}

std::string ServerProcess::Output() const {
  std::ifstream in(folder_.path() / "out.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int ServerProcess::RunTool(const std::string& args, std::string* out, const std::map<std::string, std::string>& env) {
  std::vector<std::string> argv = {QUARVO_SERVER_BIN, "--home", folder_.path().string()};
  std::istringstream words(args);
  // Arguments are split on whitespace with no quoting, so no single argument can contain a blank.
  for (std::string word; words >> word;) argv.push_back(word);
  auto full_env = BaseEnv();
  for (const auto& [key, value] : env) full_env[key] = value;
  const auto log = folder_.path() / "tool.log";
  // The old log is removed so that *out cannot hold an earlier run's output.
  std::filesystem::remove(log);
  const int status = WaitExit(Spawn(argv, full_env, log), 60s);
  if (out) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    *out = text.str();
  }
  return status;
}

httplib::Result ServerProcess::Post(const std::string& group, const std::string& event, const std::string& json_body) {
  return PostAs(kHttpUser, kHttpPassword, "/" + group + "/" + event, json_body);
}

httplib::Result ServerProcess::PostAs(const std::string& user, const std::string& password, const std::string& path,
                                      const std::string& body) {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(60, 0);
  // An empty user sends no basic authentication, so tests can make requests without credentials.
  if (!user.empty()) client.set_basic_auth(user.c_str(), password.c_str());
  return client.Post(path.c_str(), body, "application/json");
}

httplib::Result ServerProcess::Get(const std::string& path_and_query) {
  httplib::Client client("127.0.0.1", port_);
  client.set_basic_auth(kHttpUser, kHttpPassword);
  return client.Get(path_and_query.c_str());
}

}  // namespace quarvo::testing
