// The real quarvo-server, started in a program folder of its own for one test.
#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <vector>
#include <map>
#include <string>
#include <sys/types.h>

#include "bench/child_process.h"
#include "tests/db_fixture.h"

namespace quarvo::testing {

inline constexpr char kAdminPassword[] = "Senha-Do-Admin-1";
inline constexpr char kHttpUser[] = "teste";
inline constexpr char kHttpPassword[] = "senha-http-de-teste";

struct ServerOptions {
  bool init_db = true;   // run init-db first
  bool demo = false;     // with --demo
  bool start = true;     // start serve at once
  bool write_config = true;  // write Config1.ini (INDICE) with free ports first
  std::map<std::string, std::string> env = {};  // extra environment for serve
};

class ServerProcess {
 public:
  explicit ServerProcess(ServerOptions options = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts serve and waits until the console answers (or the process ends).
  void Start();
  // Sends SIGTERM and returns the exit status (-1 when it had to be killed).
  int Stop();
  // Starts one more serve on the same folder and returns its exit status.
  int RunSecondInstance();
  bool Running();

  const std::filesystem::path& folder() const { return folder_.path(); }
  std::string database() const { return (folder_.path() / "Quarvo.FDB").string(); }
  int port() const { return port_; }
  int console_port() const { return console_port_; }
  // Everything the process wrote to standard output and error so far.
  std::string Output() const;

  // POST /<group>/<event> with a JSON body and the test's credentials.
  httplib::Result Post(const std::string& group, const std::string& event, const std::string& json_body);
  httplib::Result PostAs(const std::string& user, const std::string& password, const std::string& path,
                         const std::string& body);
  httplib::Result Get(const std::string& path_and_query);

  // Runs `quarvo-server <args>` in this folder and returns its exit status; output into *out.
  int RunTool(const std::string& args, std::string* out, const std::map<std::string, std::string>& env = {});

 private:
  TempFolder folder_;
  ServerOptions options_;
  int port_ = 0;
  int console_port_ = 0;
  pid_t pid_ = -1;
};

// Parses a JSON reply body and returns the text of key `name` ("" when absent).
std::string JsonText(const std::string& body, const std::string& name);

}  // namespace quarvo::testing
