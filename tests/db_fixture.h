// A throwaway database per test suite, made by the same code as init-db, and a
// host that records what the server would show on screen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service/DataModule.h"
#include "service/params.h"
#include "store/connection_pool.h"
#include "store/data_module.h"
#include "store/host_link.h"
#include "store/schema.h"

namespace quarvo::testing {

inline constexpr char kChaveTeste[] =
    "Q7W2E9R4T1Y6U3I8O5P0A2S7D4F9G1H6J3K8L5Z0X2C7V4B9N1M6Q3W8E5R0T2Y7U4I9O1P6A3S8D5F0G2H7J4K9L1Z6X";
inline constexpr char kSenhaAdmin[] = "segredo-do-admin";

class FakeHost : public HostLink {
 public:
  void AdicionaLog(const std::string& line) override;
  void IncrementaAcessos() override;
  std::string LocalDB() const override;
  std::string Caption() const override { return "Servidor do Banco de Dados do Quarvo 1.2.2 - Porta 7085"; }
  std::string EmailSuporte() const override { return "suporte@example.com"; }
  std::string Versao() const override { return "1.2.2"; }
  std::string ChaveCripto() const override { return kChaveTeste; }
  std::string SolicitaAtualizacao() override { return "OK"; }

  void SetLocalDB(std::string path);
  std::vector<std::string> Lines() const;
  void ClearLines();
  int64_t Acessos() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int64_t acessos_ = 0;
  std::string local_db_;
};

// A folder under the system's temp folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A fresh database (full schema, user 1 "ADMIN" with kSenhaAdmin) and
// everything a test needs to run operations and events on it.
class ScratchDatabase {
 public:
  explicit ScratchDatabase(SchemaOptions options = {});

  const std::string& path() const { return path_; }
  FakeHost& host() { return host_; }
  ConnectionPool& pool() { return pool_; }

  // A new service module, as a request would get.
  std::unique_ptr<TDM> Module();
  // Runs one event through the real dispatcher.
  Params Call(std::string_view group, std::string_view event,
              std::vector<std::pair<std::string, Value>> in,
              std::vector<std::pair<std::string, DataSet>> tables = {});
  Params Consulta(int32_t flag, std::vector<std::pair<std::string, Value>> in = {});
  Params Grava(int32_t flag, DataSet tabela, std::string usuario = "1", DataSet tabela2 = {});
  Params Exclui(int32_t flag, int32_t numero, int32_t num_usuario = 1);
  // `count` saves fired at once, each of payload(i); their replies in order.
  std::vector<std::string> GravaEmParalelo(int32_t flag, int count, const std::function<DataSet(int i)>& payload);

  // Runs a statement on a connection of its own and returns its rows.
  DataSet Select(const std::string& sql);
  void Execute(const std::string& sql);
  int64_t Count(const std::string& table_and_condition);

 private:
  TempFolder folder_;
  std::string path_;
  FakeHost host_;
  ConnectionPool pool_{true};
  EventService events_;
};

// A reply that is a record number.
bool IsNumber(const std::string& text);

// How many replies are record numbers; every other reply must be `refusal`.
int CountStored(const std::vector<std::string>& replies, const std::string& refusal);

// A one-row (or more) payload table built in place:
// Payload({{"T06_NumGrupo", FieldType::Integer}, ...}, {{Value::Integer(0), ...}}).
DataSet Payload(std::vector<Field> fields, std::vector<DataSet::Row> rows);

}  // namespace quarvo::testing
