#include "records/FuncT07_CENCUS.h"
#include "store/errors.h"

namespace quarvo {

// Not built yet: each answers as a flag outside its table does.
void ConsultaT07(TDM&, const std::string&, bool) { throw Error("Erro do servidor. Nenhuma alternativa no flag de consulta."); }
std::string GravaT07(TDM&, int32_t) { throw Error("Erro do servidor. Nenhuma alternativa no flag de gravação."); }
void VerificaT07Uso(TDM&, int32_t) {}
std::string ExcluiT07(TDM&, int32_t, int32_t) { return "Erro do servidor. Nenhuma alternativa no flag de exclusão."; }

}  // namespace quarvo
