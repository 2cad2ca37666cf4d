/*
 * Tests of ScreenLog, a line list that can also echo each appended line to a stream. Writers call
 * Append from any thread. Clear empties the list and starts a new generation. Readers call Since
 * with the generation and position they last saw, get the lines after that point plus a new
 * generation and position to pass next time, and may cap how many lines come back. When nothing is
 * new, Since can block as a long poll until an Append, a Clear, a stop request on its token or
 * WakeAll ends the wait, and it does not block at all once a stop or WakeAll has already happened.
 */
#include "host/screen_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace quarvo {
namespace {

using std::chrono::milliseconds;
using Lines = std::vector<std::string>;

constexpr milliseconds kNoWait{0};
// Long enough that only a wake-up can end it within the test's patience.
constexpr milliseconds kWaitForever = std::chrono::hours(1);
// How long a test waits for a poll to return before failing instead of hanging.
constexpr auto kPatience = std::chrono::minutes(2);

TEST(ScreenLogTest, LinesOfEachThreadKeepTheirOrderInListAndEcho) {
  // Six threads of 500 lines, 3000 in all.
  constexpr int kThreads = 6;
  constexpr int kLinesPerThread = 500;
  std::ostringstream echo;
  ScreenLog log(&echo);

  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&log, t] {
      for (int i = 0; i < kLinesPerThread; ++i) log.Append(std::to_string(t) + " " + std::to_string(i));
    });
  }
  for (auto& writer : writers) writer.join();

  const Lines lines = log.Lines();
  ASSERT_EQ(lines.size(), std::size_t{kThreads * kLinesPerThread});
  std::map<int, int> next_of_thread;
  for (const std::string& line : lines) {
    std::istringstream fields(line);
    int thread = -1, number = -1;
    fields >> thread >> number;
    // A thread seen for the first time starts at 0, so each thread's lines must appear as 0, 1, 2
    // and so on with none lost or reordered.
    ASSERT_EQ(number, next_of_thread[thread]) << "thread " << thread;
    ++next_of_thread[thread];
  }

  std::string echoed_in_list_order;
  for (const std::string& line : lines) echoed_in_list_order += line + "\n";
  // The echo must hold the same lines in the same order as the list, even with the threads
  // interleaving.
  EXPECT_EQ(echo.str(), echoed_in_list_order);
}

TEST(ScreenLogTest, CarriageReturnsBreakTheEchoedLine) {
  // Each carriage return becomes a line break in the echo and a final break is always added;
  // "\r\n" gives one break, not two.
  const struct {
    std::string line;
    std::string echoed;
  } kCases[] = {
      {"Consulta -> flag 11", "Consulta -> flag 11\n"},
      {"Erro:\rtabela inexistente", "Erro:\ntabela inexistente\n"},
      {"a\r\rb", "a\n\nb\n"},
      {"a\r\nb", "a\nb\n"},
      {"fim\r", "fim\n\n"},
      {"", "\n"},
  };
  for (const auto& c : kCases) {
    std::ostringstream echo;
    ScreenLog log(&echo);
    log.Append(c.line);
    EXPECT_EQ(echo.str(), c.echoed) << c.line;
    EXPECT_EQ(log.Lines(), Lines{c.line}) << "the list keeps the line as given";
  }
}

TEST(ScreenLogTest, ClearStartsANewGenerationThatReadersNotice) {
  ScreenLog log(nullptr);
  log.Append("a");
  log.Append("b");
  // Generation 0 and position 0 read the whole list; next is how many lines have been read.
  const auto before = log.Since(0, 0, kNoWait);
  EXPECT_EQ(before.lines, (Lines{"a", "b"}));
  EXPECT_EQ(before.next, 2u);
  EXPECT_EQ(log.Since(before.generation, 1, kNoWait).lines, Lines{"b"});

  log.Clear();
  // After Clear the reply carries a new generation, no lines and position 0.
  const auto cleared = log.Since(before.generation, before.next, kNoWait);
  EXPECT_NE(cleared.generation, before.generation);
  EXPECT_TRUE(cleared.lines.empty());
  EXPECT_EQ(cleared.next, 0u);
  EXPECT_TRUE(log.Lines().empty());

  log.Append("c");
  // A reader still on the old generation gets the new one whole, not from its old position.
  const auto stale = log.Since(before.generation, before.next, kNoWait);
  EXPECT_EQ(stale.generation, cleared.generation);
  EXPECT_EQ(stale.lines, Lines{"c"});
  EXPECT_EQ(stale.next, 1u);
}

TEST(ScreenLogTest, ALongLogIsReadInPieces) {
  ScreenLog log(nullptr);
  for (int i = 0; i < 5; ++i) log.Append(std::to_string(i));
  Lines read;
  uint64_t generation = 0, next = 0;
  int replies = 0;
  do {
    // At most 2 lines per reply, so 5 lines arrive as 2, 2 and 1 in three replies.
    auto snapshot = log.Since(generation, next, kNoWait, 2);
    read.insert(read.end(), snapshot.lines.begin(), snapshot.lines.end());
    generation = snapshot.generation;
    next = snapshot.next;
    ++replies;
  } while (next < 5);
  EXPECT_EQ(read, (Lines{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(replies, 3);
}

struct WakeCase {
  std::string name;
  std::function<void(ScreenLog&, std::stop_source&)> act;
  Lines lines_seen;
  bool new_generation;
};

void PrintTo(const WakeCase& c, std::ostream* out) { *out << c.name; }

class ScreenLogWakeTest : public testing::TestWithParam<WakeCase> {};

TEST_P(ScreenLogWakeTest, EndsAWaitingLongPoll) {
  ScreenLog log(nullptr);
  log.Append("antes");
  const auto start = log.Since(0, 0, kNoWait);

  std::stop_source stopping;
  auto poll = std::async(std::launch::async, [&] {
    // Waits with the one-hour limit, so only the case's action can end it within kPatience.
    return log.Since(start.generation, start.next, kWaitForever, 100, stopping.get_token());
  });
  std::this_thread::sleep_for(milliseconds(50));  // let the poll start waiting
  GetParam().act(log, stopping);

  const bool woken_in_time = poll.wait_for(kPatience) == std::future_status::ready;
  // A std::async future blocks in its destructor until the task ends, so the poll is stopped
  // before the assertion can leave the test.
  stopping.request_stop();  // so that a failure does not hang on the poll
  ASSERT_TRUE(woken_in_time) << "the poll was not woken";
  const auto woken = poll.get();
  EXPECT_EQ(woken.lines, GetParam().lines_seen);
  EXPECT_EQ(woken.generation != start.generation, GetParam().new_generation);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ScreenLogWakeTest,
    testing::Values(
        WakeCase{"Append", [](ScreenLog& log, std::stop_source&) { log.Append("nova"); }, {"nova"}, false},
        WakeCase{"Clear", [](ScreenLog& log, std::stop_source&) { log.Clear(); }, {}, true},
        WakeCase{"StopRequested", [](ScreenLog&, std::stop_source& s) { s.request_stop(); }, {}, false},
        WakeCase{"WakeAll", [](ScreenLog& log, std::stop_source&) { log.WakeAll(); }, {}, false}),
    [](const auto& i) { return i.param.name; });

// The shutdown may come just before a poll starts waiting: the poll must not wait then.
TEST(ScreenLogTest, PollsAfterAStopOrWakeAllDoNotWait) {
  const struct {
    const char* name;
    bool stop_requested;
    bool woken_all;
  } kCases[] = {{"stop requested", true, false}, {"WakeAll", false, true}};
  for (const auto& c : kCases) {
    ScreenLog log(nullptr);
    log.Append("antes");
    std::stop_source stopping;
    if (c.stop_requested) stopping.request_stop();
    if (c.woken_all) log.WakeAll();
    // Asks from position 1 of generation 1, after the one line; the expected empty reply with next
    // 1 means this is the log's current generation, so only the earlier stop or WakeAll can make
    // the poll return.
    auto poll = std::async(std::launch::async,
                           [&] { return log.Since(1, 1, kWaitForever, 100, stopping.get_token()); });
    const bool returned = poll.wait_for(kPatience) == std::future_status::ready;
    // Both wake-ups are sent in either case, so a poll still waiting ends before the future's
    // destructor waits on it.
    stopping.request_stop();
    log.WakeAll();
    ASSERT_TRUE(returned) << c.name;
    const auto snapshot = poll.get();
    EXPECT_TRUE(snapshot.lines.empty()) << c.name;
    EXPECT_EQ(snapshot.next, 1u) << c.name;
  }
}

}  // namespace
}  // namespace quarvo
