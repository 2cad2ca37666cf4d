// The three flag tables: for each flag of Consulta, Grava and Exclui, the one
// table operation it calls. A flag missing here is a flag outside the table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "service/params.h"
#include "store/data_module.h"

namespace quarvo {

// A listing leaves dm.Query1 open on its result.
using ConsultaOperation = std::function<void(TDM& dm, const Params& request)>;
// A save reads dm.FDMemTable1 (and FDMemTable2) and returns the reply text.
using GravaOperation = std::function<std::string(TDM& dm, int32_t usuario)>;
// A delete returns the reply text; `numero2` is NumUsuario, or Numero2 for flag 21.
using ExcluiOperation = std::function<std::string(TDM& dm, int32_t numero, int32_t numero2)>;

template <typename Operation>
struct FlagRow {
  int32_t flag;
  Operation operation;
};

const std::vector<FlagRow<ConsultaOperation>>& ConsultaFlags();
const std::vector<FlagRow<GravaOperation>>& GravaFlags();
const std::vector<FlagRow<ExcluiOperation>>& ExcluiFlags();

// Null when the flag is not in the table.
template <typename Operation>
const Operation* FindFlag(const std::vector<FlagRow<Operation>>& table, int32_t flag) {
  for (const auto& row : table) {
    if (row.flag == flag) return &row.operation;
  }
  return nullptr;
}

}  // namespace quarvo
