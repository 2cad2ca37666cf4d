// The program's settings file, Config1.ini in the program folder: the five live settings of
// the main window (section INDICE) and the server's own settings (section SERVIDOR).
// The file holds secrets: it is created with mode 0600 and rewrites keep its mode.
// Every function here reads or writes the file anew; none prints anything.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quarvo {

// The five live settings of the main window.
struct IndiceSettings {
  std::string vLocalDB, vPastaBackup1, vPastaBackup2;
  int32_t vPorta = 0, vHoraBackup = 0;
};

// REQUIRES: program_folder ends with '/'.
std::filesystem::path Config1Path(const std::string& program_folder);

// The main window's first-show reading. When the file holds the section INDICE, returns
// LocalQuarvoDB, PastaBackup1, PastaBackup2 (texts, default "") and Porta, HoraBackup
// (integers, default 0), no range checks. Otherwise this is the first start: writes the
// five keys with their defaults in the order LocalQuarvoDB, PastaBackup1, PastaBackup2,
// Porta, HoraBackup (creating the file when missing), creates the folder Backup in the
// program folder, sets *created (when not null) and returns EMPTY fields: the defaults
// are read from the next start on.
// A file without INDICE counts as a first start too, because init-db or LeServidor may
// have created the file with SERVIDOR alone before the server first ran.
// Throws Error("Unable to write to <path>") when the creation fails.
IndiceSettings LeConfiguracao(const std::string& program_folder, bool* created);

// The configuration dialog's write, in one atomic rewrite: LocalQuarvoDB, Porta,
// HoraBackup, PastaBackup1, PastaBackup2, texts as given (surrounding blanks kept).
// Throws Error("Unable to write to <path>"); the file is then unchanged.
void GravaConfiguracao(const std::string& program_folder, const IndiceSettings& s);

// The recalculation module's read at program start: LocalQuarvoDB, or "" when there is
// no file.
std::string LeLocalDBRecalculo(const std::string& program_folder);

// The server's own settings, section SERVIDOR.
struct ServidorSettings {
  std::string UsuarioHTTP;              // default "quarvo"
  std::string SenhaHTTP;                // generated at random when empty
  std::string UsuarioBD;                // default "SYSDBA"
  std::string SenhaBD;                  // default "" (the embedded engine checks none)
  std::string ChaveCripto;              // 93 characters A-Z/0-9; init-db generates it
  std::string EmailSuporte;             // default ""
  std::string EnderecoAtualizacao;      // default ""
  std::string ChavePublicaAtualizacao;  // default ""
  std::string EnderecoConsole;          // default "127.0.0.1"
  int32_t PortaConsole = 7086;
  int32_t Trabalhadores = 8;        // worker threads of the event service
  int32_t PoolConexoes = 1;         // 1: connection pool on; 0: a new connection per request
  int32_t LimiteCorpo = 67108864;   // largest request body accepted, in bytes
};

// Reads SERVIDOR. Each key may be overridden by a non-empty environment variable
// QUARVO_<KEY IN CAPITALS> (QUARVO_SENHAHTTP, QUARVO_PORTACONSOLE, ...); an integer
// variable that is no number leaves the file's value. Keys missing from the file are
// written to it with their defaults (ChaveCripto and SenhaHTTP empty), so that the file
// shows what can be set; values from the environment are never written. When SenhaHTTP
// is empty in both file and environment, a random password (24 letters and digits, over
// 128 bits) is generated and written to the file, and later calls read it back.
// Creates the file (mode 0600) when missing. Throws Error("Unable to write to <path>").
ServidorSettings LeServidor(const std::string& program_folder);

// Writes one SERVIDOR key (init-db stores the generated ChaveCripto this way).
// Throws Error("Unable to write to <path>").
void GravaServidor(const std::string& program_folder, std::string_view key, std::string_view value);

}  // namespace quarvo
