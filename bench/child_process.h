// Running the real quarvo-server from another process: the benchmark and the
// end-to-end tests both start it, wait for its ports and stop it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quarvo {

// A TCP port nobody listens on right now.
int FreePort();
// True when something accepts connections on the loopback port.
bool Answers(int port);
// Starts `args` with this process's environment minus its QUARVO_ settings (the
// child takes only the ones given) plus `extra`; standard output and error
// appended to `log`, standard input from /dev/null.
pid_t Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& extra,
            const std::filesystem::path& log);
// The exit status, or -1 when the process had to be killed after `limit` or died of a signal.
int WaitExit(pid_t pid, std::chrono::milliseconds limit);

}  // namespace quarvo
