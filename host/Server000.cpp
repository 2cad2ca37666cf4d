/*
 * Holds the server's main-window state and starts its request service. FormShow resets the
 * settings, then reads the configuration and server settings from the program folder. It then
 * builds the connection pool, the event service and the HTTP service in that order, because each
 * takes a reference to the one before it. It starts listening through BotaoOKClick only when the
 * database path names a remote server or an existing file. Settings, caption, version and update
 * status are read and written under settings_mutex_, so request threads can call the accessors
 * while FormShow and ReplaceSettings change them.
 */
#include "host/Server000.h"

#include <filesystem>

#include "maintenance/FuncFERRAMENTAS.h"
#include "service/json_wire_form.h"

namespace quarvo {

bool IsRemoteDatabase(const std::string& path) {
  const std::size_t colon = path.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::size_t slash = path.find_first_of("/\\");
  // "C:\..." is a drive letter; "/data/..." has its separator before any colon.
  if (colon == 1) return false;
  // Examples: "host/3050:/x.fdb" has its slash at 4, before the colon at 9, but it is '/', so
  // true; "dir\a:b" has a backslash before the colon, so false; "db:/x.fdb" has its slash after
  // the colon, so true.
  return slash == std::string::npos || slash > colon || path[slash] == '/';
}

TFormServer000::TFormServer000(std::string program_folder, std::ostream* log_echo)
    : program_folder_(std::move(program_folder)), memo1_(log_echo) {}

TFormServer000::~TFormServer000() { FormClose(); }

void TFormServer000::FormShow() {
  {
    std::lock_guard lock(settings_mutex_);
    // Cleared under the lock because the console and request threads may be reading these fields
    // while the window is shown again.
    settings_ = IndiceSettings{};
    checou_atual_bd_ = false;
  }
  nome_computador_ = LeNomeComputador();
  IniciaVerificacaoAtualizacao();

  bool created = false;
  IndiceSettings read;
  try {
    read = LeConfiguracao(program_folder_, &created);
    servidor_ = LeServidor(program_folder_);
  } catch (const std::exception& e) {
    // Returning here leaves service_ null, so BotaoOKClick then returns false and ServiceRunning
    // stays false.
    AdicionaLog(e.what());
    return;
  }
  {
    std::lock_guard lock(settings_mutex_);
    settings_ = read;
  }
  pool_ = std::make_unique<ConnectionPool>(servidor_.PoolConexoes != 0);
  // The lambda calls CurrentConnection on each use, so a database path changed later through
  // ReplaceSettings reaches new connections without a restart.
  events_ = std::make_unique<EventService>(*this, *pool_, [this] { return CurrentConnection(); });
  // A LimiteCorpo of 0 or below is clamped to a body limit of 1 byte, so it never becomes a huge
  // size_t after the cast.
  service_ = std::make_unique<HttpService>(
      *events_, HttpServiceSettings{servidor_.UsuarioHTTP, servidor_.SenhaHTTP, servidor_.Trabalhadores,
                                    static_cast<std::size_t>(std::max(1, servidor_.LimiteCorpo))});
  service_->AddWireForm(std::make_unique<JsonWireForm>());

  const std::string local_db = read.vLocalDB;
  std::error_code ignored;
  // The error_code overload makes an unreadable path count as "not a file" instead of throwing out
  // of FormShow.
  if (!local_db.empty() && (IsRemoteDatabase(local_db) || std::filesystem::is_regular_file(local_db, ignored))) {
    BotaoOKClick();
  } else {
    AdicionaLog(kBancoNaoLocalizado);
  }
}

bool TFormServer000::BotaoOKClick() {
  if (!service_) return false;
  // Stopping first lets the same call restart the service on a port changed in the settings.
  service_->Stop();
  const int porta = Settings().vPorta;
  try {
    service_->Start(porta);
  } catch (const std::exception& e) {
    AdicionaLog(e.what());
    return false;
  }
  {
    std::lock_guard lock(settings_mutex_);
    versao_ = kVersao;
    caption_ = "Servidor do Banco de Dados do Quarvo " + versao_ + " - Porta " + std::to_string(porta);
  }
  timer_enabled_ = true;
  return true;
}

void TFormServer000::FormClose() {
  if (service_) service_->Stop();
  memo1_.WakeAll();
}

IndiceSettings TFormServer000::Settings() const {
  std::lock_guard lock(settings_mutex_);
  return settings_;
}

void TFormServer000::ReplaceSettings(const IndiceSettings& settings) {
  std::lock_guard lock(settings_mutex_);
  settings_ = settings;
}

bool TFormServer000::ServiceRunning() const { return service_ && service_->Running(); }

std::string TFormServer000::LocalDB() const {
  std::lock_guard lock(settings_mutex_);
  return settings_.vLocalDB;
}

std::string TFormServer000::Caption() const {
  std::lock_guard lock(settings_mutex_);
  return caption_;
}

std::string TFormServer000::Versao() const {
  std::lock_guard lock(settings_mutex_);
  return versao_;
}

std::string TFormServer000::SolicitaAtualizacao() {
  std::lock_guard lock(settings_mutex_);
  // Always answers "OK" and records it as the latest update status.
  status_atualizacao_ = "OK";
  return status_atualizacao_;
}

void TFormServer000::IniciaVerificacaoAtualizacao() {
  // Only the request belongs to the first show: the check runs in the
  // background and its outcome lands in status_atualizacao_. No updater is
  // installed in this build, so there is nothing to ask yet.
}

ConnectionParams TFormServer000::CurrentConnection() const {
  // The user and password come from servidor_, while the database path is read under the lock on
  // every call.
  return ConnectionParams{LocalDB(), servidor_.UsuarioBD, servidor_.SenhaBD};
}

}  // namespace quarvo
