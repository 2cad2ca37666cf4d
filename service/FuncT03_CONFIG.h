// T03_CONFIG: the one row of settings that the client modules keep on the server.
#pragma once

#include <string>

#include "store/data_module.h"

namespace quarvo {

void ConsultaT03(TDM& dm);
std::string GravaT03(TDM& dm);

}  // namespace quarvo
