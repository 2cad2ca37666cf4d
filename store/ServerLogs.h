// The audit log T98_TABLOG: one row for every record a save or delete changes.
#pragma once

#include <string>

#include "store/data_module.h"

namespace quarvo {

class TLog {
 public:
  // Inserts the audit row through pDM.Query1, inside whatever transaction the
  // caller holds (or committed by itself outside one). Never throws: a failure
  // becomes one on-screen line and the caller goes on.
  static void GravarLog(TDM& pDM, int pChave, int pNumUsuario, const std::string& pTabela,
                        const std::string& pDescricao);
};

}  // namespace quarvo
