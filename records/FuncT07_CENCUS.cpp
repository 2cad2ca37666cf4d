#include "records/FuncT07_CENCUS.h"

#include "records/master_register.h"

namespace quarvo {

namespace {

constexpr MasterRegister kCentrosCusto{
    {"T07_CENCUS", "T07_NumCC", "T07_Exclusao", "T07_ExcluidoPor", "Centro de Custo"},
    "T07_CentroCusto",
    "T07_Desativado",
    "Um centro de custo com esta descrição já foi cadastrado anteriormente."};

}  // namespace

void ConsultaT07(TDM& dm, const std::string& filtro, bool desativados) {
  ConsultaMaster(dm, kCentrosCusto, filtro, desativados);
}

std::string GravaT07(TDM& dm, int32_t usuario) { return GravaMaster(dm, kCentrosCusto, usuario); }

void VerificaT07Uso(TDM& dm, int32_t numero) {
  RecusaSeEncontrar(
      dm,
      [&](Query& q) {
        q.Sql({"select T16_NumCC", "  from T16_SAIDA1", " where T16_Exclusao is null", "   and T16_NumCC = :p00"})
            .Bind(0, Value::Integer(numero));
      },
      [](const DataSet&) {
        return "Este centro de custo está sendo utilizado no cadastro de saídas.\r"
               "Por este motivo a exclusão não poderá ser realizada.";
      });
}

// Unlike the other registers, a failed delete here is raised, so that it is
// also logged on screen and in the error log.
std::string ExcluiT07(TDM& dm, int32_t numero, int32_t num_usuario) {
  return ExcluiRegistro(
      dm, kCentrosCusto.r, numero, num_usuario, [&] { VerificaT07Uso(dm, numero); }, num_usuario);
}

}  // namespace quarvo
