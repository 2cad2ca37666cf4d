#include "records/FuncT04_MATERI.h"
#include "store/errors.h"

namespace quarvo {

// Not built yet: each answers as a flag outside its table does.
void ConsultaT04(TDM&, const std::string&, bool) { throw Error("Erro do servidor. Nenhuma alternativa no flag de consulta."); }
void ConsultaT04Lista(TDM&, const std::string&, bool) { throw Error("Erro do servidor. Nenhuma alternativa no flag de consulta."); }
std::string GravaT04(TDM&, int32_t) { throw Error("Erro do servidor. Nenhuma alternativa no flag de gravação."); }
void VerificaT04Uso(TDM&, int32_t) {}
std::string ExcluiT04(TDM&, int32_t, int32_t) { return "Erro do servidor. Nenhuma alternativa no flag de exclusão."; }

}  // namespace quarvo
