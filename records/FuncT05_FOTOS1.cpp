#include "records/FuncT05_FOTOS1.h"

#include "store/text.h"

namespace quarvo {

void ConsultaT05(TDM& dm, const std::string& filtro) {
  // Read strictly: taking "abc" for material 0 would quietly answer with no
  // photo, or with a photo of the wrong material.
  const int32_t numero = Value::Text(Trim(filtro)).AsInteger();
  dm.Query1.Sql({"select first 1 T05_NumMaterial, T05_Foto1", "  from T05_FOTOS1", " where T05_NumMaterial = :p00"})
      .Bind(0, Value::Integer(numero))
      .Open();
}

void GravaT05(TDM& dm, int32_t numero) {
  const DataSet& fotos = dm.FDMemTable2;
  const std::string* foto = nullptr;
  if (fotos.active() && fotos.RecordCount() > 0) foto = &fotos.At(0, "T05_Foto1").AsBytes();
  if (foto != nullptr && !foto->empty()) {
    dm.Query1
        .Sql({"update or insert into T05_FOTOS1 (T05_NumMaterial, T05_Foto1)", "     values (:p00, :p01)",
              "   matching (T05_NumMaterial)"})
        .Bind(0, Value::Integer(numero))
        .Bind(1, Value::Binary(*foto))
        .ExecSQL();
  } else {
    dm.Query1.Sql({"delete from T05_FOTOS1", " where T05_NumMaterial = :p00"}).Bind(0, Value::Integer(numero)).ExecSQL();
  }
}

}  // namespace quarvo
