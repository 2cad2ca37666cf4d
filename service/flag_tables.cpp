#include "service/flag_tables.h"

#include "service/FuncT99_ErrLog.h"

namespace quarvo {

const std::vector<FlagRow<ConsultaOperation>>& ConsultaFlags() {
  static const std::vector<FlagRow<ConsultaOperation>> table = {
      {98, [](TDM& dm, const Params& p) { ConsultaT99(dm, p.DateOf("Data1"), p.DateOf("Data2"), p.Text("Filtro")); }},
  };
  return table;
}

const std::vector<FlagRow<GravaOperation>>& GravaFlags() {
  static const std::vector<FlagRow<GravaOperation>> table = {};
  return table;
}

const std::vector<FlagRow<ExcluiOperation>>& ExcluiFlags() {
  static const std::vector<FlagRow<ExcluiOperation>> table = {};
  return table;
}

}  // namespace quarvo
