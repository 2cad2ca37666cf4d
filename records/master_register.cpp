/*
 * Implements the list and the save shared by the master registers. Every statement is built from
 * the column names held in MasterRegister, so one code path serves each table. The save checks the
 * name for uniqueness, then hands GravaRegistro a writer that updates a positive number or inserts
 * a new row.
 */
#include "records/master_register.h"

#include "store/text.h"

namespace quarvo {

void ConsultaMaster(TDM& dm, const MasterRegister& m, const std::string& filtro, bool desativados) {
  const std::string chave(m.r.chave), nome(m.nome), desativado(m.desativado);
  dm.Query1.Sql({"select " + chave + ", " + nome + ", " + desativado,
                 "  from " + std::string(m.r.tabela),
                 " where " + std::string(m.r.exclusao) + " is null"});
  if (!desativados) dm.Query1.Add("   and NOT " + desativado);
  if (!Trim(filtro).empty()) dm.Query1.Add("   and " + nome + " like :p00").Bind("p00", Value::Text("%" + filtro + "%"));
  dm.Query1.Add(" order by " + nome).Open();
}

std::string GravaMaster(TDM& dm, const MasterRegister& m, int32_t usuario) {
  const DataSet& row = dm.FDMemTable1;
  const int32_t numero = row.AsInteger(0, m.r.chave);
  const std::string nome = row.AsText(0, m.nome);
  const bool desativado = row.AsBoolean(0, m.desativado);
  const std::string recusa(m.recusa_nome);
  // The refusal lambda captures recusa by reference. That is sound because recusa lives until
  // GravaMaster returns, after GravaRegistro has finished with the check.
  const Unicidade nome_unico{m.nome, Value::Text(nome), [&recusa](const DataSet&) { return recusa; }};
  const std::string tabela(m.r.tabela), chave(m.r.chave), coluna_nome(m.nome), coluna_desativado(m.desativado);
  const int32_t gravado = GravaRegistro(
      dm, m.r, numero, {nome_unico},
      [&](int32_t n) {
        if (n > 0) {
          dm.Query1.Sql({"update " + tabela, "   set " + coluna_nome + " = :p00, " + coluna_desativado + " = :p01",
                         " where " + chave + " = :p02"})
              .Bind(0, Value::Text(nome))
              .Bind(1, Value::Boolean(desativado))
              .Bind(2, Value::Integer(n))
              .ExecSQL();
          return n;
        }
        // A new record is always stored active, whatever the row says.
        dm.Query1.Sql({"insert into " + tabela + " (" + coluna_desativado + ", " + coluna_nome + ")",
                       "     values (:p00, :p01)", "  returning " + chave})
            .Bind(0, Value::Boolean(false))
            .Bind(1, Value::Text(nome))
            .Open();
        // The insert's returning clause yields the generated key, and that key becomes the reply:
        // a new group given key 12 replies "12".
        return dm.Query1.First().AsInteger();
      },
      usuario, nome);
  return std::to_string(gravado);
}

}  // namespace quarvo
