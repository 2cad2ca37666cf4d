#include "records/FuncT07_CENCUS.h"

#include "store/record_ops.h"
#include "store/text.h"

namespace quarvo {

namespace {

constexpr Register kCentrosCusto{"T07_CENCUS", "T07_NumCC", "T07_Exclusao", "T07_ExcluidoPor", "Centro de Custo"};

}  // namespace

void ConsultaT07(TDM& dm, const std::string& filtro, bool desativados) {
  dm.Query1.Sql({"select T07_NumCC, T07_CentroCusto, T07_Desativado",
                 "  from T07_CENCUS",
                 " where T07_Exclusao is null"});
  if (!desativados) dm.Query1.Add("   and NOT T07_Desativado");
  if (!Trim(filtro).empty()) {
    dm.Query1.Add("   and T07_CentroCusto like :p00").Bind("p00", Value::Text("%" + filtro + "%"));
  }
  dm.Query1.Add(" order by T07_CentroCusto").Open();
}

std::string GravaT07(TDM& dm, int32_t usuario) {
  const DataSet& row = dm.FDMemTable1;
  const int32_t numero = row.AsInteger(0, "T07_NumCC");
  const std::string nome = row.AsText(0, "T07_CentroCusto");
  const bool desativado = row.AsBoolean(0, "T07_Desativado");
  const Unicidade nome_unico{"T07_CentroCusto", Value::Text(nome), [](const DataSet&) {
                               return "Um centro de custo com esta descrição já foi cadastrado anteriormente.";
                             }};
  const int32_t gravado = GravaRegistro(
      dm, kCentrosCusto, numero, {nome_unico},
      [&](int32_t n) {
        if (n > 0) {
          dm.Query1.Sql({"update T07_CENCUS", "   set T07_CentroCusto = :p00, T07_Desativado = :p01",
                         " where T07_NumCC = :p02"})
              .Bind(0, Value::Text(nome))
              .Bind(1, Value::Boolean(desativado))
              .Bind(2, Value::Integer(n))
              .ExecSQL();
          return n;
        }
        // A new cost centre is always stored active, whatever the row says.
        dm.Query1.Sql({"insert into T07_CENCUS (T07_Desativado, T07_CentroCusto)", "     values (:p00, :p01)",
                       "  returning T07_NumCC"})
            .Bind(0, Value::Boolean(false))
            .Bind(1, Value::Text(nome))
            .Open();
        return dm.Query1.First().AsInteger();
      },
      usuario, nome);
  return std::to_string(gravado);
}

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
      dm, kCentrosCusto, numero, num_usuario, [&] { VerificaT07Uso(dm, numero); }, num_usuario);
}

}  // namespace quarvo
