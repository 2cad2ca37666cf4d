#include "records/FuncT06_GRUPOS.h"

#include "store/record_ops.h"
#include "store/text.h"

namespace quarvo {

namespace {

constexpr Register kGrupos{"T06_GRUPOS", "T06_NumGrupo", "T06_Exclusao", "T06_ExcluidoPor", "Grupo"};

}  // namespace

void ConsultaT06(TDM& dm, const std::string& filtro, bool desativados) {
  dm.Query1.Sql({"select T06_NumGrupo, T06_Grupo, T06_Desativado",
                 "  from T06_GRUPOS",
                 " where T06_Exclusao is null"});
  if (!desativados) dm.Query1.Add("   and NOT T06_Desativado");
  if (!Trim(filtro).empty()) dm.Query1.Add("   and T06_Grupo like :p00").Bind("p00", Value::Text("%" + filtro + "%"));
  dm.Query1.Add(" order by T06_Grupo").Open();
}

std::string GravaT06(TDM& dm, int32_t usuario) {
  const DataSet& row = dm.FDMemTable1;
  const int32_t numero = row.AsInteger(0, "T06_NumGrupo");
  const std::string nome = row.AsText(0, "T06_Grupo");
  const bool desativado = row.AsBoolean(0, "T06_Desativado");
  const Unicidade nome_unico{"T06_Grupo", Value::Text(nome), [](const DataSet&) {
                               return "Um grupo com esta descrição já foi cadastrado anteriormente.";
                             }};
  const int32_t gravado = GravaRegistro(
      dm, kGrupos, numero, {nome_unico},
      [&](int32_t n) {
        if (n > 0) {
          dm.Query1.Sql({"update T06_GRUPOS", "   set T06_Grupo = :p00, T06_Desativado = :p01",
                         " where T06_NumGrupo = :p02"})
              .Bind(0, Value::Text(nome))
              .Bind(1, Value::Boolean(desativado))
              .Bind(2, Value::Integer(n))
              .ExecSQL();
          return n;
        }
        // A new group is always stored active, whatever the row says.
        dm.Query1.Sql({"insert into T06_GRUPOS (T06_Desativado, T06_Grupo)", "     values (:p00, :p01)",
                       "  returning T06_NumGrupo"})
            .Bind(0, Value::Boolean(false))
            .Bind(1, Value::Text(nome))
            .Open();
        return dm.Query1.First().AsInteger();
      },
      usuario, nome);
  return std::to_string(gravado);
}

void VerificaT06Uso(TDM& dm, int32_t numero) {
  RecusaSeEncontrar(
      dm,
      [&](Query& q) {
        q.Sql({"select T04_NumMaterial", "  from T04_MATERI", " where T04_Exclusao is null",
               "   and T04_NumGrupo = :p00"})
            .Bind(0, Value::Integer(numero));
      },
      [](const DataSet& rows) {
        return "Este grupo está sendo utilizado no cadastro de materiais\rpelo item " +
               ZeroFill(rows.AsInteger(0, "T04_NumMaterial"), 6) + " (podendo haver outros)." + "\r" +
               "Por este motivo a exclusão não poderá ser realizada.";
      });
}

std::string ExcluiT06(TDM& dm, int32_t numero, int32_t num_usuario) {
  return ExcluiRegistroRespondendo(
      dm, kGrupos, numero, num_usuario, [&] { VerificaT06Uso(dm, numero); }, num_usuario);
}

}  // namespace quarvo
