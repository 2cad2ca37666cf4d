/*
 * Tests the password cipher, which writes a start value and then one value per character as pairs
 * of hexadecimal digits, where each value is the previous one plus the character's code, taken mod
 * 255 and XORed with the next key character. Cifra and Decifra wrap CriptografaSenha with the
 * fixed 93-character key. detail::CriptografaSenhaComInicio takes a fixed start value, so the
 * hand-worked vectors are repeatable. The tests cover round trips, digit parsing, conversion
 * errors, the empty key and concurrent calls, and also key generation and host name reading.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <thread>
#include <vector>

#include "maintenance/FuncFERRAMENTAS.h"
#include "store/errors.h"

namespace quarvo {
namespace {

// Begins with 'Q' (0x51) and '7' (0x37): the hand-computed vectors below use them.
constexpr std::string_view kChave =
    "Q7W3E9R1T5Y2U8I4O6P0ASDFGHJKLZXCVBNM"
    "MNBVCXZLKJHGFDSAPOIUYTREWQ0192837465"
    "ABCDEFGHIJKLMNOPQRSTU";
// The key length matters because the key starts over after its last character; the doubled-key
// test relies on 2 × 93 = 186.
static_assert(kChave.size() == 93);

std::string Cifra(std::string_view texto) { return CriptografaSenha("C", texto, kChave); }
std::string Decifra(std::string_view texto) { return CriptografaSenha("D", texto, kChave); }

// Covers only code points below 0x800, enough for 1 to 254: for example 0xE9 becomes 0xC3 0xA9,
// while 0x41 stays one byte.
std::string Utf8(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return out;
}

TEST(CriptografaSenhaTest, EmptyTextStaysEmptyInBothModes) {
  EXPECT_EQ(Cifra(""), "");
  EXPECT_EQ(Decifra(""), "");
  // Empty text returns before the key is used; compare the non-empty calls with an empty key
  // below.
  EXPECT_EQ(CriptografaSenha("C", "", ""), "") << "no key needed for nothing";
}

// One hand-worked case: key, plain text, fixed start byte and the expected digits, whose first
// pair is always the start byte.
struct Vector {
  const char* name;
  std::string_view chave;
  const char* texto;
  uint8_t inicio;
  const char* cifrado;
  // gtest prints the case name here instead of dumping the fields.
  friend void PrintTo(const Vector& v, std::ostream* os) { *os << v.name; }
};

// Worked by hand from b := ((b + code(c)) mod 255) XOR code(key char):
const Vector kVectors[] = {
    // 'A' 0x41: (0x10 + 0x41) = 0x51 ^ 'Q' 0x51 = 0x00; 'b' 0x62: 0x62 ^ '7' 0x37 = 0x55.
    {"XorToZero", kChave, "Ab", 0x10, "100055"},
    // 'é' 0xE9: (0xFF + 0xE9) mod 255 = 0xE9 ^ 0x51 = 0xB8.
    {"SumWrapsAt255", kChave, "é", 0xFF, "FFB8"},
    // Key "AB" is used A, B, A: 0x61^0x41 = 0x20; 0x81^0x42 = 0xC3; (0x124 mod 255 = 0x25)^0x41 = 0x64.
    {"KeyStartsOverAfterItsEnd", "AB", "aaa", 0x00, "0020C364"},
};

class VectorTest : public testing::TestWithParam<Vector> {};

TEST_P(VectorTest, EnciphersAndDeciphersDigitByDigit) {
  const Vector& v = GetParam();
  EXPECT_EQ(detail::CriptografaSenhaComInicio(v.texto, v.chave, v.inicio), v.cifrado);
  // Deciphering reads the start value back from the first two digits, so the public function needs
  // no start argument.
  EXPECT_EQ(CriptografaSenha("D", v.cifrado, v.chave), v.texto);
}

INSTANTIATE_TEST_SUITE_P(Casos, VectorTest, testing::ValuesIn(kVectors),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CriptografaSenhaTest, TenCharactersGiveTwentyTwoUpperCaseDigitsAndComeBack) {
  const std::string cifrado = Cifra("Senha12345");
  // Two digits for the start plus two per character: 2 + 10 × 2 = 22.
  EXPECT_TRUE(std::regex_match(cifrado, std::regex("[0-9A-F]{22}"))) << cifrado;
  EXPECT_EQ(Decifra(cifrado), "Senha12345");
}

TEST(CriptografaSenhaTest, EveryCodeFrom1To254ComesBack) {
  std::string all;
  for (char32_t code = 1; code <= 254; ++code) all += Utf8(code);
  // Each Cifra call may pick a new start value; ASSERT stops at the first failure, not after 20
  // reports on a 254-character string.
  for (int vez = 0; vez < 20; ++vez) ASSERT_EQ(Decifra(Cifra(all)), all);  // across start values
  // Accented letters are two UTF-8 bytes but one code below 255, so each is enciphered as one
  // character.
  EXPECT_EQ(Decifra(Cifra("Açúcar, ç e É")), "Açúcar, ç e É");
}

TEST(CriptografaSenhaTest, CodesAbove254DoNotComeBack) {
  // Each of these has a code point above 254, which cannot survive a sum taken mod 255.
  for (const char* texto : {"€", "Ā", "日本"}) EXPECT_NE(Decifra(Cifra(texto)), texto) << texto;
}

TEST(CriptografaSenhaTest, TextLongerThanTheKeyReusesItFromTheFirstCharacter) {
  // At 200 characters the 93-character key wraps around twice.
  const std::string longo(200, 'x');
  EXPECT_EQ(Decifra(Cifra(longo)), longo);
  // A key written out twice is the same key, used as far as the 186th character.
  const std::string dobrada = std::string(kChave) + std::string(kChave);
  const std::string texto(186, 'k');
  EXPECT_EQ(detail::CriptografaSenhaComInicio(texto, kChave, 42),
            detail::CriptografaSenhaComInicio(texto, dobrada, 42));
}

TEST(CriptografaSenhaTest, SamePasswordEnciphersDifferently) {
  const std::string primeiro = Cifra("Senha12345");
  bool diferente = false;
  // Two calls can draw the same start value by chance, so up to 64 tries are allowed before
  // concluding it never changes.
  for (int vez = 0; vez < 64 && !diferente; ++vez) diferente = Cifra("Senha12345") != primeiro;
  EXPECT_TRUE(diferente);
}

TEST(CriptografaSenhaTest, OnlyModeCEnciphers) {
  const std::string cifrado = detail::CriptografaSenhaComInicio("abc", kChave, 7);
  // Only the exact upper-case "C" enciphers; "c" and any other mode decipher.
  EXPECT_EQ(CriptografaSenha("c", cifrado, kChave), "abc");
  EXPECT_EQ(CriptografaSenha("X", cifrado, kChave), "abc");
}

TEST(CriptografaSenhaTest, LowerCaseDigitsAndAnOddLastDigitAreAccepted) {
  const std::string cifrado = detail::CriptografaSenhaComInicio("Senha", kChave, 0xAB);
  std::string minusculo = cifrado;
  for (char& c : minusculo) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(Decifra(minusculo), "Senha");
  // An odd final digit is ignored, so even a non-hex "Z" there raises no error.
  EXPECT_EQ(Decifra(cifrado + "7"), "Senha");
  EXPECT_EQ(Decifra(cifrado + "Z"), "Senha") << "the odd digit is never read";
}

TEST(CriptografaSenhaTest, NotHexadecimalFailsAsDelphiConversionDoes) {
  // The message quotes '$' followed by the digit pair being converted; with no pair after the
  // start ("AB", "A") the quoted pair is empty, and "é1" shows that pairs are counted in
  // characters, not bytes.
  const std::pair<const char*, const char*> casos[] = {
      {"ZZ11", "'$ZZ' is not a valid integer value"},
      {"AB", "'$' is not a valid integer value"},
      {"A", "'$' is not a valid integer value"},
      {"10G011", "'$G0' is not a valid integer value"},
      {"10 1", "'$ 1' is not a valid integer value"},
      {"10é1", "'$é1' is not a valid integer value"},
  };
  for (const auto& [texto, mensagem] : casos) {
    try {
      Decifra(texto);
      ADD_FAILURE() << texto << ": no error";
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), mensagem) << texto;
    }
  }
}

TEST(CriptografaSenhaTest, EmptyKeyIsAnError) {
  EXPECT_THROW(CriptografaSenha("C", "abc", ""), Error);
  EXPECT_THROW(CriptografaSenha("D", "0011", ""), Error);
}

TEST(CriptografaSenhaTest, ManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> falhas(8, 0);
  for (size_t t = 0; t < falhas.size(); ++t) {
    threads.emplace_back([&falhas, t] {
      const std::string senha = "senha-" + std::to_string(t);
      // Each thread writes only falhas[t], so no two threads touch the same counter.
      for (int i = 0; i < 500; ++i) falhas[t] += Decifra(Cifra(senha)) != senha;
    });
  }
  for (auto& thread : threads) thread.join();
  for (int f : falhas) EXPECT_EQ(f, 0);
}

TEST(GeraChaveCriptoTest, NinetyThreeLettersAndDigitsFreshEachTime) {
  const std::string chave = GeraChaveCripto();
  EXPECT_TRUE(std::regex_match(chave, std::regex("[A-Z0-9]{93}"))) << chave;
  EXPECT_NE(GeraChaveCripto(), chave);
  const std::string senha = "Usa a chave nova";
  // A freshly generated key must work as a key for a round trip, not just match the pattern.
  EXPECT_EQ(CriptografaSenha("D", CriptografaSenha("C", senha, chave), chave), senha);
}

TEST(LeNomeComputadorTest, IsTheHostName) {
  char esperado[256] = {};
  // Passing one byte less than the buffer keeps its final zero, so the name is terminated even if
  // it is cut short.
  ASSERT_EQ(gethostname(esperado, sizeof(esperado) - 1), 0);
  EXPECT_EQ(LeNomeComputador(), esperado);
  EXPECT_FALSE(LeNomeComputador().empty());
}

}  // namespace
}  // namespace quarvo
