// The password cipher on arbitrary text and keys: only Error (ConversionError among them)
// may come out of it. Input: one byte of options (bit 0: encipher, bit 1: the key is the
// input's own, after its first NUL), then the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "maintenance/FuncFERRAMENTAS.h"
#include "store/errors.h"

namespace {

// The shape of the keys the server makes: 93 characters of A-Z and 0-9.
constexpr std::string_view kChave =
    "Q7XK2M9PLR4TZ8W1VB6NJ3HC5YDF0GSAE7UQ2KX9MPL4RTZ8W1BV6JN3CH5DYF0SGAEU7Q2XK9MPL4RZT8W1VB6NJ3CH";

bool IsAsciiWithoutNul(std::string_view s) {
  for (char c : s) {
    if (c <= 0) return false;  // NUL, or a byte of 0x80 and above
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool cifra = (data[0] & 1) != 0;
  std::string_view texto(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view chave = kChave;
  if ((data[0] & 2) != 0) {
    const std::size_t nul = texto.find('\0');
    if (nul != std::string_view::npos) {
      chave = texto.substr(nul + 1);
      texto = texto.substr(0, nul);
    }
  }

  try {
    const std::string saida = quarvo::CriptografaSenha(cifra ? "C" : "D", texto, chave);
    // Characters 1 to 127 under a key of such characters come back unchanged.
    if (cifra && IsAsciiWithoutNul(texto) && IsAsciiWithoutNul(chave) &&
        quarvo::CriptografaSenha("D", saida, chave) != texto) {
      abort();
    }
  } catch (const quarvo::Error&) {
    // ConversionError for text that is not hexadecimal, Error for an empty key.
  }
  return 0;
}
