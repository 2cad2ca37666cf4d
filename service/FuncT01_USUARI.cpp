#include "service/FuncT01_USUARI.h"

#include "maintenance/FuncFERRAMENTAS.h"

namespace quarvo {

std::string VerificaSenhaT01(TDM& dm, const std::string& usuario, const std::string& senha) {
  std::string result = "ERRO";
  dm.Query1
      .Sql({"select T01_NumUsuario, T01_Senha",
            "  from T01_USUARI",
            " where T01_Usuario = :p00",
            "   and NOT T01_Desativado",
            "   and T01_Exclusao is null"})
      .Bind(0, Value::Text(usuario))
      .Open();
  if (!dm.Query1.Empty()) {
    const DataSet& rows = dm.Query1.Result();
    if (CriptografaSenha("D", rows.AsText(0, "T01_Senha"), dm.host.ChaveCripto()) == senha) {
      result = std::to_string(rows.AsInteger(0, "T01_NumUsuario"));
    }
  }
  dm.Query1.Close();
  return result;
}

}  // namespace quarvo
