/*
 * Handles the user register (login check, list, save, password change and delete) plus each user's
 * access rights in T02_ACESSO. Passwords are stored in the form CifraSenha produces with the
 * host's key. The login check and the password change both decrypt the stored value and compare it
 * with the plain text sent. Saves and deletes go through the shared record operations, with audit
 * rows attributed to user 1.
 */
#include "service/FuncT01_USUARI.h"

#include "maintenance/FuncFERRAMENTAS.h"
#include "store/record_ops.h"
#include "store/text.h"

namespace quarvo {

namespace {

constexpr Register kUsuarios{"T01_USUARI", "T01_NumUsuario", "T01_Exclusao", "T01_ExcluidoPor", "Usuário"};

// Saves of users, rights and the password receive no requesting user, so their
// audit rows name the administrator.
constexpr int32_t kUsuarioDoLog = 1;

// The save's uniqueness refusal and its catch both reply with this word, so any Refusal during the
// save yields it rather than an error text.
constexpr char kJaExiste[] = "JaExiste";
constexpr char kSenhaAtualIncorreta[] = "Senha Atual Incorreta.";

// One host key serves both directions, and the password checks below rely on DecifraSenha
// reversing CifraSenha.
std::string CifraSenha(TDM& dm, const std::string& senha) {
  return CriptografaSenha("C", senha, dm.host.ChaveCripto());
}

std::string DecifraSenha(TDM& dm, const std::string& guardada) {
  return CriptografaSenha("D", guardada, dm.host.ChaveCripto());
}

}  // namespace

std::string VerificaSenhaT01(TDM& dm, const std::string& usuario, const std::string& senha) {
  // The result stays "ERRO" alike for an unknown, inactive or deleted user and for a wrong
  // password, so the reply does not tell these apart. A match replies with the user's number, such
  // as "7".
  std::string result = "ERRO";
  dm.Query1
      .Sql({"select T01_NumUsuario, T01_Senha",
            "  from T01_USUARI",
            " where T01_Usuario = :p00",
            "   and NOT T01_Desativado",
            "   and T01_Exclusao is null"})
      .Bind(0, Value::Text(usuario))
      .Open();
  if (!dm.Query1.Empty()) {
    const DataSet& rows = dm.Query1.Result();
    if (DecifraSenha(dm, rows.AsText(0, "T01_Senha")) == senha) {
      result = std::to_string(rows.AsInteger(0, "T01_NumUsuario"));
    }
  }
  dm.Query1.Close();
  return result;
}

void ConsultaT01(TDM& dm, const std::string& filtro, bool desativados) {
  dm.Query1.Sql({"select T01_NumUsuario, T01_Usuario, T01_Desativado, T01_Senha",
                 "  from T01_USUARI",
                 " where T01_Exclusao is null"});
  if (!desativados) dm.Query1.Add("   and NOT T01_Desativado");
  if (!Trim(filtro).empty()) dm.Query1.Add("   and T01_Usuario like :p00").Bind("p00", Value::Text("%" + filtro + "%"));
  dm.Query1.Add(" order by T01_Usuario").Open();
}

void ConsultaT02(TDM& dm, const std::string& filtro) {
  dm.Query1.Sql({"select T02_Acao", "  from T02_ACESSO", " where T02_NumUsuario = :p00"})
      .Bind(0, Value::Integer(Value::Text(filtro).AsInteger()))
      .Open();
}

std::string GravaT01(TDM& dm) {
  const DataSet& row = dm.FDMemTable1;
  // An empty payload is refused before any column is read.
  if (row.RecordCount() == 0) throw Error("O usuário a gravar não foi enviado.");
  const int32_t numero = row.AsInteger(0, "T01_NumUsuario");
  const std::string nome = row.AsText(0, "T01_Usuario");
  const std::string senha = row.AsText(0, "T01_Senha");
  const bool desativado = row.AsBoolean(0, "T01_Desativado");
  const Unicidade nome_unico{"T01_Usuario", Value::Text(nome), [](const DataSet&) { return kJaExiste; }};
  try {
    const int32_t gravado = GravaRegistro(
        dm, kUsuarios, numero, {nome_unico},
        [&](int32_t n) {
          if (n > 0) {
            dm.Query1.Sql({"update T01_USUARI",
                           "   set T01_Usuario = :p00, T01_Senha = :p01, T01_Desativado = :p02",
                           " where T01_NumUsuario = :p03"})
                .Bind(0, Value::Text(nome))
                .Bind(1, Value::Text(CifraSenha(dm, senha)))
                .Bind(2, Value::Boolean(desativado))
                .Bind(3, Value::Integer(n))
                .ExecSQL();
            return n;
          }
          dm.Query1.Sql({"insert into T01_USUARI (T01_Desativado, T01_Usuario, T01_Senha)",
                         "     values (:p00, :p01, :p02)",
                         "  returning T01_NumUsuario"})
              .Bind(0, Value::Boolean(desativado))
              .Bind(1, Value::Text(nome))
              .Bind(2, Value::Text(CifraSenha(dm, senha)))
              .Open();
          return dm.Query1.First().AsInteger();
        },
        kUsuarioDoLog, nome);
    return std::to_string(gravado);
  } catch (const Refusal&) {
    // A name already taken is an answer the client expects, not a failure.
    return kJaExiste;
  }
}

std::string GravaT02(TDM& dm) {
  const DataSet& rows = dm.FDMemTable1;
  // The delete and the inserts run inside one GravaEmTransacao call, so the old rights are cleared
  // and the checked options written within the same call.
  GravaEmTransacao(dm, [&] {
    // An empty payload names nobody (a null user reads as 0): no rights change.
    const int32_t usuario = rows.RecordCount() > 0 ? rows.AsInteger(0, "NumUsuario") : 0;
    dm.Query1.Sql({"delete from T02_ACESSO", " where T02_NumUsuario = :p00"})
        .Bind(0, Value::Integer(usuario))
        .ExecSQL();
    // Only rows with Check set are inserted, each under its own NumUsuario and Opcao. Unchecked
    // options are simply absent after the delete.
    for (std::size_t i = 0; i < rows.RecordCount(); ++i) {
      if (!rows.AsBoolean(i, "Check")) continue;
      dm.Query1.Sql({"insert into T02_ACESSO (T02_Acao, T02_NumUsuario)", "     values (:p00, :p01)"})
          .Bind(0, Value::Text(rows.AsText(i, "Opcao")))
          .Bind(1, Value::Integer(rows.AsInteger(i, "NumUsuario")))
          .ExecSQL();
    }
  });
  return "OK";
}

std::string GravaNovaSenha(TDM& dm, const std::string& num_usuario, const std::string& senha_atual,
                           const std::string& senha_nova) {
  const int32_t numero = Value::Text(num_usuario).AsInteger();
  dm.Query1.Sql({"select T01_Senha, T01_NumUsuario", "  from T01_USUARI", " where T01_NumUsuario = :p00"})
      .Bind(0, Value::Integer(numero))
      .Open();
  const bool existe = !dm.Query1.Empty();
  const std::string guardada = existe ? dm.Query1.Result().AsText(0, "T01_Senha") : std::string();
  dm.Query1.Close();
  // The change does not look at the inactive flag or the deletion date.
  if (!existe || DecifraSenha(dm, guardada) != senha_atual) throw Refusal(kSenhaAtualIncorreta);
  try {
    GravaEmTransacao(dm, [&] {
      dm.Query1.Sql({"update T01_USUARI", "   set T01_Senha = :p00", " where T01_NumUsuario = :p01"})
          .Bind(0, Value::Text(CifraSenha(dm, senha_nova)))
          .Bind(1, Value::Integer(numero))
          .ExecSQL();
    });
  } catch (const std::exception& e) {
    throw Error("Ocorreu um erro na gravação no banco de dados.\r" + std::string(e.what()));
  }
  return "OK";
}

void VerificaT01Uso(TDM& dm, int32_t numero) {
  struct Uso {
    const char* tabela;
    const char* chave;
    const char* exclusao;
    const char* usuario;
    const char* abertura;
  };
  // Checked in order: requisitions, then exits, then loans. The first table with a live row naming
  // the user refuses the delete, and its message quotes that row's number: requisition 42 reads
  // "na nota 000042 (podendo haver outras)."
  static constexpr Uso kUsos[] = {
      {"T14_REQUI1", "T14_NumRequis", "T14_Exclusao", "T14_NumUsuario",
       "Este usuário está sendo utilizado no cadastro de requisições\rna nota "},
      {"T16_SAIDA1", "T16_NumSaida", "T16_Exclusao", "T16_NumUsuario",
       "Este usuário está sendo utilizado no cadastro de saídas \rna nota "},
      {"T20_EMPRE1", "T20_NumEmprest", "T20_Exclusao", "T20_NumUsuario",
       "Este usuário está sendo utilizado no cadastro de empréstimos\rna nota "},
  };
  for (const Uso& uso : kUsos) {
    RecusaSeEncontrar(
        dm,
        [&](Query& q) {
          q.Sql({std::string("select ") + uso.chave, std::string("  from ") + uso.tabela,
                 std::string(" where ") + uso.exclusao + " is null",
                 std::string("   and ") + uso.usuario + " = :p00"})
              .Bind(0, Value::Integer(numero));
        },
        [&](const DataSet& rows) {
          return uso.abertura + ZeroFill(rows.AsInteger(0, uso.chave), 6) + " (podendo haver outras)." + "\r" +
                 "Por este motivo a exclusão não poderá ser realizada.";
        });
  }
}

// The last argument is kUsuarioDoLog, the same audit user as the saves here, whatever num_usuario
// is.
std::string ExcluiT01(TDM& dm, int32_t numero, int32_t num_usuario) {
  return ExcluiRegistro(
      dm, kUsuarios, numero, num_usuario, [&] { VerificaT01Uso(dm, numero); }, kUsuarioDoLog);
}

}  // namespace quarvo
