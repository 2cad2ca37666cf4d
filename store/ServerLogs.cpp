#include "store/ServerLogs.h"

namespace quarvo {

void TLog::GravarLog(TDM& pDM, int pChave, int pNumUsuario, const std::string& pTabela,
                     const std::string& pDescricao) {
  try {
    pDM.Query1
        .Sql({"insert into T98_TABLOG (T98_Chave, T98_NumUsuario, T98_Tabela, T98_Descricao, T98_Data)",
              "                values (:p0,        :p1,            :p2,        :p3,           :p4)"})
        .Bind(0, Value::Integer(pChave))
        .Bind(1, Value::Integer(pNumUsuario))
        .Bind(2, Value::Text(pTabela))
        .Bind(3, Value::Text(pDescricao))
        .Bind(4, Value::OfDateTime(Now()))
        .ExecSQL();
  } catch (const std::exception& e) {
    // Inside the caller's transaction the failed insert undoes only itself: the
    // engine wraps each statement in its own savepoint.
    pDM.host.AdicionaLog("TLog.GravarLog --> \r" + std::string(e.what()));
  }
  pDM.Query1.Close();
}

}  // namespace quarvo
