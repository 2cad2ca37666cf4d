/*
 * Defines the fixed event catalogue and typed access to one call's parameters. AllEvents builds
 * the catalogue once; FindEvent and EventDef::Find look events and parameters up, and Params
 * stores decoded in-values and tables keyed by each parameter's declared name, so reads match
 * whatever case the wire used. Every setter and getter resolves the name through InDef first, so
 * an unknown name or an out-parameter throws instead of being stored.
 */
#include "service/params.h"

#include <fmt/format.h>

#include "store/errors.h"
#include "store/text.h"

namespace quarvo {
namespace {

// What an in-parameter reads as when the client did not send it.
std::optional<Value> DefaultFor(ParamType type) {
  // Table parameters get no default: their absence shows as a missing entry in tables_, not as a
  // value.
  switch (type) {
    case ParamType::Text: return Value::Text("");
    case ParamType::Integer: return Value::Integer(0);
    case ParamType::Boolean: return Value::Boolean(false);
    case ParamType::Date: return Value::OfDate(Date{});
    case ParamType::Table: return std::nullopt;
  }
  // Reached only for a value outside the enum's five members.
  return std::nullopt;
}

ParamDef In(std::string_view name, ParamType type) { return ParamDef{name, Direction::In, type, DefaultFor(type)}; }

ParamDef Out(std::string_view name, ParamType type) { return ParamDef{name, Direction::Out, type, std::nullopt}; }

// Flag is an integer in-parameter that reads as 5 when absent, where other integers read as 0.
ParamDef Flag() { return ParamDef{"Flag", Direction::In, ParamType::Integer, Value::Integer(5)}; }

constexpr std::string_view kGrupoUsuarios = "DWServerEventsT01_USUARI";
constexpr std::string_view kGrupoFerramentas = "DWServerEventsFerramentas";
constexpr std::string_view kGrupoTabGeral = "DWServerEventsTAB_GERAL";

// Parameters keep the listed order; EventDef::Find returns the first case-insensitive match, so a
// second parameter differing only in case would never be found.
std::vector<EventDef> BuildEvents() {
  using T = ParamType;
  return {
      {kGrupoUsuarios, "ValidaUsuario", {In("Usuario", T::Text), In("Senha", T::Text), Out("Resposta", T::Text)}},
      {kGrupoUsuarios,
       "NovaSenha",
       {In("NumUsuario", T::Text), In("Senha1", T::Text), In("Senha2", T::Text), Out("Resposta", T::Text)}},
      {kGrupoFerramentas, "AtualizaServidor", {Out("Resposta", T::Text)}},
      {kGrupoFerramentas, "AtualizaDatabase", {Out("Resposta", T::Text)}},
      {kGrupoTabGeral,
       "Consulta",
       {Flag(), In("Filtro", T::Text), Out("Tabela", T::Table), In("Desativados", T::Boolean), In("Data1", T::Date),
        In("Data2", T::Date), In("Rotina", T::Text), In("Usuario", T::Text), Out("Resposta", T::Text)}},
      {kGrupoTabGeral,
       "Grava",
       {Flag(), In("Tabela", T::Table), Out("Resposta", T::Text), In("Tabela2", T::Table), In("Usuario", T::Text),
        In("Rotina", T::Text)}},
      {kGrupoTabGeral,
       "Exclui",
       {Flag(), In("Numero", T::Integer), In("NumUsuario", T::Integer), Out("Resposta", T::Text),
        In("Usuario", T::Text), In("Rotina", T::Text), In("Numero2", T::Integer)}},
  };
}

// An in-parameter of the event, or an error that names it: asking for a parameter
// that the event does not have is a fault of the calling code.
const ParamDef& InDef(const EventDef& event, std::string_view name) {
  const ParamDef* def = event.Find(name);
  if (def == nullptr || def->direction != Direction::In) {
    throw Error(fmt::format("Parameter '{}' not found in event {}", name, event.name));
  }
  return *def;
}

}  // namespace

const ParamDef* EventDef::Find(std::string_view param) const {
  for (const ParamDef& def : params) {
    if (EqualsIgnoreCase(def.name, param)) return &def;
  }
  return nullptr;
}

const std::vector<EventDef>& AllEvents() {
  // Built once on first use with thread-safe static initialization; the vector is never changed,
  // so the EventDef pointers handed out stay valid for the program's life.
  static const std::vector<EventDef> kEvents = BuildEvents();
  return kEvents;
}

const EventDef* FindEvent(std::string_view group, std::string_view event) {
  for (const EventDef& def : AllEvents()) {
    // The group must match exactly, the event name only ignoring case: a group sent in another
    // case finds nothing.
    if (def.group == group && EqualsIgnoreCase(def.name, event)) return &def;
  }
  return nullptr;
}

void Params::SetIn(std::string_view name, Value value) {
  const ParamDef& def = InDef(*event_, name);
  if (def.type == ParamType::Table) throw Error(fmt::format("Parameter '{}' is a table", def.name));
  // Keyed by def.name, not the caller's spelling, so "flag" and "Flag" write the same entry; a
  // later set replaces the earlier value.
  in_.insert_or_assign(std::string(def.name), std::move(value));
}

void Params::SetInTable(std::string_view name, std::shared_ptr<const TableSource> table) {
  const ParamDef& def = InDef(*event_, name);
  if (def.type != ParamType::Table) throw Error(fmt::format("Parameter '{}' is not a table", def.name));
  tables_.insert_or_assign(std::string(def.name), std::move(table));
}

const Value* Params::In(std::string_view name) const {
  const ParamDef& def = InDef(*event_, name);
  // A value set by SetIn wins, otherwise the declared default. Only table parameters lack a
  // default, and SetIn never stores them, so reading a table through these getters always throws.
  if (auto it = in_.find(def.name); it != in_.end()) return &it->second;
  if (!def.default_value) throw Error(fmt::format("Parameter '{}' is a table", def.name));
  return &*def.default_value;
}

std::string Params::Text(std::string_view name) const { return In(name)->AsText(); }

int32_t Params::Integer(std::string_view name) const { return In(name)->AsInteger(); }

bool Params::Boolean(std::string_view name) const { return In(name)->AsBoolean(); }

Date Params::DateOf(std::string_view name) const { return In(name)->AsDate(); }

const TableSource* Params::Table(std::string_view name) const {
  const ParamDef& def = InDef(*event_, name);
  auto it = tables_.find(def.name);
  // Null means the client sent no table; nothing is loaded here.
  return it == tables_.end() ? nullptr : it->second.get();
}

}  // namespace quarvo
