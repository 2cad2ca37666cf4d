// Tools shared by the server's units: the password cipher, random keys, the computer name,
// and the free query of the client modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/data_module.h"

namespace quarvo {

// The reversible password cipher shared with the client modules. Mode "C" enciphers,
// any other mode deciphers; `chave` is the 93-character key (ChaveCripto).
// Enciphering a text of n characters gives 2 + 2n upper-case hexadecimal digits: a random
// start value, then one pair per character; the empty text gives the empty text in both
// modes. Texts are UTF-8; the cipher works on character codes (Unicode code points; a byte
// that is not valid UTF-8 counts as the character of that code), so a character with a
// code from 1 to 254 deciphers unchanged and one above does not.
// Deciphering a text holding anything but hexadecimal digits, or only two digits, throws
// ConversionError ("'$ZZ' is not a valid integer value"); an odd last digit is ignored.
// An empty key with a non-empty text throws Error. Safe to call from several threads.
std::string CriptografaSenha(std::string_view modo, std::string_view texto, std::string_view chave);

// A new cipher key: 93 characters A-Z and 0-9, uniformly random.
std::string GeraChaveCripto();

// `tamanho` characters drawn uniformly and independently from `alfabeto` with the
// system's cryptographic random source. REQUIRES: alfabeto is not empty and is ASCII.
std::string GeraTextoAleatorio(size_t tamanho, std::string_view alfabeto);

// The name of this computer, or "" when the system cannot tell it.
std::string LeNomeComputador();

// Flag 99: Query1 open on the result of the client's own statement `filtro`, run as
// it is, or on the server's version (column Versao, one row per configuration row)
// when `filtro` is exactly "SOBRE". The statement runs in a read-only transaction:
// one that would change data fails with the engine's message and changes nothing.
// A statement that gives no result set fails too. Errors are raised.
void ConsultaLivre(TDM& dm, const std::string& filtro);

namespace detail {
// Enciphers with a given start value instead of a random one, so that a stored form can be
// checked digit by digit.
std::string CriptografaSenhaComInicio(std::string_view texto, std::string_view chave, uint8_t inicio);
}  // namespace detail

}  // namespace quarvo
