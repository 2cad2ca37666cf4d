// Groups, cost centres and employees are the same register: a key, a name that
// is unique among the records in force, and an inactive flag. Their list and
// their save are written once here; each unit names its columns and texts.
#pragma once

#include <string>
#include <string_view>

#include "store/record_ops.h"

namespace quarvo {

struct MasterRegister {
  Register r;
  std::string_view nome;        // "T06_Grupo"
  std::string_view desativado;  // "T06_Desativado"
  std::string_view recusa_nome; // refusal of a name already in use
};

// Key, name and flag of the records in force, active ones only unless
// `desativados`; a filter that is not blank keeps the names that contain it,
// blanks included; ordered by name. Leaves dm.Query1 open.
void ConsultaMaster(TDM& dm, const MasterRegister& m, const std::string& filtro, bool desativados);

// Saves the payload's one row: an edit of its number when above 0 (the flag as
// sent), else a new record, always stored active. Replies with the number.
std::string GravaMaster(TDM& dm, const MasterRegister& m, int32_t usuario);

}  // namespace quarvo
