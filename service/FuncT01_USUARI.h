// T01_USUARI: the users who log in at the client modules; T02_ACESSO: the
// client options each user may use.
#pragma once

#include <string>

#include "store/data_module.h"

namespace quarvo {

// The user's number in decimal when the name and password belong to a user who
// is neither inactive nor deleted; otherwise "ERRO". Database errors are raised.
std::string VerificaSenhaT01(TDM& dm, const std::string& usuario, const std::string& senha);

void ConsultaT01(TDM& dm, const std::string& filtro, bool desativados);
// Flag 2: the option codes of the user whose number is `filtro`.
void ConsultaT02(TDM& dm, const std::string& filtro);
std::string GravaT01(TDM& dm);
std::string GravaT02(TDM& dm);
std::string GravaNovaSenha(TDM& dm, const std::string& num_usuario, const std::string& senha_atual,
                           const std::string& senha_nova);
void VerificaT01Uso(TDM& dm, int32_t numero);
std::string ExcluiT01(TDM& dm, int32_t numero, int32_t num_usuario);

}  // namespace quarvo
