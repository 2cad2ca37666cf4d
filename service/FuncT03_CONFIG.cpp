#include "service/FuncT03_CONFIG.h"

#include "store/ServerLogs.h"
#include "store/record_ops.h"

namespace quarvo {

namespace {

// The configuration save receives no requesting user.
constexpr int32_t kUsuarioDoLog = 1;
constexpr int32_t kChaveConfiguracao = 1;

}  // namespace

void ConsultaT03(TDM& dm) { dm.Query1.Sql({"select *", "  from T03_CONFIG"}).Open(); }

std::string GravaT03(TDM& dm) {
  const DataSet& row = dm.FDMemTable1;
  if (row.RecordCount() == 0) throw Error("A configuração a gravar não foi enviada.");
  GravaEmTransacao(dm, [&] {
    // The table holds a single row and has no key: the save writes every row.
    dm.Query1
        .Sql({"update T03_CONFIG",
              "   set T03_Rodape = :p00, T03_MargemSup = :p01, T03_RelTelaParcial = :p02,",
              "       T03_ArqFoto = :p03, T03_CasasDecV = :p04, T03_CasasDecQ = :p05,",
              "       T03_CriarAtalho = :p06, T03_AvisoEstqMin = :p07, T03_UsarCustoMedio = :p08",
              " where 1 = 1"})
        .Bind(0, Value::Text(row.AsText(0, "T03_Rodape")))
        .Bind(1, Value::Integer(row.AsInteger(0, "T03_MargemSup")))
        .Bind(2, Value::Boolean(row.AsBoolean(0, "T03_RelTelaParcial")))
        .Bind(3, Value::Text(row.AsText(0, "T03_ArqFoto")))
        .Bind(4, Value::Integer(row.AsInteger(0, "T03_CasasDecV")))
        .Bind(5, Value::Integer(row.AsInteger(0, "T03_CasasDecQ")))
        .Bind(6, Value::Boolean(row.AsBoolean(0, "T03_CriarAtalho")))
        .Bind(7, Value::Boolean(row.AsBoolean(0, "T03_AvisoEstqMin")))
        .Bind(8, Value::Boolean(row.AsBoolean(0, "T03_UsarCustoMedio")))
        .ExecSQL();
  });
  // Unlike a record's save, the row is audited only once it is committed.
  TLog::GravarLog(dm, kChaveConfiguracao, kUsuarioDoLog, "Configuração", "Alterou Configuração");
  return "OK";
}

}  // namespace quarvo
