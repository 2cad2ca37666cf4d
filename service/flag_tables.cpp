/*
 * Builds the three flag tables that map a request's flag number to the table operation it runs.
 * Each operation's own signature is adapted to the common ConsultaOperation, GravaOperation or
 * ExcluiOperation form. Each table is built once, on its first call, and FindFlag scans it in
 * order.
 */
#include "service/flag_tables.h"

#include "maintenance/FuncFERRAMENTAS.h"
#include "records/FuncT04_MATERI.h"
#include "records/FuncT05_FOTOS1.h"
#include "records/FuncT06_GRUPOS.h"
#include "records/FuncT07_CENCUS.h"
#include "records/FuncT08_FORNEC.h"
#include "records/FuncT22_FUNCIO.h"
#include "service/FuncT01_USUARI.h"
#include "service/FuncT03_CONFIG.h"
#include "service/FuncT99_ErrLog.h"

namespace quarvo {

namespace {

// Listings of master records take the filter text and the inactive switch.
template <void (*Operation)(TDM&, const std::string&, bool)>
void MasterList(TDM& dm, const Params& p) {
  // Reads "Filtro" and "Desativados" from the request, so one template serves every listing with
  // the master-record signature; flags 1, 4 to 8 and 22 use it.
  Operation(dm, p.Text("Filtro"), p.Boolean("Desativados"));
}

// Saves that take the requesting user's number (it goes into the audit row).
template <std::string (*Operation)(TDM&, int32_t)>
std::string SaveAs(TDM& dm, int32_t usuario) {
  // Passes the requesting user's number on unchanged. The template only turns a plain function
  // into the GravaOperation form.
  return Operation(dm, usuario);
}

}  // namespace

const std::vector<FlagRow<ConsultaOperation>>& ConsultaFlags() {
  // A function-local static is initialized once, on the first call, so the lambdas and template
  // instances are built a single time. The flags need not be sorted: 98 follows 99, and FindFlag's
  // linear scan does not depend on order. Flag 98 reads both dates and the filter, and ConsultaT99
  // decides which of them apply.
  static const std::vector<FlagRow<ConsultaOperation>> table = {
      {1, MasterList<ConsultaT01>},
      {2, [](TDM& dm, const Params& p) { ConsultaT02(dm, p.Text("Filtro")); }},
      {3, [](TDM& dm, const Params&) { ConsultaT03(dm); }},
      {4, MasterList<ConsultaT04>},
      {5, MasterList<ConsultaT04Lista>},
      {6, MasterList<ConsultaT06>},
      {7, MasterList<ConsultaT07>},
      {8, MasterList<ConsultaT08>},
      {9, [](TDM& dm, const Params& p) { ConsultaT05(dm, p.Text("Filtro")); }},
      {22, MasterList<ConsultaT22>},
      {99, [](TDM& dm, const Params& p) { ConsultaLivre(dm, p.Text("Filtro")); }},
      {98, [](TDM& dm, const Params& p) { ConsultaT99(dm, p.DateOf("Data1"), p.DateOf("Data2"), p.Text("Filtro")); }},
  };
  return table;
}

const std::vector<FlagRow<GravaOperation>>& GravaFlags() {
  // Flags 5, 9, 98 and 99 have listings but no save, so a save request with them finds no
  // operation.
  static const std::vector<FlagRow<GravaOperation>> table = {
      // Users, rights and the configuration row get no user number.
      {1, [](TDM& dm, int32_t) { return GravaT01(dm); }},
      {2, [](TDM& dm, int32_t) { return GravaT02(dm); }},
      {3, [](TDM& dm, int32_t) { return GravaT03(dm); }},
      {4, SaveAs<GravaT04>},
      {6, SaveAs<GravaT06>},
      {7, SaveAs<GravaT07>},
      {8, SaveAs<GravaT08>},
      {22, SaveAs<GravaT22>},
  };
  return table;
}

const std::vector<FlagRow<ExcluiOperation>>& ExcluiFlags() {
  // ExcluiT01 already has the ExcluiOperation form, with the requesting user's number as its
  // second number.
  static const std::vector<FlagRow<ExcluiOperation>> table = {
      {1, ExcluiT01},
      {4, ExcluiT04},
      {6, ExcluiT06},
      {7, ExcluiT07},
      {8, ExcluiT08},
      {22, ExcluiT22},
  };
  return table;
}

}  // namespace quarvo
