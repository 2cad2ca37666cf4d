/*
 * Tests reading and writing Config1.ini in a program folder: the [INDICE] section through
 * LeConfiguracao, GravaConfiguracao and LeLocalDBRecalculo, and the [SERVIDOR] section through
 * LeServidor and GravaServidor. On a first start LeConfiguracao writes defaults but returns empty
 * fields, while LeServidor writes any missing key with its default and returns the values. QUARVO_
 * environment variables override [SERVIDOR] values without reaching the file. Each test gets a
 * fresh mkdtemp folder, and every override variable is cleared before and after each test so that
 * values from the shell or an earlier test cannot leak in.
 */
#include "host/Config1.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

#include "host/settings_file.h"
#include "store/errors.h"

namespace quarvo {
namespace {

namespace fs = std::filesystem;

// The thirteen [SERVIDOR] keys: used to clear their variables around each test and to set all of
// them in EveryKeyHasItsVariable.
constexpr const char* kServidorKeys[] = {
    "UsuarioHTTP",         "SenhaHTTP",     "UsuarioBD",       "SenhaBD",
    "ChaveCripto",         "EmailSuporte",  "EnderecoAtualizacao",
    "ChavePublicaAtualizacao", "EnderecoConsole", "PortaConsole",
    "Trabalhadores",       "PoolConexoes",  "LimiteCorpo",
};

// mkdtemp replaces the XXXXXX in place, hence pattern.data(); the trailing '/' matters because the
// code under test joins the folder and file names by plain concatenation, as the expected contents
// show.
std::string MakeTempFolder() {
  std::string pattern = (fs::temp_directory_path() / "quarvo-config1-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  return pattern + "/";
}

// For example "SenhaHTTP" becomes "QUARVO_SENHAHTTP", the name set by hand in the environment
// test.
std::string EnvName(std::string_view key) {
  std::string name = "QUARVO_";
  for (char c : key) name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return name;
}

class Config1Test : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* key : kServidorKeys) unsetenv(EnvName(key).c_str());
    folder_ = MakeTempFolder();
  }
  void TearDown() override {
    for (const char* key : kServidorKeys) unsetenv(EnvName(key).c_str());
    fs::remove_all(folder_);
  }

  std::string Content() const {
    // Binary mode so that the bytes compare exactly as written, line endings included.
    std::ifstream in(Config1Path(folder_), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Put(const std::string& content) { std::ofstream(Config1Path(folder_), std::ios::binary) << content; }
  // Only the permission bits are compared, against owner read and write (0600).
  fs::perms Mode() const { return fs::status(Config1Path(folder_)).permissions() & fs::perms::mask; }

  std::string folder_;  // ends with '/', as the program folder does
};

constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(Config1Test, FirstStartWritesTheDefaultsButReturnsEmptyFields) {
  bool created = false;
  const IndiceSettings s = LeConfiguracao(folder_, &created);

  EXPECT_TRUE(created);
  EXPECT_EQ(s.vLocalDB, "");
  EXPECT_EQ(s.vPastaBackup1, "");
  EXPECT_EQ(s.vPastaBackup2, "");
  // The file gets Porta=7085, yet the returned port stays 0 on a first start.
  EXPECT_EQ(s.vPorta, 0);
  EXPECT_EQ(s.vHoraBackup, 0);
  EXPECT_EQ(Content(), "[INDICE]\n"
                       "LocalQuarvoDB=" + folder_ + "Quarvo.FDB\n"
                       "PastaBackup1=" + folder_ + "Backup\n"
                       "PastaBackup2=" + folder_ + "\n"
                       "Porta=7085\n"
                       "HoraBackup=12\n");
  EXPECT_EQ(Mode(), kOwnerOnly);
  // The default first backup folder is created on disk as well as written to the file.
  EXPECT_TRUE(fs::is_directory(folder_ + "Backup"));
}

TEST_F(Config1Test, SecondStartReadsTheDefaults) {
  LeConfiguracao(folder_, nullptr);
  bool created = true;
  const IndiceSettings s = LeConfiguracao(folder_, &created);

  EXPECT_FALSE(created);
  EXPECT_EQ(s.vLocalDB, folder_ + "Quarvo.FDB");
  EXPECT_EQ(s.vPastaBackup1, folder_ + "Backup");
  EXPECT_EQ(s.vPastaBackup2, folder_);
  EXPECT_EQ(s.vPorta, 7085);
  EXPECT_EQ(s.vHoraBackup, 12);
}

TEST_F(Config1Test, ReadingAppliesNoChecksOfItsOwn) {
  // The file is missing PastaBackup1 and HoraBackup, and its Porta is not a number.
  Put("[INDICE]\nLocalQuarvoDB=/x/Q.FDB\nPorta=abc\nPastaBackup2=\n");
  bool created = true;
  IndiceSettings s = LeConfiguracao(folder_, &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(s.vPorta, 0);       // not a number
  EXPECT_EQ(s.vHoraBackup, 0);  // missing: backups from midnight on
  EXPECT_EQ(s.vPastaBackup2, "");
  EXPECT_EQ(s.vPastaBackup1, "");
  EXPECT_EQ(Content(), "[INDICE]\nLocalQuarvoDB=/x/Q.FDB\nPorta=abc\nPastaBackup2=\n") << "reading never writes";

  // 0x1BAD is read as hexadecimal: 1×4096 + 11×256 + 10×16 + 13 = 7085. The hour 99 passes through
  // unchecked.
  Put("[INDICE]\nPorta=0x1BAD\nHoraBackup=99\n");
  s = LeConfiguracao(folder_, &created);
  EXPECT_EQ(s.vPorta, 7085);
  EXPECT_EQ(s.vHoraBackup, 99);
}

TEST_F(Config1Test, FileWithoutIndiceCountsAsFirstStart) {
  // Only a [SERVIDOR] section exists; LeConfiguracao must add [INDICE] without losing it, as the
  // last line checks.
  GravaServidor(folder_, "ChaveCripto", "ABC");
  bool created = false;
  EXPECT_EQ(LeConfiguracao(folder_, &created).vLocalDB, "");
  EXPECT_TRUE(created);
  EXPECT_EQ(LeConfiguracao(folder_, &created).vLocalDB, folder_ + "Quarvo.FDB");
  EXPECT_EQ(LeServidor(folder_).ChaveCripto, "ABC");
}

TEST_F(Config1Test, DialogWriteKeepsTheOrderOfTheFirstStart) {
  LeConfiguracao(folder_, nullptr);
  // After the first start each key is replaced in place; the spaces around " /bkp " and the hour 0
  // are written as given.
  GravaConfiguracao(folder_, {.vLocalDB = "/dados/Quarvo.FDB",
                              .vPastaBackup1 = " /bkp ",
                              .vPastaBackup2 = "",
                              .vPorta = 8080,
                              .vHoraBackup = 0});
  EXPECT_EQ(Content(), "[INDICE]\n"
                       "LocalQuarvoDB=/dados/Quarvo.FDB\n"
                       "PastaBackup1= /bkp \n"
                       "PastaBackup2=\n"
                       "Porta=8080\n"
                       "HoraBackup=0\n");
  EXPECT_EQ(Mode(), kOwnerOnly);
}

TEST_F(Config1Test, DialogWriteWithoutFileAppendsInItsOwnOrder) {
  GravaConfiguracao(folder_, {.vLocalDB = "/d/Q.FDB",
                              .vPastaBackup1 = "/b1",
                              .vPastaBackup2 = "/b2",
                              .vPorta = 1,
                              .vHoraBackup = 23});
  // With no file, the keys come out in a different order from the first-start defaults: the backup
  // folders come last.
  EXPECT_EQ(Content(), "[INDICE]\nLocalQuarvoDB=/d/Q.FDB\nPorta=1\nHoraBackup=23\nPastaBackup1=/b1\nPastaBackup2=/b2\n");
  EXPECT_EQ(Mode(), kOwnerOnly);
}

TEST_F(Config1Test, RecalculationReadsOnlyTheDatabasePath) {
  EXPECT_EQ(LeLocalDBRecalculo(folder_), "");
  EXPECT_FALSE(fs::exists(Config1Path(folder_))) << "the recalculation module never creates the file";
  Put("[INDICE]\nLocalQuarvoDB=/d/Q.FDB\n");
  EXPECT_EQ(LeLocalDBRecalculo(folder_), "/d/Q.FDB");
}

// A path below a regular file fails with "not a directory" whatever the user's rights, so the test
// behaves the same under root.
TEST_F(Config1Test, RefusedWritesRaiseUnableToWrite) {
  // A program folder below a regular file: refused even to root.
  const std::string file = folder_ + "arquivo";
  std::ofstream(file) << "x";
  const std::string below_file = file + "/";
  const std::string message = "Unable to write to " + file + "/Config1.ini";

  const auto expect_refused = [&](const std::function<void()>& write) {
    try {
      write();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), message);
    }
  };
  // The two reading functions are expected here as well, because both write defaults into the
  // file.
  expect_refused([&] { LeConfiguracao(below_file, nullptr); });
  expect_refused([&] { GravaConfiguracao(below_file, {}); });
  expect_refused([&] { LeServidor(below_file); });
  expect_refused([&] { GravaServidor(below_file, "ChaveCripto", "X"); });
}

// LeServidor writes every missing key with its default; only SenhaHTTP is generated rather than
// fixed.
TEST_F(Config1Test, ServidorDefaultsAreWrittenSoTheFileShowsThem) {
  const ServidorSettings s = LeServidor(folder_);

  EXPECT_EQ(s.UsuarioHTTP, "quarvo");
  EXPECT_TRUE(std::regex_match(s.SenhaHTTP, std::regex("[A-Za-z0-9]{24}"))) << "a generated password";
  EXPECT_EQ(s.UsuarioBD, "SYSDBA");
  EXPECT_EQ(s.SenhaBD, "");
  EXPECT_EQ(s.ChaveCripto, "");
  EXPECT_EQ(s.EmailSuporte, "");
  EXPECT_EQ(s.EnderecoAtualizacao, "");
  EXPECT_EQ(s.ChavePublicaAtualizacao, "");
  EXPECT_EQ(s.EnderecoConsole, "127.0.0.1");
  EXPECT_EQ(s.PortaConsole, 7086);
  EXPECT_EQ(s.Trabalhadores, 8);
  EXPECT_EQ(s.PoolConexoes, 1);
  // 67108864 = 64 × 1024 × 1024.
  EXPECT_EQ(s.LimiteCorpo, 67108864);
  EXPECT_EQ(Content(), "[SERVIDOR]\n"
                       "UsuarioHTTP=quarvo\n"
                       "SenhaHTTP=" + s.SenhaHTTP + "\n"
                       "UsuarioBD=SYSDBA\n"
                       "SenhaBD=\n"
                       "ChaveCripto=\n"
                       "EmailSuporte=\n"
                       "EnderecoAtualizacao=\n"
                       "ChavePublicaAtualizacao=\n"
                       "EnderecoConsole=127.0.0.1\n"
                       "PortaConsole=7086\n"
                       "Trabalhadores=8\n"
                       "PoolConexoes=1\n"
                       "LimiteCorpo=67108864\n");
  EXPECT_EQ(Mode(), kOwnerOnly);
}

TEST_F(Config1Test, GeneratedPasswordIsKeptAndDiffersBetweenInstallations) {
  const std::string first = LeServidor(folder_).SenhaHTTP;
  const std::string content = Content();
  EXPECT_EQ(LeServidor(folder_).SenhaHTTP, first);
  // Once every key exists, the second reading leaves the file byte for byte the same.
  EXPECT_EQ(Content(), content) << "nothing left to write on the second reading";

  const std::string other_folder = MakeTempFolder();
  const std::string other = LeServidor(other_folder).SenhaHTTP;
  fs::remove_all(other_folder);
  // Each folder generates its own password, so two installations don't share one.
  EXPECT_NE(other, first);
}

TEST_F(Config1Test, EmptyPasswordInTheFileIsReplaced) {
  // An empty value counts as missing: a password is generated and written back to the file.
  Put("[SERVIDOR]\nSenhaHTTP=\n");
  const std::string generated = LeServidor(folder_).SenhaHTTP;
  EXPECT_FALSE(generated.empty());
  EXPECT_EQ(IniFile(Config1Path(folder_)).ReadString("SERVIDOR", "SenhaHTTP", ""), generated);
}

TEST_F(Config1Test, FileValuesAreKeptAndOnlyMissingKeysAdded) {
  // The key "usuariohttp" is matched regardless of case, Trabalhadores=0x10 reads as 16, and
  // PoolConexoes=0 is kept as it stands.
  Put("[INDICE]\nPorta=7085\n\n[SERVIDOR]\nusuariohttp=estoque\nSenhaHTTP=s3gr3d0\nTrabalhadores=0x10\nPoolConexoes=0\n");
  const ServidorSettings s = LeServidor(folder_);
  EXPECT_EQ(s.UsuarioHTTP, "estoque");
  EXPECT_EQ(s.SenhaHTTP, "s3gr3d0");
  EXPECT_EQ(s.Trabalhadores, 16);
  EXPECT_EQ(s.PoolConexoes, 0);
  const std::string content = Content();
  // rfind at position 0 checks for a prefix: existing lines stay untouched and the first missing
  // key, UsuarioBD, is appended after them.
  EXPECT_EQ(content.rfind("[INDICE]\nPorta=7085\n\n[SERVIDOR]\nusuariohttp=estoque\nSenhaHTTP=s3gr3d0\n"
                          "Trabalhadores=0x10\nPoolConexoes=0\nUsuarioBD=SYSDBA\n",
                          0),
            0u)
      << content;
}

TEST_F(Config1Test, EnvironmentOverridesTheFileAndIsNeverWritten) {
  Put("[SERVIDOR]\nUsuarioHTTP=arquivo\nPortaConsole=7000\nTrabalhadores=4\n");
  setenv("QUARVO_USUARIOHTTP", "ambiente", 1);
  setenv("QUARVO_SENHAHTTP", "segredo-do-ambiente", 1);
  setenv("QUARVO_PORTACONSOLE", "9001", 1);
  setenv("QUARVO_TRABALHADORES", "muitos", 1);  // no number: the file's value stays
  setenv("QUARVO_CHAVECRIPTO", "", 1);          // empty: no override

  // Written to the file; the empty QUARVO_CHAVECRIPTO must not hide it.
  GravaServidor(folder_, "ChaveCripto", "CHAVE");
  const ServidorSettings s = LeServidor(folder_);
  EXPECT_EQ(s.UsuarioHTTP, "ambiente");
  EXPECT_EQ(s.SenhaHTTP, "segredo-do-ambiente");
  EXPECT_EQ(s.PortaConsole, 9001);
  EXPECT_EQ(s.Trabalhadores, 4);
  EXPECT_EQ(s.ChaveCripto, "CHAVE");

  const IniFile ini(Config1Path(folder_));
  EXPECT_EQ(ini.ReadString("SERVIDOR", "UsuarioHTTP", ""), "arquivo");
  // The key is present with an empty value rather than absent, because the environment supplied
  // the password.
  EXPECT_EQ(ini.ReadString("SERVIDOR", "SenhaHTTP", "ausente"), "") << "no password generated, none written";
  EXPECT_EQ(Content().find("segredo"), std::string::npos);
}

TEST_F(Config1Test, EveryKeyHasItsVariable) {
  for (const char* key : kServidorKeys) setenv(EnvName(key).c_str(), "77", 1);
  const ServidorSettings s = LeServidor(folder_);
  for (const std::string& text : {s.UsuarioHTTP, s.SenhaHTTP, s.UsuarioBD, s.SenhaBD, s.ChaveCripto, s.EmailSuporte,
                                  s.EnderecoAtualizacao, s.ChavePublicaAtualizacao, s.EnderecoConsole}) {
    EXPECT_EQ(text, "77");
  }
  // The numeric keys parse the text "77" from their variables just as the file values are parsed.
  for (int32_t number : {s.PortaConsole, s.Trabalhadores, s.PoolConexoes, s.LimiteCorpo}) EXPECT_EQ(number, 77);
}

}  // namespace
}  // namespace quarvo
