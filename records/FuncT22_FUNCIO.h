// T22_FUNCIO: the employees who request, take out and borrow materials.
#pragma once

#include <string>

#include "store/data_module.h"

namespace quarvo {

void ConsultaT22(TDM& dm, const std::string& filtro, bool desativados);
std::string GravaT22(TDM& dm, int32_t usuario);
void VerificaT22Uso(TDM& dm, int32_t numero);
std::string ExcluiT22(TDM& dm, int32_t numero, int32_t num_usuario);

}  // namespace quarvo
