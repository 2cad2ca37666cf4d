/*
 * Dispatches each named event to its handler and turns any failure into a reply. Consulta, Grava
 * and Exclui pick their operation by the client's Flag from the flag tables and run it on the
 * per-call TDM. On failure they write log lines, set the reply to the error text and record it
 * through GravaT99. Consulta hands back an open Query1 as the result table, while Grava first
 * loads the sent tables into FDMemTable1 and FDMemTable2 for the operation to read.
 */
#include "service/DataModule.h"

#include <string_view>

#include "service/FuncT01_USUARI.h"
#include "service/FuncT99_ErrLog.h"
#include "service/flag_tables.h"
#include "store/data_module.h"
#include "store/errors.h"
#include "store/text.h"

namespace quarvo {

namespace {

constexpr std::string_view kSeparator = "-----------------------------------------------------";

std::string Momento() { return FormatDateTime(Now()); }

void DWServerEvents_Consulta(TDM& dm, Params& p) {
  const int32_t flag = p.Integer("Flag");
  try {
    const ConsultaOperation* operation = FindFlag(ConsultaFlags(), flag);
    if (!operation) throw Error("Erro do servidor. Nenhuma alternativa no flag de consulta.");
    (*operation)(dm, p);
    // Only operations that leave Query1 open produce a table. One that closes it, or only executes
    // a statement, sends back no Tabela.
    if (dm.Query1.Active()) p.SetTabela(dm.Query1.TakeResult());
  } catch (const std::exception& e) {
    const std::string m = e.what();
    const std::string rotina = p.Text("Rotina");
    const std::string usuario = p.Text("Usuario");
    dm.host.AdicionaLog("Consulta -> " + Momento() + " - " + "\r" + m);
    dm.host.AdicionaLog("    Rotina: " + rotina + "   Usuario: " + usuario);
    // Flag 99 carries its SQL in Filtro, so that text is logged here and recorded below as a
    // second error row.
    if (flag == 99) dm.host.AdicionaLog("       SQL: " + p.Text("Filtro"));
    dm.host.AdicionaLog(std::string(kSeparator));
    p.SetResposta(dm.host.Caption() + "\r" + "\r" + "Erro na consulta na rotina " + rotina + "\r" + m + "\r" +
                  "\r" + "Favor enviar a imagem dessa tela p/ " + dm.host.EmailSuporte());
    GravaT99(dm, usuario, rotina, m);
    if (flag == 99) GravaT99(dm, usuario, rotina, p.Text("Filtro"));
  }
}

void DWServerEvents_Grava(TDM& dm, Params& p) {
  try {
    // A missing or non-numeric Usuario becomes 0 instead of failing the save.
    const int32_t usuario = StrToIntDef(p.Text("Usuario"), 0);
    dm.FDMemTable1.Close();
    if (const TableSource* tabela = p.Table("Tabela")) dm.FDMemTable1 = tabela->Load();
    // A missing or empty Tabela2 leaves FDMemTable2 untouched.
    if (const TableSource* tabela2 = p.Table("Tabela2"); tabela2 && !tabela2->Empty()) {
      dm.FDMemTable2.Close();
      dm.FDMemTable2 = tabela2->Load();
    }
    const GravaOperation* operation = FindFlag(GravaFlags(), p.Integer("Flag"));
    if (!operation) throw Error("Erro do servidor. Nenhuma alternativa no flag de gravação.");
    p.SetResposta((*operation)(dm, usuario));
  } catch (const std::exception& e) {
    const std::string m = e.what();
    dm.host.AdicionaLog("Grava --> " + Momento() + " - " + "\r" + m);
    p.SetResposta(m);
    GravaT99(dm, p.Text("Usuario"), p.Text("Rotina"), m);
  }
}

void DWServerEvents_Exclui(TDM& dm, Params& p) {
  const int32_t flag = p.Integer("Flag");
  const int32_t numero = p.Integer("Numero");
  try {
    const ExcluiOperation* operation = FindFlag(ExcluiFlags(), flag);
    // An unknown flag is answered directly, with no log lines and no error row, whereas Consulta
    // and Grava throw for one.
    if (!operation) {
      p.SetResposta("Erro do servidor. Nenhuma alternativa no flag de exclusão.");
      return;
    }
    // Flag 21 takes its second argument from Numero2. Every other flag gets the requesting user's
    // number from NumUsuario.
    const int32_t numero2 = flag == 21 ? p.Integer("Numero2") : p.Integer("NumUsuario");
    p.SetResposta((*operation)(dm, numero, numero2));
  } catch (const std::exception& e) {
    const std::string m = e.what();
    dm.host.AdicionaLog("Exclui --> " + Momento() + " - " + "\r" + m + " Numero " + std::to_string(numero));
    p.SetResposta(m);
    GravaT99(dm, p.Text("Usuario"), p.Text("Rotina"), " Numero " + std::to_string(numero) + " - " + m);
  }
}

void DWServerEventsT01_USUARI_ValidaUsuario(TDM& dm, Params& p) {
  try {
    p.SetResposta(VerificaSenhaT01(dm, p.Text("Usuario"), p.Text("Senha")));
  } catch (const std::exception& e) {
    dm.host.AdicionaLog("ValidaUsuario --> \r" + std::string(e.what()));
    p.SetResposta("Ocorreu um erro na consulta no banco de dados.\r" + std::string(e.what()));
  }
}

void DWServerEventsT01_USUARI_NovaSenha(TDM& dm, Params& p) {
  try {
    p.SetResposta(GravaNovaSenha(dm, p.Text("NumUsuario"), p.Text("Senha1"), p.Text("Senha2")));
  } catch (const std::exception& e) {
    dm.host.AdicionaLog("GravaNovaSenha --> " + std::string(e.what()));
    p.SetResposta(e.what());
  }
}

void DWServerEventsFerramentas_AtualizaServidor(TDM& dm, Params& p) {
  try {
    p.SetResposta(dm.host.SolicitaAtualizacao());
  } catch (const std::exception& e) {
    dm.host.AdicionaLog("AtualizaServidor --> \r" + std::string(e.what()));
    p.SetResposta("Ocorreu um erro na atualização do servidor. \r" + std::string(e.what()));
  }
}

void DWServerEventsFerramentas_AtualizaDatabase(TDM& dm, Params& p) {
  try {
    // This event always answers with an error: the throw goes straight to the catch below, so the
    // reply takes the usual error form.
    throw Error("A atualização do banco de dados ainda não está disponível neste servidor.");
  } catch (const std::exception& e) {
    dm.host.AdicionaLog("AtualizaDatabase --> \r" + std::string(e.what()));
    p.SetResposta("Ocorreu um erro na atualização do banco de dados. \r" + std::string(e.what()));
  }
}

using Handler = void (*)(TDM&, Params&);

struct EventRow {
  std::string_view name;
  Handler handler;
};

// Rows are matched by exact event name, and every row is tested without stopping. Since the names
// differ, at most one handler runs, and an unknown name runs nothing and leaves the reply unset.
constexpr EventRow kHandlers[] = {
    {"ValidaUsuario", DWServerEventsT01_USUARI_ValidaUsuario},
    {"NovaSenha", DWServerEventsT01_USUARI_NovaSenha},
    {"AtualizaServidor", DWServerEventsFerramentas_AtualizaServidor},
    {"AtualizaDatabase", DWServerEventsFerramentas_AtualizaDatabase},
    {"Consulta", DWServerEvents_Consulta},
    {"Grava", DWServerEvents_Grava},
    {"Exclui", DWServerEvents_Exclui},
};

}  // namespace

void EventService::Call(Params& params) noexcept {
  try {
    // The module is built per call, so no query or in-memory table carries over between events.
    // Its construction and destruction lie outside the handlers' own catches.
    TDM dm(host_, pool_, connection_params_);
    for (const EventRow& row : kHandlers) {
      if (row.name == params.event().name) row.handler(dm, params);
    }
  } catch (const std::exception& e) {
    // Only the module's own set-up or tear-down can get here; every handler
    // catches its own failures.
    host_.AdicionaLog(std::string(params.event().name) + " --> \r" + e.what());
    // A reply the handler already set is kept rather than overwritten.
    if (!params.resposta()) params.SetResposta(e.what());
  } catch (...) {
    host_.AdicionaLog(std::string(params.event().name) + " --> \rErro desconhecido.");
  }
}

}  // namespace quarvo
