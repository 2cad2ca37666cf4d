// quarvo-bench: starts the real quarvo-server in a scratch program folder and
// measures its events over HTTP from this second process, once with the
// connection pool and once with a connection per request. The numbers are
// printed, never judged: performance is not asserted anywhere.

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <signal.h>
#include <sodium.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fmt/core.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "store/connection_pool.h"
#include "store/database.h"
#include "store/query.h"
#include "bench/child_process.h"
#include "store/value.h"

extern char** environ;

namespace quarvo::bench {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The first path segment of the Consulta and Grava requests; each event URL is "/" + group + "/" +
// event name, as AllScenarios and SeedErrorLogViaHttp build them.
constexpr char kGrupoTabelas[] = "DWServerEventsTAB_GERAL";
// The group of the ValidaUsuario path used by the valida scenario.
constexpr char kGrupoUsuarios[] = "DWServerEventsT01_USUARI";
// The user that valida logs in as, with the admin password that InitDb hands to init-db through
// QUARVO_ADMIN_PASSWORD.
constexpr char kAdminUser[] = "ADMIN";
// The basic-auth user: Serve gives it to the server as QUARVO_USUARIOHTTP, and every client sends
// it with the matching password.
constexpr char kHttpUser[] = "bench";
// The error-log rows of each listing scenario are told apart by their routine.
constexpr char kRotinaErro[] = "BENCH-ERRO";
// SeedErrorLog writes its rows with this routine and lista-grande filters on it, so that listing
// holds those rows and not the rows of consulta-erro.
constexpr char kRotinaLista[] = "BENCH-LISTA";
// The failed calls SeedErrorLogViaHttp makes once per bench run; the rows stay in the database
// file, so the pool-off run of consulta-erro lists them too.
constexpr int kErrorRowsViaHttp = 200;
// No Consulta answers to this flag, so every call fails and writes one error row.
constexpr int kFlagSemConsulta = 11;

// Draws 24 random bytes and hex-encodes them to 48 characters; the buffer has one more byte for
// the terminating NUL that sodium_bin2hex writes. main calls sodium_init before Run, so the
// library is ready here.
std::string RandomSecret() {
  unsigned char bytes[24];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

// A folder under the system's temp folder, removed with everything in it.
class ScratchFolder {
 public:
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder; a failure throws, so the
  // destructor never runs for a folder that was not made.
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "quarvo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("Cannot create a temp folder.");
    path_ = pattern;
  }
  // remove_all takes an error_code so the destructor never throws; Run declares this object before
  // ProgramFolder, so the folder is removed after everything that uses it.
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Not copyable, so exactly one object removes the folder.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Reads the whole file and keeps only its last `chars` characters: a 5000-character log returns
// characters 3000 to 4999. Used to add the end of a log to an exception's message.
std::string Tail(const fs::path& file, std::size_t chars = 2000) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return all.size() > chars ? all.substr(all.size() - chars) : all;
}

// Peak resident memory of a process in KiB (VmHWM), 0 when unknown.
long PeakResidentKiB(pid_t pid) {
  // Reading the file after the process is gone finds no line and returns 0.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The line looks like "VmHWM:   12345 kB": substr(6) leaves the blanks and the number, and
    // stol skips the leading blanks and stops at the space, giving 12345.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// One serve process; stopped with SIGTERM when it goes out of scope.
class RunningServer {
 public:
  // Takes the pid from Spawn; the destructor stops it, so an exception thrown in Run does not
  // leave a server running.
  explicit RunningServer(pid_t pid) : pid_(pid) {}
  ~RunningServer() { Stop(); }
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  // Call before Stop: Stop sets pid_ to -1, and reading that pid yields 0.
  long PeakKiB() const { return PeakResidentKiB(pid_); }
  // Sends SIGTERM, then waits up to 20 s; WaitExit sends SIGKILL after that and returns -1.
  // Resetting pid_ makes a second call, such as the destructor's after Run's own Stop, return -1
  // without signalling anything.
  int Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    const int status = WaitExit(pid_, 20s);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

// The scratch program folder: settings, database and the server's output.
class ProgramFolder {
 public:
  // Picks the event port with FreePort and two fresh random passwords, then writes Config1.ini
  // with the INDICE section: database path, backup folder, port and HoraBackup 12. The stream
  // closes when the constructor ends, before InitDb starts a process that reads the file.
  ProgramFolder(fs::path server, const fs::path& folder)
      : server_(std::move(server)), folder_(folder), port_(FreePort()),
        http_password_(RandomSecret()), admin_password_(RandomSecret()) {
    std::ofstream ini(folder_ / "Config1.ini");
    ini << "[INDICE]\nLocalQuarvoDB=" << database() << "\nPastaBackup1=" << (folder_ / "Backup").string()
        << "\nPastaBackup2=\nPorta=" << port_ << "\nHoraBackup=12\n";
  }

  // Runs init-db with the admin password in its environment and allows 120 s; a non-zero status,
  // or -1 when the process was killed or died of a signal, throws with the end of init-db.log. Run
  // calls it before SeedErrorLog and before any Serve.
  void InitDb() {
    const pid_t pid = Spawn({server_.string(), "--home", folder_.string(), "init-db", "--demo"},
                            {{"QUARVO_ADMIN_PASSWORD", admin_password_}}, folder_ / "init-db.log");
    if (WaitExit(pid, 120s) != 0) throw std::runtime_error("init-db failed:\n" + Tail(folder_ / "init-db.log"));
  }

  // Starts serve and waits until the event port answers.
  std::unique_ptr<RunningServer> Serve(bool pool) {
    // Each start gets a fresh console port from FreePort and the pool switch as "1" or "0". Output
    // is appended to serve.log, so the lines of the latest start are at its end, where Tail reads.
    const pid_t pid = Spawn({server_.string(), "--home", folder_.string(), "serve"},
                            {{"QUARVO_USUARIOHTTP", kHttpUser},
                             {"QUARVO_SENHAHTTP", http_password_},
                             {"QUARVO_PORTACONSOLE", std::to_string(FreePort())},
                             {"QUARVO_POOLCONEXOES", pool ? "1" : "0"}},
                            folder_ / "serve.log");
    // Wrapped at once, so the process is stopped even when the wait below ends in the throw.
    auto server = std::make_unique<RunningServer>(pid);
    const auto deadline = Clock::now() + 30s;
    // Polls every 20 ms for up to 30 s; waitpid with WNOHANG returns the pid once the child has
    // exited, so a server that dies at start fails at once instead of after the full 30 s.
    while (Clock::now() < deadline) {
      if (Answers(port_)) return server;
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("serve did not start:\n" + Tail(folder_ / "serve.log"));
  }

  // The same path the constructor wrote as LocalQuarvoDB.
  std::string database() const { return (folder_ / "Quarvo.FDB").string(); }
  int port() const { return port_; }
  const std::string& http_password() const { return http_password_; }
  const std::string& admin_password() const { return admin_password_; }

 private:
  fs::path server_;
  fs::path folder_;
  int port_;
  std::string http_password_;
  std::string admin_password_;
};

// Writes `rows` error-log rows straight into the database file. Only while no
// server runs: the embedded engine holds the file for one process.
void SeedErrorLog(const std::string& database, int rows) {
  // All rows go through one Query and one Transaction and are committed together at the end; an
  // insert that throws skips the Commit.
  ConnectionPool pool(false);
  Database db(pool, [&] { return ConnectionParams{database}; });
  Query query(db);
  Transaction transaction(db);
  // Taken once, so every seeded row carries the same date and time; only the numbered description
  // tells them apart.
  const DateTime now = Now();
  for (int i = 1; i <= rows; ++i) {
    query
        .Sql({"insert into T99_ErrLog (T99_Data, T99_Hora, T99_Usuario, T99_Rotina, T99_Descricao)",
              "                values (:p00,     :p01,     :p02,        :p03,       :p04)"})
        .Bind(0, Value::OfDate(now.date))
        .Bind(1, Value::OfTime(now.time))
        .Bind(2, Value::Text("1"))
        .Bind(3, Value::Text(kRotinaLista))
        .Bind(4, Value::Text("Erro do servidor. Nenhuma alternativa no flag de consulta. (carga " +
                             std::to_string(i) + ")"))
        .ExecSQL();
  }
  transaction.Commit();
}

// A JSON object written member by member; values are escaped by RapidJSON.
class JsonBody {
 public:
  // The constructor opens the object and Done closes it, so Done must be the last call and made
  // once; every other method returns *this for chaining.
  JsonBody() { writer_.StartObject(); }
  JsonBody& Text(const char* key, const std::string& value) {
    writer_.Key(key);
    writer_.String(value);
    return *this;
  }
  JsonBody& Integer(const char* key, int value) {
    writer_.Key(key);
    writer_.Int(value);
    return *this;
  }
  JsonBody& Boolean(const char* key, bool value) {
    writer_.Key(key);
    writer_.Bool(value);
    return *this;
  }
  // A one-row group table for Grava flag 6.
  JsonBody& GroupTable(const std::string& nome) {
    // Writes "Tabela": {"fields": three name/type objects, "rows": [[0, nome, false]]}, the row's
    // values in the order of the fields; GroupTable("BENCH 0000042") gives rows [[0, "BENCH
    // 0000042", false]].
    writer_.Key("Tabela");
    writer_.StartObject();
    writer_.Key("fields");
    writer_.StartArray();
    for (const auto& [name, type] : {std::pair{"T06_NumGrupo", "integer"}, {"T06_Grupo", "text"},
                                     {"T06_Desativado", "boolean"}}) {
      writer_.StartObject();
      writer_.Key("name");
      writer_.String(name);
      writer_.Key("type");
      writer_.String(type);
      writer_.EndObject();
    }
    writer_.EndArray();
    writer_.Key("rows");
    writer_.StartArray();
    writer_.StartArray();
    writer_.Int(0);
    writer_.String(nome);
    writer_.Bool(false);
    writer_.EndArray();
    writer_.EndArray();
    writer_.EndObject();
    return *this;
  }
  // Closes the outer object and copies the buffer's text into the returned string.
  std::string Done() {
    writer_.EndObject();
    return buffer_.GetString();
  }

 private:
  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> writer_{buffer_};
};

// Returns the string member "Resposta", or "" for a parse error, a non-object, a missing member or
// a non-string one, so valida's comparison with "1" and grava-grupo's digit check both treat those
// bodies as failures.
std::string Resposta(const std::string& body) {
  rapidjson::Document doc;
  doc.Parse(body.c_str(), body.size());
  if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("Resposta") || !doc["Resposta"].IsString()) return "";
  return doc["Resposta"].GetString();
}

// A prefix test without parsing: true only when the body starts exactly with {"Tabela", so leading
// whitespace or another first member counts as not a listing.
bool IsListing(const std::string& body) { return body.rfind("{\"Tabela\"", 0) == 0; }

// What one reply holds, in one line: the table's row count or the answer's text.
std::string DescribeReply(int status, const std::string& body) {
  // A non-200 reply is described by its status alone; the body is not read.
  if (status != 200) return "HTTP " + std::to_string(status);
  rapidjson::Document doc;
  doc.Parse(body.c_str(), body.size());
  if (doc.HasParseError() || !doc.IsObject()) return "not a JSON object";
  if (doc.HasMember("Tabela") && doc["Tabela"].IsObject() && doc["Tabela"].HasMember("rows") &&
      doc["Tabela"]["rows"].IsArray()) {
    return "Tabela with " + std::to_string(doc["Tabela"]["rows"].Size()) + " rows";
  }
  if (doc.HasMember("Resposta") && doc["Resposta"].IsString()) {
    std::string text = doc["Resposta"].GetString();
    // CR becomes '|' and LF a space so that a multi-line answer prints on one line; text longer
    // than 110 characters is cut there and "..." added.
    std::replace(text.begin(), text.end(), '\r', '|');
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (text.size() > 110) text = text.substr(0, 110) + "...";
    return "Resposta \"" + text + "\"";
  }
  return "an object without Tabela or Resposta";
}

struct Request {
  std::string path;
  std::string body;
};

struct Scenario {
  std::string name;
  // The request with this number; numbers never repeat within one run of the bench.
  std::function<Request(int)> request;
  // Whether a 200 reply is the answer this scenario expects.
  std::function<bool(const std::string&)> expected;
  bool big = false;  // lista-grande: its own request count, rows seeded before the first start
};

struct Measurement {
  std::string scenario;
  bool pool = false;
  int requests = 0;
  int concurrency = 0;
  int failed = 0;
  double seconds = 0;
  std::vector<double> latencies_ms;  // sorted
  // Of the request with index 0, which is not always the first reply to arrive; 0 when that
  // request got no reply.
  int first_status = 0;
  std::string first_body;
  int failure_status = 0;  // of the first reply that was not the expected one
  std::string failure_body;
  long idle_kib = 0;  // VmHWM after start, before the first request
  long peak_kib = 0;  // VmHWM after the last request
};

// Nearest rank: rank = ceil(p / 100 * n), clamped to 1..n and used 1-based. With 500 latencies p95
// gives rank 475, sorted[474]; p near 0 clamps to rank 1, the smallest. An empty vector gives 0.
double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// Sends `requests` requests of the scenario from `concurrency` threads, each with
// its own HTTP client, and times each one. Without `keep_alive` every request
// comes on a new TCP connection.
Measurement Measure(const ProgramFolder& program, const Scenario& scenario, int requests, int concurrency,
                    bool keep_alive, std::atomic<int>& sequence) {
  Measurement m;
  m.scenario = scenario.name;
  m.requests = requests;
  m.concurrency = concurrency;
  // Hands out the indexes 0..requests-1: each thread takes the next one until it reaches requests,
  // so every index is sent exactly once whatever the threads' speeds.
  std::atomic<int> next{0};
  std::atomic<int> failed{0};
  // One vector per thread, so push_back needs no lock; they are merged and sorted after the join.
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(concurrency));
  // Guards the first_* and failure_* fields, which any worker may write.
  std::mutex first_mutex;

  auto worker = [&](std::size_t slot) {
    // Each thread has its own client; with keep-alive off, each Post opens a new TCP connection,
    // and the connect time falls inside the measured latency.
    httplib::Client client("127.0.0.1", program.port());
    client.set_keep_alive(keep_alive);
    // The client must not add Nagle's delay of its own to what is measured.
    client.set_tcp_nodelay(true);
    client.set_basic_auth(kHttpUser, program.http_password().c_str());
    // A 300 s read limit, so slow replies are measured rather than cut off.
    client.set_read_timeout(300, 0);
    for (int i = next++; i < requests; i = next++) {
      // `sequence` is shared by every Measure call of the run, the warm-up rounds included, so no
      // number given to scenario.request repeats.
      const Request request = scenario.request(sequence++);
      const auto start = Clock::now();
      const httplib::Result result = client.Post(request.path.c_str(), request.body, "application/json");
      const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      latencies[slot].push_back(elapsed);
      const bool ok = result && result->status == 200 && scenario.expected(result->body);
      // failed++ == 0 holds for only one failure, so the failure_* fields describe exactly one
      // reply; with no reply the status is 0 and the body holds httplib's error text.
      if (!ok && failed++ == 0) {
        std::lock_guard lock(first_mutex);
        m.failure_status = result ? result->status : 0;
        m.failure_body = result ? result->body : httplib::to_string(result.error());
      }
      // The request index, not the order of completion.
      if (i == 0) {
        std::lock_guard lock(first_mutex);
        m.first_status = result ? result->status : 0;
        m.first_body = result ? result->body : "";
      }
    }
  };

  // The wall time includes starting and joining the threads; PrintTable's req/s is requests
  // divided by it.
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (std::size_t slot = 0; slot < latencies.size(); ++slot) threads.emplace_back(worker, slot);
  for (auto& t : threads) t.join();
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (const auto& part : latencies) m.latencies_ms.insert(m.latencies_ms.end(), part.begin(), part.end());
  std::sort(m.latencies_ms.begin(), m.latencies_ms.end());
  m.failed = failed;
  return m;
}

// The order of this list is the order of the runs. Each lambda captures by value, so the paths and
// the password stay valid after this function returns; `any` accepts every 200 reply.
std::vector<Scenario> AllScenarios(const ProgramFolder& program) {
  const std::string consulta = std::string("/") + kGrupoTabelas + "/Consulta";
  const std::string grava = std::string("/") + kGrupoTabelas + "/Grava";
  const std::string valida = std::string("/") + kGrupoUsuarios + "/ValidaUsuario";
  const std::string admin_password = program.admin_password();
  auto any = [](const std::string&) { return true; };
  return {
      {"valida",
       [=](int) { return Request{valida, JsonBody().Text("Usuario", kAdminUser).Text("Senha", admin_password).Done()}; },
       [](const std::string& body) { return Resposta(body) == "1"; }},
      {"consulta-erro",
       [=](int) {
         // Lists the error log filtered by kRotinaErro, the routine of the rows that
         // SeedErrorLogViaHttp writes before this scenario's first measurement.
         return Request{consulta, JsonBody().Integer("Flag", 98).Text("Filtro", kRotinaErro).Text("Rotina", "Bench").Done()};
       },
       IsListing},
      // Measured whatever it answers, a listing or an error text.
      {"grupos",
       [=](int) {
         return Request{consulta, JsonBody().Integer("Flag", 6).Text("Filtro", "").Boolean("Desativados", true).Done()};
       },
       any},
      {"grava-grupo",
       [=](int n) {
         // The group name comes from the request number, zero-padded to seven digits: number 42
         // gives "BENCH 0000042", so each saved group has its own name.
         return Request{grava, JsonBody()
                                   .Integer("Flag", 6)
                                   .Text("Usuario", "1")
                                   .Text("Rotina", "Bench")
                                   .GroupTable(fmt::format("BENCH {:07d}", n))
                                   .Done()};
       },
       [](const std::string& body) {
         // Accepts only a non-empty answer made of the digits 0 to 9.
         const std::string r = Resposta(body);
         return !r.empty() && std::all_of(r.begin(), r.end(), [](char c) { return c >= '0' && c <= '9'; });
       }},
      {"lista-grande",
       [=](int) { return Request{consulta, JsonBody().Integer("Flag", 98).Text("Filtro", kRotinaLista).Done()}; },
       IsListing, true},
  };
}

// Fills the error log of consulta-erro the way the product does: failed calls.
void SeedErrorLogViaHttp(const ProgramFolder& program, int rows) {
  // Sends the same failing call `rows` times; every reply must be a 200 that is not a listing, and
  // any other outcome throws and ends the run.
  httplib::Client client("127.0.0.1", program.port());
  client.set_tcp_nodelay(true);
  client.set_basic_auth(kHttpUser, program.http_password().c_str());
  const std::string path = std::string("/") + kGrupoTabelas + "/Consulta";
  const std::string body =
      JsonBody().Integer("Flag", kFlagSemConsulta).Text("Rotina", kRotinaErro).Text("Usuario", "bench").Done();
  for (int i = 0; i < rows; ++i) {
    const auto result = client.Post(path.c_str(), body, "application/json");
    if (!result || result->status != 200 || IsListing(result->body)) {
      throw std::runtime_error("Consulta flag " + std::to_string(kFlagSemConsulta) +
                               " did not fail as expected; the error log cannot be filled this way.");
    }
  }
}

void PrintTable(const std::vector<Measurement>& results) {
  // req/s is 0 when no time was measured; reply KiB is the size of the first reply; idle and peak
  // are VmHWM in KiB divided by 1024.
  fmt::print("\n{:<14} {:>4} {:>8} {:>4} {:>6} {:>9} {:>8} {:>8} {:>8} {:>10} {:>9} {:>9}\n", "scenario", "pool",
             "requests", "conc", "failed", "req/s", "p50 ms", "p95 ms", "p99 ms", "reply KiB", "idle MiB",
             "peak MiB");
  for (const Measurement& m : results) {
    fmt::print("{:<14} {:>4} {:>8} {:>4} {:>6} {:>9.1f} {:>8.2f} {:>8.2f} {:>8.2f} {:>10.1f} {:>9.1f} {:>9.1f}\n",
               m.scenario, m.pool ? "on" : "off", m.requests, m.concurrency, m.failed,
               m.seconds > 0 ? m.requests / m.seconds : 0.0, Percentile(m.latencies_ms, 50),
               Percentile(m.latencies_ms, 95), Percentile(m.latencies_ms, 99), m.first_body.size() / 1024.0,
               m.idle_kib / 1024.0, m.peak_kib / 1024.0);
  }
  fmt::print("\nReplies (the first of each run):\n");
  for (const Measurement& m : results) {
    fmt::print("  {:<14} {:>3}: {}\n", m.scenario, m.pool ? "on" : "off", DescribeReply(m.first_status, m.first_body));
  }
  for (const Measurement& m : results) {
    // Only runs with failures get a line; a failure_status of 0 means the request got no reply.
    if (m.failed == 0) continue;
    fmt::print("  {:<14} {:>3}: {} failed, the first: {}\n", m.scenario, m.pool ? "on" : "off", m.failed,
               m.failure_status == 0 ? "no reply (" + m.failure_body + ")"
                                     : DescribeReply(m.failure_status, m.failure_body));
  }
}

// The defaults here are the ones main shows through capture_default_str.
struct Options {
  std::string server;
  int requests = 500;
  int concurrency = 4;
  std::vector<std::string> scenarios;
  int big_rows = 20000;
  int big_requests = 20;
  bool keep_alive = false;
};

// Returns 0 even when requests failed: the failures are only printed.
int Run(const Options& options) {
  ScratchFolder folder;
  ProgramFolder program(fs::absolute(options.server), folder.path());
  // An empty --scenario list, or one holding "all", selects every scenario.
  const auto selected = [&](const std::string& name) {
    return options.scenarios.empty() ||
           std::find(options.scenarios.begin(), options.scenarios.end(), name) != options.scenarios.end() ||
           std::find(options.scenarios.begin(), options.scenarios.end(), "all") != options.scenarios.end();
  };

  fmt::print("quarvo-bench: {} ({} hardware threads), program folder {}, {}\n", options.server,
             std::thread::hardware_concurrency(), folder.path().string(),
             options.keep_alive ? "keep-alive connections" : "a new connection per request");
  program.InitDb();
  if (selected("lista-grande")) {
    const auto start = Clock::now();
    // Runs before any Serve, because only one process can hold the database file; the server of
    // each run then finds these rows already there.
    SeedErrorLog(program.database(), options.big_rows);
    fmt::print("lista-grande: {} error-log rows written through the store layer in {:.1f} s\n", options.big_rows,
               std::chrono::duration<double>(Clock::now() - start).count());
  }

  // Starts at 1 and is never reset, so grava-grupo's numbers stay unique across every scenario and
  // both pool settings.
  std::atomic<int> sequence{1};
  // The HTTP seeding happens only on the first start for consulta-erro; the pool-off run reuses
  // those rows from the database file.
  bool error_rows_written = false;
  std::vector<Measurement> results;
  for (const Scenario& scenario : AllScenarios(program)) {
    if (!selected(scenario.name)) continue;
    const int requests = scenario.big ? options.big_requests : options.requests;
    // No more threads than requests: with --big-requests 3 and --concurrency 4, lista-grande runs
    // with 3 threads.
    const int concurrency = std::min(options.concurrency, requests);
    // Pool on first, then off; each run starts a fresh server on the same database and stops it
    // before the next.
    for (const bool pool : {true, false}) {
      fmt::print("{} pool {}: {} requests, {} at a time...\n", scenario.name, pool ? "on" : "off", requests,
                 concurrency);
      std::fflush(stdout);
      auto server = program.Serve(pool);
      // Taken before the seeding and the warm-up, so it reflects the server just after start.
      const long idle = server->PeakKiB();
      if (scenario.name == "consulta-erro" && !error_rows_written) {
        SeedErrorLogViaHttp(program, kErrorRowsViaHttp);
        error_rows_written = true;
      }
      // A warm-up round, not counted.
      Measure(program, scenario, concurrency, concurrency, options.keep_alive, sequence);
      Measurement m = Measure(program, scenario, requests, concurrency, options.keep_alive, sequence);
      m.pool = pool;
      m.idle_kib = idle;
      m.peak_kib = server->PeakKiB();
      // A non-zero result includes -1, when the server had to be killed after 20 s or died of a
      // signal.
      if (server->Stop() != 0) fmt::print("  (the server did not stop cleanly on SIGTERM)\n");
      results.push_back(std::move(m));
    }
  }
  PrintTable(results);
  return 0;
}

}  // namespace

}  // namespace quarvo::bench

// CLI11_PARSE returns from main for --help and for invalid options, such as a --concurrency
// outside 1..64.
int main(int argc, char** argv) {
  using quarvo::bench::Options;
  Options options;
  CLI::App app{"quarvo-bench: measures quarvo-server over HTTP on the loopback address."};
  app.add_option("--server", options.server, "The quarvo-server executable")->required()->check(CLI::ExistingFile);
  app.add_option("--requests", options.requests, "Requests per scenario and pool setting")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  app.add_option("--concurrency", options.concurrency, "Requests in flight at a time")
      ->capture_default_str()
      ->check(CLI::Range(1, 64));
  app.add_option("--scenario", options.scenarios, "Scenarios to run (default all)")
      ->check(CLI::IsMember({"all", "valida", "consulta-erro", "grupos", "grava-grupo", "lista-grande"}));
  app.add_option("--big-rows", options.big_rows, "Error-log rows of lista-grande")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  app.add_option("--big-requests", options.big_requests, "Requests of lista-grande per pool setting")
      ->capture_default_str()
      ->check(CLI::Range(1, 10000));
  app.add_flag("--keep-alive", options.keep_alive, "Reuse each client's connection (default: a new one per request)");
  CLI11_PARSE(app, argc, argv);

  // Must come before Run, whose ProgramFolder draws its passwords from libsodium.
  if (sodium_init() < 0) {
    std::cerr << "libsodium could not start.\n";
    return 1;
  }
  // With SIGPIPE ignored, a write to a connection the server closed fails inside httplib instead
  // of ending the bench.
  signal(SIGPIPE, SIG_IGN);
  try {
    return quarvo::bench::Run(options);
  } catch (const std::exception& e) {
    std::cerr << "quarvo-bench: " << e.what() << '\n';
    return 1;
  }
}
