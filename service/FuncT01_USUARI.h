// T01_USUARI: the users who log in at the client modules; T02_ACESSO: the
// client options each user may use.
#pragma once

#include <cstdint>
#include <string>

#include "store/data_module.h"

namespace quarvo {

// The user's number in decimal when the name and password belong to a user who
// is neither inactive nor deleted; otherwise "ERRO". Database errors are raised.
std::string VerificaSenhaT01(TDM& dm, const std::string& usuario, const std::string& senha);

// Users in force by name, with their stored password form (the clients decipher it).
void ConsultaT01(TDM& dm, const std::string& filtro, bool desativados);
// Flag 2: the option codes of the user whose number is `filtro`; a `filtro` that is
// no decimal integer raises ConversionError.
void ConsultaT02(TDM& dm, const std::string& filtro);
// Saves the user of FDMemTable1's first row (T01_Senha in plain text, enciphered
// here). Returns the user's number, or "JaExiste" when another user in force
// has that name; failures are raised.
std::string GravaT01(TDM& dm);
// Replaces the rights of the user of FDMemTable1 with its rows whose Check is set.
// Returns "OK"; failures are raised.
std::string GravaT02(TDM& dm);
// Returns "OK", or raises "Senha Atual Incorreta." when the user does not exist or
// the current password is wrong; a failed write raises with the writing error's text.
std::string GravaNovaSenha(TDM& dm, const std::string& num_usuario, const std::string& senha_atual,
                           const std::string& senha_nova);
// Raises Refusal when a requisition, exit or loan in force names the user.
void VerificaT01Uso(TDM& dm, int32_t numero);
// Returns "OK"; the refusal of VerificaT01Uso and every failure are raised.
std::string ExcluiT01(TDM& dm, int32_t numero, int32_t num_usuario);

}  // namespace quarvo
