#include "records/FuncT22_FUNCIO.h"

#include "records/master_register.h"

namespace quarvo {

namespace {

constexpr MasterRegister kFuncionarios{
    {"T22_FUNCIO", "T22_NumFunc", "T22_Exclusao", "T22_ExcluidoPor", "Funcionário"},
    "T22_Funcionario",
    "T22_Desativado",
    "Um funcionário com este nome já foi cadastrado anteriormente."};

constexpr char kPodeDesativar[] = "Por este motivo a exclusão não poderá ser realizada. Mas você pode desativá-lo.";

}  // namespace

void ConsultaT22(TDM& dm, const std::string& filtro, bool desativados) {
  ConsultaMaster(dm, kFuncionarios, filtro, desativados);
}

std::string GravaT22(TDM& dm, int32_t usuario) { return GravaMaster(dm, kFuncionarios, usuario); }

// Requisitions naming the employee do not hold the delete back, and neither do
// loans whose items have all come back.
void VerificaT22Uso(TDM& dm, int32_t numero) {
  RecusaSeEncontrar(
      dm,
      [&](Query& q) {
        q.Sql({"select T16_NumSaida", "  from T16_SAIDA1, T17_SAIDA2", " where T16_Exclusao is null",
               "   and T17_Exclusao is null", "   and T16_NumSaida = T17_NumSaida", "   and T16_NumFunc = :p00"})
            .Bind(0, Value::Integer(numero));
      },
      [](const DataSet& rows) {
        return "Este funcionário foi utilizado no cadastro de saídas de materiais\rpela nota " +
               ZeroFill(rows.AsInteger(0, "T16_NumSaida"), 6) + " (podendo haver outras)." + "\r" + kPodeDesativar;
      });
  RecusaSeEncontrar(
      dm,
      [&](Query& q) {
        q.Sql({"select T20_NumEmprest", "  from T20_EMPRE1, T21_EMPRE2", " where T20_Exclusao is null",
               "   and T21_Exclusao is null", "   and T21_Devolucao is null", "   and T20_NumEmprest = T21_NumEmprest",
               "   and T20_NumFunc = :p00"})
            .Bind(0, Value::Integer(numero));
      },
      [](const DataSet& rows) {
        return "Este funcionário possui empréstimo em aberto, através \rda nota " +
               ZeroFill(rows.AsInteger(0, "T20_NumEmprest"), 6) + " (podendo haver outros empréstimos)." + "\r" +
               kPodeDesativar;
      });
}

// The delete's audit text carries two blanks before the number, as this
// register's audit rows always have: it is not a typing slip to correct.
std::string ExcluiT22(TDM& dm, int32_t numero, int32_t num_usuario) {
  return ExcluiRegistroRespondendo(
      dm, kFuncionarios.r, numero, num_usuario, [&] { VerificaT22Uso(dm, numero); }, num_usuario, "  ");
}

}  // namespace quarvo
