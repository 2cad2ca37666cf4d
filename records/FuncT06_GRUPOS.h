// T06_GRUPOS: the groups that materials are filed under.
#pragma once

#include <string>

#include "store/data_module.h"

namespace quarvo {

void ConsultaT06(TDM& dm, const std::string& filtro, bool desativados);
std::string GravaT06(TDM& dm, int32_t usuario);
void VerificaT06Uso(TDM& dm, int32_t numero);
std::string ExcluiT06(TDM& dm, int32_t numero, int32_t num_usuario);

}  // namespace quarvo
