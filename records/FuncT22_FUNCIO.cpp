#include "records/FuncT22_FUNCIO.h"

#include "store/record_ops.h"
#include "store/text.h"

namespace quarvo {

namespace {

constexpr Register kFuncionarios{"T22_FUNCIO", "T22_NumFunc", "T22_Exclusao", "T22_ExcluidoPor", "Funcionário"};

constexpr char kPodeDesativar[] = "Por este motivo a exclusão não poderá ser realizada. Mas você pode desativá-lo.";

}  // namespace

void ConsultaT22(TDM& dm, const std::string& filtro, bool desativados) {
  dm.Query1.Sql({"select T22_NumFunc, T22_Funcionario, T22_Desativado",
                 "  from T22_FUNCIO",
                 " where T22_Exclusao is null"});
  if (!desativados) dm.Query1.Add("   and NOT T22_Desativado");
  if (!Trim(filtro).empty()) {
    dm.Query1.Add("   and T22_Funcionario like :p00").Bind("p00", Value::Text("%" + filtro + "%"));
  }
  dm.Query1.Add(" order by T22_Funcionario").Open();
}

std::string GravaT22(TDM& dm, int32_t usuario) {
  const DataSet& row = dm.FDMemTable1;
  const int32_t numero = row.AsInteger(0, "T22_NumFunc");
  const std::string nome = row.AsText(0, "T22_Funcionario");
  const bool desativado = row.AsBoolean(0, "T22_Desativado");
  const Unicidade nome_unico{"T22_Funcionario", Value::Text(nome), [](const DataSet&) {
                               return "Um funcionário com este nome já foi cadastrado anteriormente.";
                             }};
  const int32_t gravado = GravaRegistro(
      dm, kFuncionarios, numero, {nome_unico},
      [&](int32_t n) {
        if (n > 0) {
          dm.Query1.Sql({"update T22_FUNCIO", "   set T22_Funcionario = :p00, T22_Desativado = :p01",
                         " where T22_NumFunc = :p02"})
              .Bind(0, Value::Text(nome))
              .Bind(1, Value::Boolean(desativado))
              .Bind(2, Value::Integer(n))
              .ExecSQL();
          return n;
        }
        // A new employee is always stored active, whatever the row says.
        dm.Query1.Sql({"insert into T22_FUNCIO (T22_Desativado, T22_Funcionario)", "     values (:p00, :p01)",
                       "  returning T22_NumFunc"})
            .Bind(0, Value::Boolean(false))
            .Bind(1, Value::Text(nome))
            .Open();
        return dm.Query1.First().AsInteger();
      },
      usuario, nome);
  return std::to_string(gravado);
}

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
      dm, kFuncionarios, numero, num_usuario, [&] { VerificaT22Uso(dm, numero); }, num_usuario, "  ");
}

}  // namespace quarvo
