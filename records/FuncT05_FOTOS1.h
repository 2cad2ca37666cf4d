// T05_FOTOS1: at most one photo per material, stored byte for byte as the client sent it.
#pragma once

#include <cstdint>
#include <string>

#include "store/data_module.h"

namespace quarvo {

// Flag 9: the photo of the material whose number is `filtro`: zero rows or one.
// A `filtro` that is not a whole number raises an error naming it.
void ConsultaT05(TDM& dm, const std::string& filtro);

// Inside the material save's open transaction: leaves material `numero` with the
// photo of FDMemTable2's first row, or with none when FDMemTable2 is closed,
// empty or holds an empty photo. Raises on failure; writes no audit row.
void GravaT05(TDM& dm, int32_t numero);

}  // namespace quarvo
