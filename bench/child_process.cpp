/*
 * Starts and watches a separate process: FreePort asks the kernel for a loopback port, Spawn forks
 * and executes a program with a filtered environment and its output in a log, Answers tests
 * whether a port accepts connections, and WaitExit reaps the process within a time limit. Callers
 * pick ports with FreePort before Spawn so the ports can go into the child's settings, poll
 * Answers until it listens, and call WaitExit after signalling it.
 */
#include "bench/child_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace quarvo {

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding to port 0 lets the kernel choose an unused port, which getsockname then reads back.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

bool Answers(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A successful connect means something listens; the socket is closed at once and no data is
  // sent.
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// Starts `args` with this process's environment minus its own QUARVO_ settings
// (the server under measurement takes only ours) plus `extra`; output appended to `log`.
pid_t Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& extra,
            const std::filesystem::path& log) {
  std::vector<std::string> env_text;
  for (char** entry = environ; *entry; ++entry) {
    // The rfind at position 0 is a prefix test: every QUARVO_ variable of this process is dropped,
    // so the child sees only the ones in `extra`.
    if (std::string_view(*entry).rfind("QUARVO_", 0) != 0) env_text.emplace_back(*entry);
  }
  for (const auto& [key, value] : extra) env_text.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args_copy = args;
  std::vector<char*> argv;
  for (auto& a : args_copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Opened in append mode, so successive starts add to one log. O_CLOEXEC closes these descriptors
  // in the child at execve, while the copies dup2 makes on 0, 1 and 2 stay open.
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The argument and environment vectors were built before fork, so the child only duplicates
  // descriptors and calls execve; if execve fails it leaves with status 127, which WaitExit
  // reports.
  if (pid == 0) {
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent closes its copies; the child keeps its own.
  close(out);
  close(in);
  return pid;
}

// The exit status, or -1 when the process had to be killed or died of a signal.
int WaitExit(pid_t pid, std::chrono::milliseconds limit) {
  // Polls every 20 ms until the deadline; then SIGKILL and a blocking waitpid, so the process is
  // always reaped before -1 is returned.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

}  // namespace quarvo
