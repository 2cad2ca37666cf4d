/*
 * Implements the shared test fixtures. FakeHost keeps log lines, an access count and the database
 * path under one mutex, because events can run on several threads at once. ScratchDatabase creates
 * a TempFolder, copies a template database built once per test program (or builds a custom one),
 * and runs events through the real EventService with parameters put together by Call; Consulta,
 * Grava and Exclui fill in the fields each event expects. Select, Execute and Count open their own
 * connection on the file so tests can check rows directly.
 */
#include "tests/db_fixture.h"

#include <random>
#include <thread>

#include "maintenance/FuncFERRAMENTAS.h"
#include "store/database.h"
#include "store/query.h"

namespace quarvo::testing {

namespace fs = std::filesystem;

void FakeHost::AdicionaLog(const std::string& line) {
  // Every FakeHost member takes the same lock, since parallel saves log and count from several
  // threads.
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
}

void FakeHost::IncrementaAcessos() {
  std::lock_guard lock(mutex_);
  ++acessos_;
}

std::string FakeHost::LocalDB() const {
  std::lock_guard lock(mutex_);
  return local_db_;
}

void FakeHost::SetLocalDB(std::string path) {
  std::lock_guard lock(mutex_);
  local_db_ = std::move(path);
}

std::vector<std::string> FakeHost::Lines() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller reads the lines without holding the lock.
  return lines_;
}

void FakeHost::ClearLines() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

int64_t FakeHost::Acessos() const {
  std::lock_guard lock(mutex_);
  return acessos_;
}

TempFolder::TempFolder() {
  std::random_device random;
  // Two random_device draws make the name; create_directories also builds any missing parents.
  path_ = fs::temp_directory_path() / ("quarvo-test-" + std::to_string(random()) + std::to_string(random()));
  fs::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

namespace {

// Creating a database commits its schema with forced writes, which is slow;
// every scratch database of one kind is a copy of one made per test program.
fs::path Template(const SchemaOptions& options) {
  // Function-level statics: one folder for the whole program, removed when the program exits, and
  // one lock so that two threads never build the same template at once.
  static std::mutex mutex;
  static TempFolder folder;
  std::lock_guard lock(mutex);
  // One template per option combination, for example legacy without demo is "legacy.FDB".
  const fs::path path = folder.path() / (std::string(options.legacy ? "legacy" : "full") +
                                         (options.demo ? "-demo" : "") + ".FDB");
  if (!fs::exists(path)) CreateQuarvoDatabase(ConnectionParams{path.string()}, options);
  return path;
}

}  // namespace

// Members are built in declaration order (folder, path, host, pool, events), so path_ can use the
// folder and events_ receives the constructed host and pool; the lambda reads LocalDB at each
// call, so a later SetLocalDB takes effect.
ScratchDatabase::ScratchDatabase(SchemaOptions options)
    : path_((folder_.path() / "Quarvo.FDB").string()),
      events_(host_, pool_, [this] { return ConnectionParams{host_.LocalDB()}; }) {
  host_.SetLocalDB(path_);
  // Decided before the default password is filled in: only options with no stored password and the
  // default admin user share the template.
  const bool standard = options.admin_password_stored.empty() && options.admin_user == SchemaOptions{}.admin_user;
  if (options.admin_password_stored.empty()) {
    options.admin_password_stored = CriptografaSenha("C", kSenhaAdmin, kChaveTeste);
  }
  if (standard) {
    // The template is built once with the filled-in options, so every copy holds the same
    // enciphered admin password.
    fs::copy_file(Template(options), path_);
  } else {
    CreateQuarvoDatabase(ConnectionParams{path_}, options);
  }
}

std::unique_ptr<TDM> ScratchDatabase::Module() {
  return std::make_unique<TDM>(host_, pool_, [this] { return ConnectionParams{host_.LocalDB()}; });
}

namespace {

// A payload already loaded, as the wire forms hand tables to the events.
class LoadedTable : public TableSource {
 public:
  explicit LoadedTable(DataSet table) : table_(std::move(table)) {}
  DataSet Load() const override { return table_; }
  // A table that is not active counts as empty.
  bool Empty() const override { return !table_.active(); }

 private:
  DataSet table_;
};

}  // namespace

Params ScratchDatabase::Call(std::string_view group, std::string_view event,
                             std::vector<std::pair<std::string, Value>> in,
                             std::vector<std::pair<std::string, DataSet>> tables) {
  const EventDef* def = FindEvent(group, event);
  // An unknown group and event name is a test error, not an event reply.
  if (!def) throw std::runtime_error("no such event");
  Params params(*def);
  for (auto& [name, value] : in) params.SetIn(name, std::move(value));
  for (auto& [name, table] : tables) {
    // Tables that are not active are left out, so the event sees them as absent.
    if (table.active()) params.SetInTable(name, std::make_shared<LoadedTable>(std::move(table)));
  }
  events_.Call(params);
  // The same Params carries the event's outputs back to the test.
  return params;
}

Params ScratchDatabase::Consulta(int32_t flag, std::vector<std::pair<std::string, Value>> in) {
  // Flag is added after the caller's values.
  in.emplace_back("Flag", Value::Integer(flag));
  return Call("DWServerEventsTAB_GERAL", "Consulta", std::move(in));
}

Params ScratchDatabase::Grava(int32_t flag, DataSet tabela, std::string usuario, DataSet tabela2) {
  return Call("DWServerEventsTAB_GERAL", "Grava",
              {{"Flag", Value::Integer(flag)}, {"Usuario", Value::Text(std::move(usuario))}},
              {{"Tabela", std::move(tabela)}, {"Tabela2", std::move(tabela2)}});
}

Params ScratchDatabase::Exclui(int32_t flag, int32_t numero, int32_t num_usuario) {
  return Call("DWServerEventsTAB_GERAL", "Exclui",
              {{"Flag", Value::Integer(flag)},
               {"Numero", Value::Integer(numero)},
               {"NumUsuario", Value::Integer(num_usuario)}});
}

std::vector<std::string> ScratchDatabase::GravaEmParalelo(int32_t flag, int count,
                                                          const std::function<DataSet(int i)>& payload) {
  std::vector<std::string> replies(static_cast<std::size_t>(count));
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    // All threads share replies by reference, but each writes only its own slot; a missing reply
    // is stored as "".
    threads.emplace_back([&, i] { replies[static_cast<std::size_t>(i)] = Grava(flag, payload(i)).resposta().value_or(""); });
  }
  for (auto& thread : threads) thread.join();
  return replies;
}

bool IsNumber(const std::string& text) {
  // Digits only and non-empty, so "-1" and "" are not record numbers.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

int CountStored(const std::vector<std::string>& replies, const std::string& refusal) {
  int stored = 0;
  for (const auto& reply : replies) {
    if (IsNumber(reply)) {
      ++stored;
    } else {
      // Each refusal is checked individually, so a wrong message fails the test even if the count
      // is right.
      EXPECT_EQ(reply, refusal);
    }
  }
  return stored;
}

DataSet ScratchDatabase::Select(const std::string& sql) {
  // Connects to path_ directly rather than through the host's LocalDB.
  Database db(pool_, [this] { return ConnectionParams{path_}; });
  Query q(db);
  q.SqlVerbatim(sql).Open();
  return q.TakeResult();
}

void ScratchDatabase::Execute(const std::string& sql) {
  Database db(pool_, [this] { return ConnectionParams{path_}; });
  Query q(db);
  q.SqlVerbatim(sql).ExecSQL();
}

int64_t ScratchDatabase::Count(const std::string& table_and_condition) {
  // For example "T06 where x=1" becomes "select count(*) from T06 where x=1"; the result is the
  // first column of the first row.
  return Select("select count(*) from " + table_and_condition).rows().at(0).at(0).AsBigInt();
}

DataSet Payload(std::vector<Field> fields, std::vector<DataSet::Row> rows) {
  DataSet table(std::move(fields));
  for (auto& row : rows) table.AppendRow(std::move(row));
  return table;
}

}  // namespace quarvo::testing
