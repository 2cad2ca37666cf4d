// The on-screen log: the lines the main window's memo showed, kept in memory and
// echoed to standard output. Never written to a file, never trimmed by itself.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

namespace quarvo {

// Thread-safe. Lines of one thread keep their order, in the list and on the echo.
class ScreenLog {
 public:
  // `echo` receives every line as it is appended (a '\r' inside a line becomes a
  // line break there); null echoes nothing. The stream must outlive the log.
  explicit ScreenLog(std::ostream* echo);

  ScreenLog(const ScreenLog&) = delete;
  ScreenLog& operator=(const ScreenLog&) = delete;

  void Append(const std::string& line);

  // Empties the list and starts a new generation, so that a reader that saw the
  // old lines learns it must start over.
  void Clear();

  struct Snapshot {
    uint64_t generation;
    uint64_t next;  // the number to ask `since` next time
    std::vector<std::string> lines;
  };

  // The lines numbered `since` onwards of `generation`; all lines of the current
  // generation when `generation` is no longer current. When there is nothing new,
  // waits up to `wait` for an Append or Clear (a long poll), or until `stop` is
  // requested (shutdown; a token already stopped does not wait); returns at once
  // otherwise. At most `max_lines` lines are returned: `next` then says where the
  // rest begins.
  Snapshot Since(uint64_t generation, uint64_t since, std::chrono::milliseconds wait,
                 std::size_t max_lines = std::numeric_limits<std::size_t>::max(),
                 std::stop_token stop = {}) const;

  std::vector<std::string> Lines() const;

  // For shutdown of the whole process: ends every wait in progress, and later calls
  // of Since no longer wait.
  void WakeAll();

 private:
  std::ostream* const echo_;
  std::mutex echo_mutex_;  // held across list and echo, so both see one order

  mutable std::mutex mutex_;
  mutable std::condition_variable_any changed_;  // _any: it also wakes on a stop request
  std::vector<std::string> lines_;  // guarded by mutex_
  uint64_t generation_ = 1;         // guarded by mutex_
  bool closed_ = false;             // guarded by mutex_
};

}  // namespace quarvo
