// T03_CONFIG: the one row of settings that the client modules keep on the server.
#pragma once

#include <string>

#include "store/data_module.h"

namespace quarvo {

// Query1 open on every column of the configuration row.
void ConsultaT03(TDM& dm);
// Writes the nine client settings of FDMemTable1's first row into the
// configuration row and returns "OK"; failures are raised.
std::string GravaT03(TDM& dm);

}  // namespace quarvo
