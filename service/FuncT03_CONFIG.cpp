#include "service/FuncT03_CONFIG.h"
#include "store/errors.h"

namespace quarvo {

// Not built yet: each answers as a flag outside its table does.
void ConsultaT03(TDM&) { throw Error("Erro do servidor. Nenhuma alternativa no flag de consulta."); }
std::string GravaT03(TDM&) { throw Error("Erro do servidor. Nenhuma alternativa no flag de gravação."); }

}  // namespace quarvo
