/*
 * Lists, saves and deletes suppliers, whose row carries a name, an inactive flag and sixteen
 * further texts. kTextos fixes one column order that ListaDosTextos, Marcador and bind_textos all
 * follow, so statement text and bound values line up by position. A save checks the name, and the
 * CNPJ when it is not blank, before GravaRegistro runs the update or the insert. A delete is
 * refused while live orders or entries name the supplier.
 */
#include "records/FuncT08_FORNEC.h"

#include <array>
#include <string_view>
#include <vector>

#include "store/record_ops.h"
#include "store/text.h"

namespace quarvo {

namespace {

constexpr Register kFornecedores{"T08_FORNEC", "T08_NumFornec", "T08_Exclusao", "T08_ExcluidoPor", "Fornecedor"};

// The supplier's texts beyond its name, stored as sent. This one order is the
// order of the list, the insert and the update.
constexpr std::array<std::string_view, 16> kTextos{
    "T08_RazaoSocial", "T08_Contato",  "T08_CNPJ",   "T08_Inscricao", "T08_Email",      "T08_Site",
    "T08_Telefone1",   "T08_Telefone2", "T08_Endereco", "T08_Bairro",  "T08_Cidade",     "T08_Estado",
    "T08_CEP",         "T08_PontoRefer", "T08_Obs1",  "T08_Obs2"};

// The marker of the i-th text: ":p02" for the first.
std::string Marcador(std::size_t texto) { return ":p" + ZeroFill(static_cast<int64_t>(texto) + 2, 2); }

// Each column gets a leading comma, as in ", T08_RazaoSocial, T08_Contato, ...", so the list can
// follow the name column directly in both the select and the insert.
std::string ListaDosTextos() {
  std::string lista;
  for (std::string_view coluna : kTextos) lista += ", " + std::string(coluna);
  return lista;
}

constexpr char kExclusaoRecusada[] = "\rPor este motivo a exclusão não poderá ser realizada.";

}  // namespace

void ConsultaT08(TDM& dm, const std::string& filtro, bool desativados) {
  const std::string colunas = "select T08_NumFornec, T08_Fornecedor" + ListaDosTextos() + ", T08_Desativado";
  dm.Query1.Sql({colunas, "  from T08_FORNEC", " where T08_Exclusao is null"});
  if (!desativados) dm.Query1.Add("   and NOT T08_Desativado");
  if (!Trim(filtro).empty()) {
    // The filter goes between % signs, so it matches anywhere in the name. Only the emptiness test
    // trims it, so spaces typed around the filter become part of the match.
    dm.Query1.Add("   and T08_Fornecedor like :p00").Bind("p00", Value::Text("%" + filtro + "%"));
  }
  dm.Query1.Add(" order by T08_Fornecedor").Open();
}

std::string GravaT08(TDM& dm, int32_t usuario) {
  const DataSet& row = dm.FDMemTable1;
  const int32_t numero = row.AsInteger(0, "T08_NumFornec");
  const std::string nome = row.AsText(0, "T08_Fornecedor");
  const bool desativado = row.AsBoolean(0, "T08_Desativado");
  std::array<std::string, kTextos.size()> textos;
  for (std::size_t i = 0; i < kTextos.size(); ++i) textos[i] = row.AsText(0, kTextos[i]);
  const std::string cnpj = row.AsText(0, "T08_CNPJ");

  std::vector<Unicidade> checks{{"T08_Fornecedor", Value::Text(nome), [](const DataSet&) {
                                   return "Um fornecedor com esta descrição já foi cadastrado anteriormente.";
                                 }}};
  // Many suppliers have no CNPJ on file: a blank one is no duplicate.
  if (!Trim(cnpj).empty()) {
    // The message quotes the clashing supplier's name, read as T08_Fornecedor from the row it is
    // handed; that same column is passed as the check's last member.
    checks.push_back({"T08_CNPJ", Value::Text(cnpj),
                      [](const DataSet& outro) {
                        return "Um outro fornecedor já foi gravado com este mesmo CNPJ.\rO nome do outro fornecedor é: " +
                               outro.AsText(0, "T08_Fornecedor");
                      },
                      "T08_Fornecedor"});
  }

  // The sixteen texts take the markers after the two that lead both statements.
  auto bind_textos = [&] {
    for (std::size_t i = 0; i < textos.size(); ++i) dm.Query1.Bind(static_cast<int>(i) + 2, Value::Text(textos[i]));
  };
  const int32_t gravado = GravaRegistro(
      dm, kFornecedores, numero, checks,
      [&](int32_t n) {
        // A positive n edits that record. The update binds the name at :p00, the flag at :p01, the
        // sixteen texts at :p02 to :p17 and the key at :p18, nineteen markers in all.
        if (n > 0) {
          dm.Query1.Sql({"update T08_FORNEC", "   set T08_Fornecedor = :p00, T08_Desativado = :p01"});
          for (std::size_t i = 0; i < kTextos.size(); ++i) {
            dm.Query1.Add("     , " + std::string(kTextos[i]) + " = " + Marcador(i));
          }
          dm.Query1.Add(" where T08_NumFornec = :p18")
              .Bind(0, Value::Text(nome))
              .Bind(1, Value::Boolean(desativado));
          bind_textos();
          // The key is bound at 18, just after the last text at 17. The update replies with n
          // unchanged as the saved number.
          dm.Query1.Bind(18, Value::Integer(n)).ExecSQL();
          return n;
        }
        // Otherwise this is a new record. The insert puts the flag at :p00 and the name at :p01,
        // then the same :p02 to :p17 for the texts, and reads the generated number back from its
        // returning clause.
        std::string marcadores;
        for (std::size_t i = 0; i < kTextos.size(); ++i) marcadores += ", " + Marcador(i);
        // A new supplier is always stored active, whatever the row says.
        dm.Query1.Sql({"insert into T08_FORNEC (T08_Desativado, T08_Fornecedor" + ListaDosTextos() + ")",
                       "     values (:p00, :p01" + marcadores + ")", "  returning T08_NumFornec"})
            .Bind(0, Value::Boolean(false))
            .Bind(1, Value::Text(nome));
        bind_textos();
        dm.Query1.Open();
        return dm.Query1.First().AsInteger();
      },
      usuario, nome);
  return std::to_string(gravado);
}

// Orders already turned into entries still count.
void VerificaT08Uso(TDM& dm, int32_t numero) {
  // Checked in order: live purchase orders first, then live stock entries. A single match in
  // either refuses the delete with that table's message.
  RecusaSeEncontrar(
      dm,
      [&](Query& q) {
        q.Sql({"select T10_NumFornec", "  from T10_PEDID1", " where T10_Exclusao is null", "   and T10_NumFornec = :p00"})
            .Bind(0, Value::Integer(numero));
      },
      [](const DataSet&) {
        return std::string("Este Fornecedor está sendo utilizado no cadastro de pedidos.") + kExclusaoRecusada;
      });
  RecusaSeEncontrar(
      dm,
      [&](Query& q) {
        q.Sql({"select T12_NumFornec", "  from T12_ENTRA1", " where T12_Exclusao is null", "   and T12_NumFornec = :p00"})
            .Bind(0, Value::Integer(numero));
      },
      [](const DataSet&) {
        return std::string("Este Fornecedor está sendo utilizado no cadastro de entradas.") + kExclusaoRecusada;
      });
}

std::string ExcluiT08(TDM& dm, int32_t numero, int32_t num_usuario) {
  return ExcluiRegistroRespondendo(
      dm, kFornecedores, numero, num_usuario, [&] { VerificaT08Uso(dm, numero); }, num_usuario);
}

}  // namespace quarvo
