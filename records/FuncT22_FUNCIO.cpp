#include "records/FuncT22_FUNCIO.h"
#include "store/errors.h"

namespace quarvo {

// Not built yet: each answers as a flag outside its table does.
void ConsultaT22(TDM&, const std::string&, bool) { throw Error("Erro do servidor. Nenhuma alternativa no flag de consulta."); }
std::string GravaT22(TDM&, int32_t) { throw Error("Erro do servidor. Nenhuma alternativa no flag de gravação."); }
void VerificaT22Uso(TDM&, int32_t) {}
std::string ExcluiT22(TDM&, int32_t, int32_t) { return "Erro do servidor. Nenhuma alternativa no flag de exclusão."; }

}  // namespace quarvo
