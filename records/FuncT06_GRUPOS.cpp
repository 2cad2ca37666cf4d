/*
 * Binds the shared master register to the groups table, so listing and saving come from
 * ConsultaMaster and GravaMaster. A delete first looks for live materials filed under the group
 * and is refused if one is found.
 */
#include "records/FuncT06_GRUPOS.h"

#include "records/master_register.h"

namespace quarvo {

namespace {

constexpr MasterRegister kGrupos{
    {"T06_GRUPOS", "T06_NumGrupo", "T06_Exclusao", "T06_ExcluidoPor", "Grupo"},
    "T06_Grupo",
    "T06_Desativado",
    "Um grupo com esta descrição já foi cadastrado anteriormente."};

}  // namespace

void ConsultaT06(TDM& dm, const std::string& filtro, bool desativados) {
  ConsultaMaster(dm, kGrupos, filtro, desativados);
}

std::string GravaT06(TDM& dm, int32_t usuario) { return GravaMaster(dm, kGrupos, usuario); }

void VerificaT06Uso(TDM& dm, int32_t numero) {
  RecusaSeEncontrar(
      dm,
      [&](Query& q) {
        q.Sql({"select T04_NumMaterial", "  from T04_MATERI", " where T04_Exclusao is null",
               "   and T04_NumGrupo = :p00"})
            .Bind(0, Value::Integer(numero));
      },
      [](const DataSet& rows) {
        // The refusal quotes the first live material found, its number padded to six digits, so
        // material 42 reads as "000042".
        return "Este grupo está sendo utilizado no cadastro de materiais\rpelo item " +
               ZeroFill(rows.AsInteger(0, "T04_NumMaterial"), 6) + " (podendo haver outros)." + "\r" +
               "Por este motivo a exclusão não poderá ser realizada.";
      });
}

std::string ExcluiT06(TDM& dm, int32_t numero, int32_t num_usuario) {
  return ExcluiRegistroRespondendo(
      dm, kGrupos.r, numero, num_usuario, [&] { VerificaT06Uso(dm, numero); }, num_usuario);
}

}  // namespace quarvo
