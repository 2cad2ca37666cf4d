#include "service/FuncT01_USUARI.h"

#include "maintenance/FuncFERRAMENTAS.h"
#include "store/errors.h"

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

// Not built yet: each answers as a flag outside its table does.
void ConsultaT01(TDM&, const std::string&, bool) { throw Error("Erro do servidor. Nenhuma alternativa no flag de consulta."); }
void ConsultaT02(TDM&, const std::string&) { throw Error("Erro do servidor. Nenhuma alternativa no flag de consulta."); }
std::string GravaT01(TDM&) { throw Error("Erro do servidor. Nenhuma alternativa no flag de gravação."); }
std::string GravaT02(TDM&) { throw Error("Erro do servidor. Nenhuma alternativa no flag de gravação."); }
std::string GravaNovaSenha(TDM&, const std::string&, const std::string&, const std::string&) {
  throw Error("Erro do servidor. A troca de senha ainda não está disponível.");
}
void VerificaT01Uso(TDM&, int32_t) {}
std::string ExcluiT01(TDM&, int32_t, int32_t) { return "Erro do servidor. Nenhuma alternativa no flag de exclusão."; }

}  // namespace quarvo
