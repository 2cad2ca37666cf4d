#include "records/FuncT05_FOTOS1.h"
#include "store/errors.h"

namespace quarvo {

// Not built yet: each answers as a flag outside its table does.
void ConsultaT05(TDM&, const std::string&) { throw Error("Erro do servidor. Nenhuma alternativa no flag de consulta."); }

}  // namespace quarvo
