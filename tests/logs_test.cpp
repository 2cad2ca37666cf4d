// The audit log and the error log against a real database.
#include <gtest/gtest.h>

#include "service/FuncT99_ErrLog.h"
#include "store/errors.h"
#include "store/ServerLogs.h"
#include "tests/db_fixture.h"

namespace quarvo::testing {
namespace {

// The database is created once for the suite. SetUp empties the three tables and the recorded
// screen lines, so each test starts from no rows and no output.
class LogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { db_ = new ScratchDatabase(); }
  static void TearDownTestSuite() { delete db_; }
  void SetUp() override {
    db_->Execute("delete from T98_TABLOG");
    db_->Execute("delete from T99_ErrLog");
    db_->Execute("delete from T06_GRUPOS");
    db_->host().ClearLines();
  }
  static ScratchDatabase* db_;
};
ScratchDatabase* LogsTest::db_ = nullptr;

TEST_F(LogsTest, AuditRowFollowsTheCallersTransaction) {
  auto module = db_->Module();
  {
    Transaction t(module->Database1);
    // GravarLog writes inside the caller's open transaction, so the row for key 7 goes when t is
    // destroyed without Commit.
    TLog::GravarLog(*module, 7, 2, "Grupo", "Incluiu Grupo A");
  }  // rolled back with the caller
  {
    Transaction t(module->Database1);
    TLog::GravarLog(*module, 8, 2, "Grupo", "Incluiu Grupo B");
    t.Commit();
  }
  TLog::GravarLog(*module, 9, 3, "Grupo", "Excluiu Grupo 00009");  // outside one: commits by itself
  const DataSet rows = db_->Select(
      "select T98_Chave, T98_NumUsuario, T98_Tabela, T98_Descricao, T98_Data from T98_TABLOG order by T98_NumLog");
  // Two rows remain, keys 8 and 9 in T98_NumLog order. Row 1 also shows that T98_Data is stamped
  // with today's date.
  ASSERT_EQ(rows.RecordCount(), 2u);
  EXPECT_EQ(rows.AsInteger(0, "T98_Chave"), 8);
  EXPECT_EQ(rows.AsInteger(1, "T98_NumUsuario"), 3);
  EXPECT_EQ(rows.AsText(1, "T98_Descricao"), "Excluiu Grupo 00009");
  EXPECT_EQ(rows.At(1, "T98_Data").AsDateTime().date, Today());
  // GravarLog leaves Query1 closed after it runs.
  EXPECT_FALSE(module->Query1.Active());
}

TEST_F(LogsTest, FailedAuditRowIsOneScreenLineAndTheCallerCommits) {
  auto module = db_->Module();
  Transaction t(module->Database1);
  module->Query1.Sql({"insert into T06_GRUPOS (T06_Grupo) values ('A')"}).ExecSQL();
  // The 201-character description overflows the column. GravarLog does not throw: it writes one
  // screen line starting "TLog.GravarLog --> \r", and the caller's insert still commits.
  TLog::GravarLog(*module, 1, 1, "Grupo", std::string(201, 'x'));  // longer than its column
  t.Commit();
  EXPECT_EQ(db_->Count("T06_GRUPOS"), 1);
  EXPECT_EQ(db_->Count("T98_TABLOG"), 0);
  const auto lines = db_->host().Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("TLog.GravarLog --> \r", 0), 0u) << lines[0];
}

TEST_F(LogsTest, ErrorRowsAreNumberedAndListedByFilterOrDates) {
  auto module = db_->Module();
  // GravaT99 returns a non-empty text when the row is written; the last test shows "" on failure.
  const std::string first = GravaT99(*module, "7", "Cadastro", "falhou");
  EXPECT_FALSE(first.empty());
  GravaT99(*module, "ana", "7", "falhou também");
  GravaT99(*module, "ana", "Outra", "não");
  // One row is moved to a past date so that the date-range listing has two dates to tell apart.
  db_->Execute("update T99_ErrLog set T99_Data = '2024-03-15' where T99_Rotina = 'Outra'");

  // Runs ConsultaT99 and collects T99_Rotina from each row of Query1's result, in the order
  // returned.
  auto list = [&](Date d1, Date d2, const std::string& filtro) {
    ConsultaT99(*module, d1, d2, filtro);
    std::vector<std::string> rotinas;
    for (std::size_t r = 0; r < module->Query1.Result().RecordCount(); ++r)
      rotinas.push_back(module->Query1.Result().AsText(r, "T99_Rotina"));
    return rotinas;
  };
  const Date far{2000, 1, 1};
  // a filter matches user or routine exactly, of any date: the dates are ignored
  EXPECT_EQ(list(far, far, "7"), (std::vector<std::string>{"Cadastro", "7"}));
  EXPECT_EQ(list(far, far, "ana"), (std::vector<std::string>{"7", "Outra"}));
  // blank: the rows of the date range, oldest first
  EXPECT_EQ(list({2024, 3, 15}, {2024, 3, 15}, "  "), (std::vector<std::string>{"Outra"}));
  EXPECT_EQ(list(Today(), Today(), ""), (std::vector<std::string>{"Cadastro", "7"}));
}

TEST_F(LogsTest, ErrorLogFailureIsTwoScreenLinesAndNeverRaises) {
  FakeHost host;
  host.SetLocalDB("/nao/existe/Quarvo.FDB");
  ConnectionPool pool;
  TDM module(host, pool, [&] { return ConnectionParams{host.LocalDB()}; });
  // The database path points at no file, so GravaT99 returns "" instead of throwing. It writes two
  // screen lines: the first begins with today's dated message and the second names the path.
  EXPECT_EQ(GravaT99(module, "1", "R", "falha"), "");
  const auto lines = host.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Erro na gravação do Log em " + FormatDate(Today()), 0), 0u) << lines[0];
  EXPECT_NE(lines[1].find("/nao/existe/Quarvo.FDB"), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace quarvo::testing
