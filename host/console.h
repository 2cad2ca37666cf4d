// The admin console: a second HTTP listener that shows in a browser what the main
// window showed (caption, access counter, on-screen log, program folder, computer
// name). Meant for 127.0.0.1; it shows no secret.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "host/screen_log.h"

namespace httplib {
class Server;
}

namespace quarvo {

// What the main window shows. Every method is safe to call from any thread.
class ConsoleState {
 public:
  virtual ~ConsoleState() = default;
  // "Servidor do Banco de Dados do Quarvo 1.2.2 - Porta 7085"
  virtual std::string Caption() const = 0;
  // frQtdAcessos: service modules created so far.
  virtual int64_t Acessos() const = 0;
  // The program folder, with a trailing separator.
  virtual std::string ProgramFolder() const = 0;
  // "" when the system cannot tell.
  virtual std::string NomeComputador() const = 0;
  virtual ScreenLog& Log() = 0;
};

class AdminConsole {
 public:
  // `state` must outlive the console.
  explicit AdminConsole(ConsoleState& state);
  ~AdminConsole();  // stops

  AdminConsole(const AdminConsole&) = delete;
  AdminConsole& operator=(const AdminConsole&) = delete;

  // Binds `address`:`port` (port 0: any free port) and serves on a thread of its
  // own. Throws Error naming the address and port when it cannot bind.
  // REQUIRES: not running.
  void Start(const std::string& address, int port);

  // Stops listening, ends the log's long polls and waits for the requests in
  // progress. Safe to call when not running.
  void Stop();

  // The bound port; 0 when not running.
  int port() const { return port_; }

 private:
  ConsoleState& state_;
  std::unique_ptr<httplib::Server> server_;
  std::stop_source stopping_;  // ends the long polls of this run
  std::thread listener_;
  std::atomic<bool> listener_done_{false};
  int port_ = 0;
};

}  // namespace quarvo
