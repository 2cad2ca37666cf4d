// T01_USUARI: the users who log in at the client modules; T02_ACESSO: the
// client options each user may use.
#pragma once

#include <string>

#include "store/data_module.h"

namespace quarvo {

// The user's number in decimal when the name and password belong to a user who
// is neither inactive nor deleted; otherwise "ERRO". Database errors are raised.
std::string VerificaSenhaT01(TDM& dm, const std::string& usuario, const std::string& senha);

}  // namespace quarvo
