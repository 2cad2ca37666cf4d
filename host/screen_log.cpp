/*
 * Keeps the log lines in a vector guarded by mutex_, and wakes long-polling readers through
 * changed_ whenever lines are added, the list is cleared or the log is closed. A reader marks its
 * place with a generation and a line number. Clear increments the generation, so a reader holding
 * an old one restarts from zero. Append also echoes each line to an optional stream.
 */
#include "host/screen_log.h"

#include <algorithm>

namespace quarvo {

namespace {

// The memo broke a line at a carriage return; a terminal needs a newline for that.
void WriteEchoLine(std::ostream& out, const std::string& line) {
  // "\r\n" becomes one newline and a lone '\r' becomes a newline. For example, "a\rb\r\n" prints
  // "a", "b" and then an empty line.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\r') {
      out.put(line[i]);
    } else if (i + 1 >= line.size() || line[i + 1] != '\n') {
      out.put('\n');
    }
  }
  out.put('\n');
  out.flush();  // a daemon's stdout is a pipe: show the line now, not at exit
}

}  // namespace

ScreenLog::ScreenLog(std::ostream* echo) : echo_(echo) {}

void ScreenLog::Append(const std::string& line) {
  // Taken before mutex_ so lines from different threads reach the echo in list order. Readers take
  // only mutex_, so a slow stream does not hold them up.
  std::lock_guard echo_lock(echo_mutex_);
  {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  changed_.notify_all();
  if (echo_ != nullptr) WriteEchoLine(*echo_, line);
}

void ScreenLog::Clear() {
  {
    std::lock_guard lock(mutex_);
    lines_.clear();
    ++generation_;
  }
  changed_.notify_all();
}

ScreenLog::Snapshot ScreenLog::Since(uint64_t generation, uint64_t since,
                                     std::chrono::milliseconds wait, std::size_t max_lines,
                                     std::stop_token stop) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, stop, wait,
                    [&] { return closed_ || generation_ != generation || lines_.size() > since; });
  // An old generation restarts at 0. A since past the end is clamped, so an old number after Clear
  // returns nothing instead of reading out of range.
  const uint64_t first = generation_ == generation ? std::min<uint64_t>(since, lines_.size()) : 0;
  const uint64_t count = std::min<uint64_t>(lines_.size() - first, max_lines);
  Snapshot snapshot{generation_, first + count, {}};
  snapshot.lines.assign(lines_.begin() + static_cast<std::ptrdiff_t>(first),
                        lines_.begin() + static_cast<std::ptrdiff_t>(first + count));
  return snapshot;
}

void ScreenLog::WakeAll() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

std::vector<std::string> ScreenLog::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

}  // namespace quarvo
