// T05_FOTOS1: at most one photo per material, stored byte for byte as the client sent it.
#pragma once

#include <string>

#include "store/data_module.h"

namespace quarvo {

// Flag 9: the photo of the material whose number is `filtro`.
void ConsultaT05(TDM& dm, const std::string& filtro);

}  // namespace quarvo
