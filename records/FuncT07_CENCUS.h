// T07_CENCUS: the cost centres that stock exits are charged to.
#pragma once

#include <string>

#include "store/data_module.h"

namespace quarvo {

void ConsultaT07(TDM& dm, const std::string& filtro, bool desativados);
std::string GravaT07(TDM& dm, int32_t usuario);
void VerificaT07Uso(TDM& dm, int32_t numero);
std::string ExcluiT07(TDM& dm, int32_t numero, int32_t num_usuario);

}  // namespace quarvo
