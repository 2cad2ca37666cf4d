// T08_FORNEC: the suppliers of purchase orders and stock entries.
#pragma once

#include <string>

#include "store/data_module.h"

namespace quarvo {

void ConsultaT08(TDM& dm, const std::string& filtro, bool desativados);
std::string GravaT08(TDM& dm, int32_t usuario);
void VerificaT08Uso(TDM& dm, int32_t numero);
std::string ExcluiT08(TDM& dm, int32_t numero, int32_t num_usuario);

}  // namespace quarvo
