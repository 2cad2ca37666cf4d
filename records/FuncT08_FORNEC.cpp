#include "records/FuncT08_FORNEC.h"
#include "store/errors.h"

namespace quarvo {

// Not built yet: each answers as a flag outside its table does.
void ConsultaT08(TDM&, const std::string&, bool) { throw Error("Erro do servidor. Nenhuma alternativa no flag de consulta."); }
std::string GravaT08(TDM&, int32_t) { throw Error("Erro do servidor. Nenhuma alternativa no flag de gravação."); }
void VerificaT08Uso(TDM&, int32_t) {}
std::string ExcluiT08(TDM&, int32_t, int32_t) { return "Erro do servidor. Nenhuma alternativa no flag de exclusão."; }

}  // namespace quarvo
