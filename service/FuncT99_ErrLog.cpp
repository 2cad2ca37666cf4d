/*
 * Records and lists rows of the error log through dm.Query1. GravaT99 inserts one row stamped with
 * the current date and time inside its own transaction and returns the number the insert hands
 * back. ConsultaT99 builds a listing and leaves Query1 open on it.
 */
#include "service/FuncT99_ErrLog.h"

#include "store/text.h"

namespace quarvo {

std::string GravaT99(TDM& dm, const std::string& usuario, const std::string& rotina,
                     const std::string& descricao) {
  try {
    Transaction transaction(dm.Database1);
    const DateTime now = Now();
    dm.Query1
        .Sql({"insert into T99_ErrLog (T99_Data, T99_Hora, T99_Usuario, T99_Rotina, T99_Descricao)",
              "                values (:p00,     :p01,     :p02,        :p03,       :p04)",
              "returning T99_NumLog"})
        .Bind(0, Value::OfDate(now.date))
        .Bind(1, Value::OfTime(now.time))
        .Bind(2, Value::Text(usuario))
        .Bind(3, Value::Text(rotina))
        .Bind(4, Value::Text(descricao))
        .Open();
    // The returning clause makes the insert yield a one-row result, so the new number is read from
    // it before the commit.
    std::string numero = dm.Query1.First().AsText();
    transaction.Commit();
    dm.Query1.Close();
    return numero;
  } catch (const std::exception& e) {
    dm.Query1.Close();
    dm.host.AdicionaLog("Erro na gravação do Log em " + FormatDateTime(Now()));
    dm.host.AdicionaLog(e.what());
    return "";
  }
}

void ConsultaT99(TDM& dm, Date data1, Date data2, const std::string& filtro) {
  dm.Query1.Sql({"select *", "  from T99_ErrLog"});
  // A non-blank filter makes the dates irrelevant. The one named parameter p02 serves both
  // comparisons, so it is bound once.
  if (!Trim(filtro).empty()) {
    dm.Query1.Add(" where (T99_Usuario = :p02 or T99_Rotina = :p02)").Bind("p02", Value::Text(filtro));
  } else {
    dm.Query1.Add(" where T99_Data >= :p00 and T99_Data <= :p01")
        .Bind("p00", Value::OfDate(data1))
        .Bind("p01", Value::OfDate(data2));
  }
  dm.Query1.Add(" order by T99_NumLog").Open();
}

}  // namespace quarvo
