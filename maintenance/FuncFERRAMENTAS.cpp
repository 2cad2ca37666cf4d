/*
 * Implements the shared password cipher, random text and key generation, the host name lookup and
 * the read-only free query. Enciphering decodes the UTF-8 text and key into code points, then
 * chains each code with the previous output byte and the next key character, writing two
 * hexadecimal digits per step after a start value. Deciphering reverses that chain pair by pair
 * and re-encodes the codes as UTF-8. Randomness comes from libsodium, initialised once before any
 * draw.
 */
#include "maintenance/FuncFERRAMENTAS.h"

#include <sodium.h>
#include <unistd.h>

#include <fmt/format.h>

#include "store/database.h"
#include "store/errors.h"

namespace quarvo {

namespace {

constexpr std::string_view kAlfabetoChave = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kTamanhoChave = 93;

// sodium_init is itself safe to repeat, but one guarded call also tells once whether it worked.
void IniciaSodium() {
  // A function-local static is initialised once even with concurrent callers, so sodium_init runs
  // a single time and its outcome is remembered.
  static const bool iniciada = sodium_init() >= 0;
  if (!iniciada) throw Error("Não foi possível iniciar o gerador de números aleatórios.");
}

// A byte that does not start a valid sequence stands for the character of its own code,
// so that text from an ANSI source still enciphers and deciphers byte for byte.
std::u32string DecodificaUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    char32_t code = lead;
    char32_t minimum = 0;
    if (lead >= 0xC0 && lead < 0xE0) {
      extra = 1;
      code = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      extra = 2;
      code = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      extra = 3;
      code = lead & 0x07;
      minimum = 0x10000;
    }
    // A byte outside the three lead ranges (a stray continuation byte, or 0xF5 and above) is
    // invalid unless it is ASCII.
    bool valida = lead < 0x80 || extra > 0;
    for (size_t k = 1; valida && k <= extra; ++k) {
      // A sequence cut short by the end of the text reads 0 there, which fails the continuation
      // test.
      const auto next = i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
      valida = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, codes past 0x10FFFF and surrogates are rejected; C0 80 decodes to 0, below
    // the minimum 0x80, so 0xC0 becomes one character and 0x80 is then read on its own.
    valida = valida && code >= minimum && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valida) {
      out.push_back(lead);
      ++i;
      continue;
    }
    out.push_back(code);
    i += extra + 1;
  }
  return out;
}

void AcrescentaUtf8(char32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string CodificaUtf8(std::u32string_view codes) {
  std::string out;
  for (char32_t code : codes) AcrescentaUtf8(code, &out);
  return out;
}

// Walks the key 1, 2, ..., L, 1, 2, ...: a text longer than the key reuses it from the start.
class PosicaoChave {
 public:
  explicit PosicaoChave(std::u32string_view chave) : chave_(chave) {
    if (chave_.empty()) throw Error("Chave de criptografia não configurada.");
  }
  uint32_t Proxima() {
    // The position starts at 0, so the first call returns chave_[0]; with a 3-character key the
    // positions run 1, 2, 3, 1, 2.
    posicao_ = posicao_ < chave_.size() ? posicao_ + 1 : 1;
    return static_cast<uint32_t>(chave_[posicao_ - 1]);
  }

 private:
  std::u32string_view chave_;
  size_t posicao_ = 0;
};

// Delphi's StrToInt('$' + digits): the pair (or the one digit left) as hexadecimal.
uint32_t ParHexadecimal(std::u32string_view texto, size_t inicio) {
  // Starting on the last digit gives a one-digit pair; starting past the end gives an empty pair,
  // which is invalid.
  const std::u32string_view par = inicio < texto.size() ? texto.substr(inicio, 2) : std::u32string_view();
  uint32_t valor = 0;
  bool valido = !par.empty();
  for (char32_t c : par) {
    if (c >= '0' && c <= '9') {
      valor = valor * 16 + (c - '0');
    } else if (c >= 'A' && c <= 'F') {
      valor = valor * 16 + (c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      valor = valor * 16 + (c - 'a' + 10);
    } else {
      valido = false;
    }
  }
  if (!valido) throw ConversionError("'$" + CodificaUtf8(par) + "' is not a valid integer value");
  return valor;
}

std::string Cifra(std::u32string_view texto, std::u32string_view chave, uint32_t inicio) {
  PosicaoChave posicao(chave);
  uint32_t b = inicio;
  std::string saida = fmt::format("{:02X}", b);
  for (char32_t c : texto) {
    // With start 16, character 'A' (65) and key character 'A' (65): (16 + 65) % 255 = 81, and 81
    // XOR 65 = 16, so the output is "1010".
    b = ((b + static_cast<uint32_t>(c)) % 255) ^ posicao.Proxima();
    saida += fmt::format("{:02X}", b);
  }
  return saida;
}

std::string Decifra(std::u32string_view texto, std::u32string_view chave) {
  PosicaoChave posicao(chave);
  std::u32string saida;
  uint32_t p = ParHexadecimal(texto, 0);
  size_t pos = 2;
  do {
    const uint32_t c = ParHexadecimal(texto, pos);
    const uint32_t d = posicao.Proxima() ^ c;
    // Undoes the step above: d is (p + code) % 255. For "1010" with key 'A': p = 16, c = 16, d =
    // 65 XOR 16 = 81, and 81 - 16 = 65 gives 'A'.
    saida.push_back(p < d ? d - p : d + 255 - p);
    p = c;
    pos += 2;
  } while (pos + 1 < texto.size());
  return CodificaUtf8(saida);
}

// A text as an SQL string literal: in single quotes, each quote inside doubled.
std::string LiteralSql(std::string_view texto) {
  std::string literal = "'";
  for (char c : texto) {
    if (c == '\'') literal += '\'';
    literal += c;
  }
  return literal + "'";
}

}  // namespace

namespace detail {

std::string CriptografaSenhaComInicio(std::string_view texto, std::string_view chave, uint8_t inicio) {
  // The empty text returns before the key is examined, so an empty key raises no error here.
  if (texto.empty()) return "";
  return Cifra(DecodificaUtf8(texto), DecodificaUtf8(chave), inicio);
}

}  // namespace detail

std::string CriptografaSenha(std::string_view modo, std::string_view texto, std::string_view chave) {
  if (texto.empty()) return "";
  if (modo == "C") {
    IniciaSodium();
    // The start value is drawn uniformly from 0 to 255.
    return Cifra(DecodificaUtf8(texto), DecodificaUtf8(chave), randombytes_uniform(256));
  }
  return Decifra(DecodificaUtf8(texto), DecodificaUtf8(chave));
}

std::string GeraTextoAleatorio(size_t tamanho, std::string_view alfabeto) {
  IniciaSodium();
  std::string texto;
  texto.reserve(tamanho);
  for (size_t i = 0; i < tamanho; ++i) {
    // randombytes_uniform draws without modulo bias; an empty alphabet would leave no valid index.
    texto.push_back(alfabeto[randombytes_uniform(static_cast<uint32_t>(alfabeto.size()))]);
  }
  return texto;
}

std::string GeraChaveCripto() { return GeraTextoAleatorio(kTamanhoChave, kAlfabetoChave); }

std::string LeNomeComputador() {
  char nome[256] = {};
  // The buffer is zeroed and one byte is withheld from gethostname, so a truncated name still ends
  // in NUL.
  if (::gethostname(nome, sizeof(nome) - 1) != 0) return "";
  return nome;
}

void ConsultaLivre(TDM& dm, const std::string& filtro) {
  const std::string sql =
      filtro == "SOBRE" ? "Select " + LiteralSql(dm.host.Versao()) + " as Versao From T03_CONFIG" : filtro;
  // The free query exists to read: whatever the client sends runs where it can change nothing.
  Transaction somente_leitura(dm.Database1, /*read_only=*/true);
  dm.Query1.SqlVerbatim(sql).Open();
  // A statement with no columns is closed and reported, and Commit is never reached.
  if (dm.Query1.Result().fields().empty()) {
    dm.Query1.Close();
    throw Error("The statement does not return a result set.");
  }
  somente_leitura.Commit();
}

}  // namespace quarvo
