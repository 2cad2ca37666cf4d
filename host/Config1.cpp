/*
 * Reads and writes Config1.ini in the program folder through IniFile. LeConfiguracao returns the
 * INDICE section or, when it is absent, writes its defaults and creates the Backup folder;
 * GravaConfiguracao rewrites that section. LeServidor reads SERVIDOR key by key through
 * LeitorServidor, which lets a QUARVO_ environment variable override each key and collects the
 * keys missing from the file, then writes all of them, plus a generated SenhaHTTP when none is
 * set, in one WriteStrings call.
 */
#include "host/Config1.h"

#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "host/settings_file.h"
#include "maintenance/FuncFERRAMENTAS.h"

namespace quarvo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kIndice = "INDICE";
constexpr std::string_view kServidor = "SERVIDOR";

constexpr int32_t kPortaPadrao = 7085;
constexpr int32_t kHoraBackupPadrao = 12;

constexpr size_t kTamanhoSenhaHTTP = 24;  // 24 * log2(62) > 142 bits
constexpr std::string_view kAlfabetoSenhaHTTP =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The backups hold every stored password: only the server's own user may read them.
void CriaPastaBackup(const std::string& program_folder) {
  // Plain concatenation, so program_folder must end with '/'. create_directory returns true only
  // when it made the folder, so an existing folder keeps its permissions; failures are ignored
  // through ec.
  const fs::path pasta = program_folder + "Backup";
  std::error_code ec;
  if (fs::create_directory(pasta, ec)) fs::permissions(pasta, fs::perms::owner_all, ec);
}

// A set, non-empty QUARVO_<KEY> variable, or nothing.
const char* Ambiente(std::string_view key) {
  std::string nome = "QUARVO_";
  // Only a-z are raised to capitals: "PortaConsole" becomes QUARVO_PORTACONSOLE.
  for (char c : key) nome.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  const char* valor = std::getenv(nome.c_str());
  return (valor != nullptr && *valor != '\0') ? valor : nullptr;
}

// Reads SERVIDOR key by key, remembering the missing ones so that one write adds them all.
class LeitorServidor {
 public:
  explicit LeitorServidor(const IniFile& ini) : ini_(ini) {}

  // The environment wins over the file; Arquivo has already recorded a missing key, so the file
  // gets the default and never the environment's value.
  std::string Texto(std::string_view key, std::string_view padrao) {
    std::string valor = Arquivo(key, padrao);
    if (const char* ambiente = Ambiente(key)) valor = ambiente;
    return valor;
  }

  int32_t Inteiro(std::string_view key, int32_t padrao) {
    // The file's text falls back to the default, and the environment's text falls back to the
    // file's value.
    const int32_t valor = IniTextToInt(Arquivo(key, std::to_string(padrao)), padrao);
    if (const char* ambiente = Ambiente(key)) return IniTextToInt(ambiente, valor);
    return valor;
  }

  // Returned by reference, so LeServidor can add SenhaHTTP to the same list and write everything
  // at once.
  std::vector<std::pair<std::string, std::string>>& faltantes() { return faltantes_; }

 private:
  std::string Arquivo(std::string_view key, std::string_view padrao) {
    // A key that is present but empty counts as present: it is read as "" and not rewritten.
    if (ini_.KeyExists(kServidor, key)) return ini_.ReadString(kServidor, key, "");
    faltantes_.emplace_back(std::string(key), std::string(padrao));
    return std::string(padrao);
  }

  const IniFile& ini_;
  std::vector<std::pair<std::string, std::string>> faltantes_;
};

}  // namespace

fs::path Config1Path(const std::string& program_folder) { return fs::path(program_folder + "Config1.ini"); }

// *created is cleared first and set only after the defaults have been written.
IndiceSettings LeConfiguracao(const std::string& program_folder, bool* created) {
  if (created != nullptr) *created = false;
  IniFile ini(Config1Path(program_folder));
  if (ini.Exists() && ini.SectionExists(kIndice)) {
    IndiceSettings s;
    s.vLocalDB = ini.ReadString(kIndice, "LocalQuarvoDB", "");
    s.vPastaBackup1 = ini.ReadString(kIndice, "PastaBackup1", "");
    s.vPastaBackup2 = ini.ReadString(kIndice, "PastaBackup2", "");
    s.vPorta = ini.ReadInteger(kIndice, "Porta", 0);
    s.vHoraBackup = ini.ReadInteger(kIndice, "HoraBackup", 0);
    return s;
  }
  // The original default for PastaBackup1 (folder + "\Backup\Quarvo.FBK") named a file,
  // never a folder, so no backup could ever land there; the Backup folder is meant.
  ini.WriteStrings(kIndice, {
                                {"LocalQuarvoDB", program_folder + "Quarvo.FDB"},
                                {"PastaBackup1", program_folder + "Backup"},
                                {"PastaBackup2", program_folder},
                                {"Porta", std::to_string(kPortaPadrao)},
                                {"HoraBackup", std::to_string(kHoraBackupPadrao)},
                            });
  CriaPastaBackup(program_folder);
  if (created != nullptr) *created = true;
  return {};
}

void GravaConfiguracao(const std::string& program_folder, const IndiceSettings& s) {
  // Writes the five keys in the order LocalQuarvoDB, Porta, HoraBackup, PastaBackup1,
  // PastaBackup2.
  IniFile(Config1Path(program_folder))
      .WriteStrings(kIndice, {
                                 {"LocalQuarvoDB", s.vLocalDB},
                                 {"Porta", std::to_string(s.vPorta)},
                                 {"HoraBackup", std::to_string(s.vHoraBackup)},
                                 {"PastaBackup1", s.vPastaBackup1},
                                 {"PastaBackup2", s.vPastaBackup2},
                             });
}

std::string LeLocalDBRecalculo(const std::string& program_folder) {
  const IniFile ini(Config1Path(program_folder));
  // Without the file it returns "" and, unlike the other readers, creates nothing.
  if (!ini.Exists()) return "";
  return ini.ReadString(kIndice, "LocalQuarvoDB", "");
}

ServidorSettings LeServidor(const std::string& program_folder) {
  IniFile ini(Config1Path(program_folder));
  LeitorServidor leitor(ini);
  ServidorSettings s;
  // The order of these calls is the order in which missing keys are written to the file; the
  // integer defaults come from ServidorSettings' own initializers.
  s.UsuarioHTTP = leitor.Texto("UsuarioHTTP", "quarvo");
  s.SenhaHTTP = leitor.Texto("SenhaHTTP", "");
  s.UsuarioBD = leitor.Texto("UsuarioBD", "SYSDBA");
  s.SenhaBD = leitor.Texto("SenhaBD", "");
  s.ChaveCripto = leitor.Texto("ChaveCripto", "");
  s.EmailSuporte = leitor.Texto("EmailSuporte", "");
  s.EnderecoAtualizacao = leitor.Texto("EnderecoAtualizacao", "");
  s.ChavePublicaAtualizacao = leitor.Texto("ChavePublicaAtualizacao", "");
  s.EnderecoConsole = leitor.Texto("EnderecoConsole", "127.0.0.1");
  s.PortaConsole = leitor.Inteiro("PortaConsole", s.PortaConsole);
  s.Trabalhadores = leitor.Inteiro("Trabalhadores", s.Trabalhadores);
  s.PoolConexoes = leitor.Inteiro("PoolConexoes", s.PoolConexoes);
  s.LimiteCorpo = leitor.Inteiro("LimiteCorpo", s.LimiteCorpo);

  auto& escrever = leitor.faltantes();
  // No built-in password: one of its own for every installation, kept in the file.
  if (s.SenhaHTTP.empty()) {
    s.SenhaHTTP = GeraTextoAleatorio(kTamanhoSenhaHTTP, kAlfabetoSenhaHTTP);
    escrever.emplace_back("SenhaHTTP", s.SenhaHTTP);
  }
  // The file is written only when a key was missing or a password was generated.
  if (!escrever.empty()) ini.WriteStrings(kServidor, escrever);
  return s;
}

void GravaServidor(const std::string& program_folder, std::string_view key, std::string_view value) {
  IniFile(Config1Path(program_folder)).WriteString(kServidor, key, value);
}

}  // namespace quarvo
