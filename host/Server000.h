// TFormServer000: what was the main window. It owns the live settings, the
// caption, the on-screen log and the access counter, starts and restarts the
// event service, and is the host every request module reports to.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/Config1.h"
#include "host/console.h"
#include "host/http_service.h"
#include "host/screen_log.h"
#include "service/DataModule.h"
#include "store/connection_pool.h"
#include "store/host_link.h"

namespace quarvo {

inline constexpr char kCaptionInicial[] = "Servidor do Banco de Dados do Quarvo 1.2 - Porta 7085";
inline constexpr char kVersao[] = "1.2.2";
inline constexpr char kBancoNaoLocalizado[] =
    "Banco de dados não localizado na pasta.\r\rInforme corretamente na tela a seguir  ";

class TFormServer000 : public HostLink, public ConsoleState {
 public:
  // `log_echo`: where log lines are echoed (standard output), or null.
  TFormServer000(std::string program_folder, std::ostream* log_echo);
  ~TFormServer000() override;

  // The first show: clears the fields, fills the status bar, asks for an
  // update check, reads the settings, and starts the service when the database
  // is there (else logs why it is not).
  void FormShow();
  // (Re)starts the event service on vPorta. False, with the HTTP layer's
  // message on the log, when it cannot start; caption, version and timer are
  // then left as they were.
  bool BotaoOKClick();
  // Stops the event service (closing the window).
  void FormClose();
  void Memo1DblClick() { memo1_.Clear(); }

  IndiceSettings Settings() const;
  // The configuration dialog's replacement of the five fields, as a whole.
  void ReplaceSettings(const IndiceSettings& settings);
  const ServidorSettings& Servidor() const { return servidor_; }
  bool TimerEnabled() const { return timer_enabled_; }
  bool ServiceRunning() const;

  // HostLink
  void AdicionaLog(const std::string& line) override { memo1_.Append(line); }
  void IncrementaAcessos() override { ++acessos_; }
  std::string LocalDB() const override;
  std::string Caption() const override;
  std::string EmailSuporte() const override { return servidor_.EmailSuporte; }
  std::string Versao() const override;
  std::string ChaveCripto() const override { return servidor_.ChaveCripto; }
  std::string SolicitaAtualizacao() override;

  // ConsoleState
  int64_t Acessos() const override { return acessos_; }
  std::string ProgramFolder() const override { return program_folder_; }
  std::string NomeComputador() const override { return nome_computador_; }
  ScreenLog& Log() override { return memo1_; }

 private:
  ConnectionParams CurrentConnection() const;
  void IniciaVerificacaoAtualizacao();

  const std::string program_folder_;
  std::string nome_computador_;
  ServidorSettings servidor_;  // read once at first show; constant afterwards
  ScreenLog memo1_;
  std::atomic<int64_t> acessos_{0};
  std::atomic<bool> timer_enabled_{false};

  mutable std::mutex settings_mutex_;
  IndiceSettings settings_;                   // GUARDED_BY(settings_mutex_)
  std::string caption_ = kCaptionInicial;     // GUARDED_BY(settings_mutex_)
  std::string versao_;                        // GUARDED_BY(settings_mutex_)
  std::string status_atualizacao_;            // GUARDED_BY(settings_mutex_)
  bool checou_atual_bd_ = false;              // GUARDED_BY(settings_mutex_)

  std::unique_ptr<ConnectionPool> pool_;
  std::unique_ptr<EventService> events_;
  std::unique_ptr<HttpService> service_;  // RESTServicePooler1
};

// True for "host:path" and "host/port:path", which name a Firebird server
// rather than a file here.
bool IsRemoteDatabase(const std::string& path);

}  // namespace quarvo
