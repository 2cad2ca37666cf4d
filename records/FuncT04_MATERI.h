// T04_MATERI: the materials of the stock room, with their stock limits, last cost and totals.
#pragma once

#include <string>

#include "store/data_module.h"

namespace quarvo {

void ConsultaT04(TDM& dm, const std::string& filtro, bool desativados);
void ConsultaT04Lista(TDM& dm, const std::string& filtro, bool desativados);
std::string GravaT04(TDM& dm, int32_t usuario);
void VerificaT04Uso(TDM& dm, int32_t numero);
std::string ExcluiT04(TDM& dm, int32_t numero, int32_t num_usuario);

}  // namespace quarvo
