/*
 * Tests IniFile against the profile-function rules for reading, and checks that its rewrites are
 * exact and preserve the file. Each test gets a fresh temporary folder with a Config1.ini path.
 * Put writes raw bytes to that path, Content reads them back unchanged, and Mode gives only the
 * permission bits. Reads are table-driven over one shared file, kProfile, while writes are checked
 * against the exact file text. Integer parsing, length limits, line endings, the byte order mark,
 * symbolic links, permissions and rejected input each get their own test.
 */
#include "host/settings_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "store/errors.h"

namespace quarvo {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer. Each test
    // then has a unique folder that no other run can share.
    std::string pattern = (fs::temp_directory_path() / "quarvo-ini-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ / "Config1.ini";
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Binary mode writes \r\n and the byte order mark exactly as given, with no translation.
  void Put(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }
  std::string Content() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The mask drops any bits beyond the nine permission bits, so a mode compares equal to a plain
  // set of owner, group and other flags.
  fs::perms Mode() const { return fs::status(path_).permissions() & fs::perms::mask; }

  fs::path folder_;
  fs::path path_;
};

// One file exercising what the profile functions accept; each case reads one key of it.
constexpr const char* kProfile =
    "; comentário antes de qualquer seção\n"
    "Solta=fora de seção\n"
    "[Outra]\n"
    "Chave=da outra seção\n"
    "\n"
    "  [ INDICE ]  \n"
    "Texto=valor\n"
    "  Blanks   =   com blanks   \n"
    "Aspas=\" entre aspas \"\n"
    "Apostrofos='x'\n"
    "AspaSozinha=\"abc\n"
    "Vazio=\n"
    "SemIgual\n"
    "Igual=a=b\n"
    "Acento=São Paulo\n"
    "chaveminuscula=minúsculas\n"
    "Texto=repetida\n"
    "; Comentada=não vale\n"
    "[indice]\n"
    "Outra=segunda seção de mesmo nome\n";

struct ReadCase {
  const char* name;
  const char* section;
  const char* key;
  const char* def;
  const char* expected;
  // Only the case name is printed, so failure messages stay short; the same name also becomes each
  // test's suffix.
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

// In kProfile the first section named INDICE wins, so the later [indice] is ignored, and the first
// Texto wins over its repeat. Keys before any section are never found.
const ReadCase kReadCases[] = {
    {"Plain", "INDICE", "Texto", "d", "valor"},
    {"SectionAndKeyIgnoreCase", "indice", "TEXTO", "d", "valor"},
    {"KeyCaseInFile", "INDICE", "ChaveMinuscula", "d", "minúsculas"},
    {"BlanksAroundKeyAndValue", "INDICE", "Blanks", "d", "com blanks"},
    {"QuotesDropped", "INDICE", "Aspas", "d", " entre aspas "},
    {"ApostrophesDropped", "INDICE", "Apostrofos", "d", "x"},
    {"UnmatchedQuoteKept", "INDICE", "AspaSozinha", "d", "\"abc"},
    {"EmptyValueIsNotAbsent", "INDICE", "Vazio", "d", ""},
    {"LineWithoutEquals", "INDICE", "SemIgual", "d", ""},
    {"EqualsInValue", "INDICE", "Igual", "d", "a=b"},
    {"Utf8Value", "INDICE", "Acento", "d", "São Paulo"},
    {"AbsentKey", "INDICE", "Porta", "padrão", "padrão"},
    {"DefaultLosesTrailingBlanks", "INDICE", "Porta", "padrão  ", "padrão"},
    {"AbsentSection", "SERVIDOR", "Texto", "d", "d"},
    {"KeyOfAnotherSection", "INDICE", "Chave", "d", "d"},
    {"KeyOutsideAnySection", "INDICE", "Solta", "d", "d"},
    {"CommentIsNoKey", "INDICE", "Comentada", "d", "d"},
    {"SecondSectionOfSameNameIgnored", "INDICE", "Outra", "d", "d"},
    {"BlanksAroundAskedNamesIgnored", " INDICE\t", "  Texto ", "d", "valor"},
};

class ReadStringTest : public IniFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadStringTest, ReadsAsTheProfileFunctions) {
  Put(kProfile);
  const ReadCase& c = GetParam();
  EXPECT_EQ(IniFile(path_).ReadString(c.section, c.key, c.def), c.expected);
}

// Test names come from ReadCase::name, so every name in kReadCases must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(Casos, ReadStringTest, testing::ValuesIn(kReadCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(IniFileTest, KeyWrittenWithBlanksReadsBackUnderTheSameName) {
  Put("[SERVIDOR]\nSenha=abc\n");
  IniFile ini(path_);
  ini.WriteString(" SERVIDOR ", " Usuario ", "ADMIN");
  EXPECT_EQ(ini.ReadString(" SERVIDOR ", " Usuario ", ""), "ADMIN");
  // Blanks around names are trimmed on lookup, so partly trimmed names still find the key.
  EXPECT_TRUE(ini.KeyExists("SERVIDOR ", "Usuario "));
  // The new key is written trimmed and appended after Senha, the last key of the existing section.
  EXPECT_EQ(Content(), "[SERVIDOR]\nSenha=abc\nUsuario=ADMIN\n");
}

TEST_F(IniFileTest, MissingFileReadsDefaults) {
  const IniFile ini(path_);
  EXPECT_FALSE(ini.Exists());
  EXPECT_EQ(ini.ReadString("INDICE", "LocalQuarvoDB", ""), "");
  EXPECT_EQ(ini.ReadInteger("INDICE", "Porta", 7), 7);
  EXPECT_FALSE(ini.SectionExists("INDICE"));
}

// Each "é" is two bytes, so 3000 of them cut to 2047 characters is 4094 bytes. A default value
// longer than the limit is cut the same way.
TEST_F(IniFileTest, ValuesAreCutAt2047Characters) {
  const std::string ascii(3000, 'a');
  std::string accents;
  for (int i = 0; i < 3000; ++i) accents += "é";
  Put("[S]\nAscii=" + ascii + "\nAcentos=" + accents + "\nExato=" + std::string(2047, 'b') + "\n");
  const IniFile ini(path_);

  EXPECT_EQ(ini.ReadString("S", "Ascii", ""), std::string(2047, 'a'));
  // Characters, not bytes: a two-byte character is never split.
  const std::string accents_read = ini.ReadString("S", "Acentos", "");
  EXPECT_EQ(accents_read.size(), 2047u * 2);
  EXPECT_EQ(accents_read, accents.substr(0, 2047 * 2));
  EXPECT_EQ(ini.ReadString("S", "Exato", ""), std::string(2047, 'b'));
  EXPECT_EQ(ini.ReadString("S", "Ausente", ascii), std::string(2047, 'a'));
}

TEST_F(IniFileTest, WindowsFileWithCrlfAndByteOrderMarkReads) {
  // The byte order mark and the \r are dropped on read, and the backslashes stay literal. 0x1BAD
  // is 4096 + 2816 + 160 + 13 = 7085.
  Put("\xEF\xBB\xBF[INDICE]\r\nLocalQuarvoDB=C:\\Srv\\Quarvo.FDB\r\nPorta=0x1BAD\r\n");
  const IniFile ini(path_);
  EXPECT_EQ(ini.ReadString("INDICE", "LocalQuarvoDB", ""), "C:\\Srv\\Quarvo.FDB");
  EXPECT_EQ(ini.ReadInteger("INDICE", "Porta", 0), 7085);
}

TEST_F(IniFileTest, RewriteKeepsTheFilesLineEndingsAndMark) {
  Put("\xEF\xBB\xBF[INDICE]\r\nPorta=7085\r\n");
  IniFile ini(path_);
  // A new key takes the file's existing \r\n ending, and the byte order mark stays in front.
  ini.WriteInteger("INDICE", "Porta", 8080);
  ini.WriteString("INDICE", "HoraBackup", "3");
  EXPECT_EQ(Content(), "\xEF\xBB\xBF[INDICE]\r\nPorta=8080\r\nHoraBackup=3\r\n");
}

struct IntegerCase {
  const char* text;
  int32_t expected;  // kDef when the text is no number
};
// -99 is not the value of any text in the table, so getting it back means the text was rejected.
constexpr int32_t kDef = -99;

// A hex value may start with 0x, 0X, $ or x. Decimal values must fit in int32, but hex up to
// 0xFFFFFFFF wraps, so that value reads as -1. A minus sign before hex, a trailing letter, or a
// decimal point gives the default.
TEST_F(IniFileTest, IntegersReadAsDelphiReadsThem) {
  const IntegerCase cases[] = {
      {"7085", 7085},         {"0x1BAD", 7085},         {"0X1bad", 7085},       {"$1BAD", 7085},
      {"x1BAD", 7085},        {"abc", kDef},             {"", kDef},             {"0x", kDef},
      {"0", 0},               {"007", 7},                {"+12", 12},            {"-12", -12},
      {"12abc", kDef},        {"4.5", kDef},             {"1e3", kDef},          {"-", kDef},
      {"2147483647", INT32_MAX}, {"2147483648", kDef},   {"-2147483648", INT32_MIN},
      {"-2147483649", kDef},  {"0x7FFFFFFF", INT32_MAX}, {"0xFFFFFFFF", -1},     {"0x100000000", kDef},
      {"-0x10", kDef},        {"0x1G", kDef},
      // The file's blanks are dropped before conversion; quoted ones reach it.
      {"   42   ", 42},       {"\" 42\"", 42},           {"\"42 \"", kDef},
  };
  for (const IntegerCase& c : cases) {
    Put(std::string("[S]\nN=") + c.text + "\n");
    EXPECT_EQ(IniFile(path_).ReadInteger("S", "N", kDef), c.expected) << "text: " << c.text;
  }
  Put("[S]\n");
  EXPECT_EQ(IniFile(path_).ReadInteger("S", "N", kDef), kDef) << "absent key";
}

TEST_F(IniFileTest, NewFileHasSectionThenKeysAndMode0600) {
  IniFile ini(path_);
  ini.WriteString("INDICE", "LocalQuarvoDB", "/srv/quarvo/Quarvo.FDB");
  ini.WriteInteger("INDICE", "Porta", 7085);
  EXPECT_EQ(Content(), "[INDICE]\nLocalQuarvoDB=/srv/quarvo/Quarvo.FDB\nPorta=7085\n");
  // A newly created file is readable and writable by its owner only.
  EXPECT_EQ(Mode(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(ini.Exists());
}

TEST_F(IniFileTest, UpdateReplacesTheLineInPlaceAndKeepsEverythingElse) {
  Put("; feito à mão\n"
      "[INDICE]\n"
      "LocalQuarvoDB = /velho/Quarvo.FDB\n"
      "  porta=7085\n"
      "HoraBackup=12\n"
      "\n"
      "[SERVIDOR]\n"
      "Porta=1\n");
  IniFile ini(path_);
  // The key matches without regard to case, and the line is rewritten with the file's own
  // spelling, porta, with its leading blanks dropped. The value is written verbatim, blanks
  // included.
  ini.WriteString("indice", "PORTA", "9000");
  ini.WriteString("INDICE", "LocalQuarvoDB", "  /novo/Quarvo.FDB  ");
  EXPECT_EQ(Content(),
            "; feito à mão\n"
            "[INDICE]\n"
            "LocalQuarvoDB=  /novo/Quarvo.FDB  \n"
            "porta=9000\n"
            "HoraBackup=12\n"
            "\n"
            "[SERVIDOR]\n"
            "Porta=1\n");
  // Written as typed, read back as the profile functions read it.
  EXPECT_EQ(ini.ReadString("INDICE", "LocalQuarvoDB", ""), "/novo/Quarvo.FDB");
}

// A missing key goes after the section's last non-blank line, here the comment, and before the
// blank line. A missing final line break is added, and a new section is preceded by a blank line.
TEST_F(IniFileTest, MissingKeyGoesAtTheEndOfItsSectionAndMissingSectionAtTheEnd) {
  Put("[INDICE]\n"
      "Porta=7085\n"
      "; fim do índice\n"
      "\n"
      "[Outra]\n"
      "A=1");  // no line break at the end
  IniFile ini(path_);
  ini.WriteString("INDICE", "HoraBackup", "12");
  ini.WriteString("SERVIDOR", "UsuarioHTTP", "quarvo");
  EXPECT_EQ(Content(),
            "[INDICE]\n"
            "Porta=7085\n"
            "; fim do índice\n"
            "HoraBackup=12\n"
            "\n"
            "[Outra]\n"
            "A=1\n"
            "\n"
            "[SERVIDOR]\n"
            "UsuarioHTTP=quarvo\n");
}

// group_read is set by hand here, so the test can show that the rewrite copies the existing mode
// instead of applying the 0600 used for new files.
TEST_F(IniFileTest, RewriteKeepsTheModeOfAnExistingFile) {
  Put("[S]\nA=1\n");
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  IniFile(path_).WriteString("S", "A", "2");
  EXPECT_EQ(Mode(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Nothing is left beside the file by the atomic rewrite.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// The link itself stays a link, and the new value lands in its target.
TEST_F(IniFileTest, WriteThroughSymbolicLinkReplacesTheTarget) {
  const fs::path target = folder_ / "real.ini";
  std::ofstream(target) << "[S]\nA=1\n";
  fs::create_symlink(target, path_);
  IniFile(path_).WriteString("S", "A", "2");
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(IniFile(target).ReadString("S", "A", ""), "2");
}

TEST_F(IniFileTest, RefusedWriteRaisesUnableToWrite) {
  // Root may write anywhere; a path below a regular file fails for everyone.
  const fs::path below_file = path_ / "Config1.ini";
  Put("[S]\nA=1\n");
  try {
    // The message names the path as given, below_file.
    IniFile(below_file).WriteString("S", "A", "2");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), ("Unable to write to " + below_file.string()).c_str());
  }
}

// A value with \n or \r, a key with = in it, a section name with ] or a line break, and an empty
// key are all refused. The final check shows the file is untouched after every refusal.
TEST_F(IniFileTest, LineBreaksCannotAddLinesOfTheirOwn) {
  Put("[S]\nA=1\n");
  IniFile ini(path_);
  EXPECT_THROW(ini.WriteString("S", "A", "x\nSenhaHTTP=invasor"), Error);
  EXPECT_THROW(ini.WriteString("S", "A", "x\rB=2"), Error);
  EXPECT_THROW(ini.WriteString("S", "A=B", "x"), Error);
  EXPECT_THROW(ini.WriteString("S]\n[T", "A", "x"), Error);
  EXPECT_THROW(ini.WriteString("S", "", "x"), Error);
  EXPECT_EQ(Content(), "[S]\nA=1\n");
}

}  // namespace
}  // namespace quarvo
