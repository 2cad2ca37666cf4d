#include "records/FuncT04_MATERI.h"

#include <array>
#include <vector>

#include "records/FuncT05_FOTOS1.h"
#include "store/record_ops.h"
#include "store/text.h"

namespace quarvo {

namespace {

constexpr Register kMateriais{"T04_MATERI", "T04_NumMaterial", "T04_Exclusao", "T04_ExcluidoPor", "Material"};

constexpr char kExclusaoRecusada[] = "\rPor este motivo a exclusão não poderá ser realizada.";

// The filter read by the regional number format; what is no number counts as 0.
double ComoNumero(const std::string& filtro) {
  try {
    return Value::Text(filtro).AsFloat();
  } catch (const ConversionError&) {
    return 0;
  }
}

// A document kind that keeps a material in use while one of its rows in force
// names it.
struct UsoEmDocumento {
  std::array<std::string_view, 6> select;
  std::string_view mensagem;
};

}  // namespace

void ConsultaT04(TDM& dm, const std::string& filtro_recebido, bool desativados) {
  const std::string filtro = Trim(filtro_recebido);
  // Summed in double precision: a single-precision float keeps only about seven
  // digits and would lose the cents of larger totals. Quantities that add up to
  // 0 have no average (an average of 0 is shown) instead of failing the whole list.
  dm.Query1.Sql({"select T04_NumMaterial, T04_NumGrupo, T04_Material, T04_EstqMinimo, T04_EstqIdeal, T04_Peso,",
                 "       T04_Unidade, T04_CodBarra, T04_NCM, T04_Obs1, T04_Obs2, T04_Desativado, T04_Local,",
                 "       T04_UltCusto, T06_Grupo, T04_Saldo,",
                 "       (select Coalesce(Round(Sum(Cast(T13_Total as Double Precision))",
                 "                              / NullIf(Sum(Cast(T13_Qtd as Double Precision)), 0), 5), 0.00000)",
                 "          from T13_ENTRA2",
                 "         where T13_NumMaterial = T04_NumMaterial",
                 "           and T13_Exclusao is null) as T04_CustoMedio",
                 "  from T04_MATERI, T06_GRUPOS",
                 " where T04_Exclusao is null",
                 "   and T04_NumGrupo = T06_NumGrupo"});
  if (!desativados) dm.Query1.Add("   and not T04_Desativado");
  if (!filtro.empty()) {
    if (ComoNumero(filtro) > 0) {
      // Long filters are bar codes whose first six digits may be a material number.
      const std::string numero = filtro.size() > 6 ? filtro.substr(0, 6) : filtro;
      dm.Query1.Bind("p00", Value::Text(filtro));
      // A number that is not whole (such as "3,5") is no material number; compared
      // with the integer key it would fail the list, so only the bar code is sought.
      if (StrToIntDef(numero, -1) >= 0) {
        dm.Query1.Add("   and (T04_CodBarra = :p00 or T04_NumMaterial = :p01)").Bind("p01", Value::Text(numero));
      } else {
        dm.Query1.Add("   and T04_CodBarra = :p00");
      }
    } else {
      dm.Query1.Add("   and T04_Material like :p00").Bind("p00", Value::Text("%" + filtro + "%"));
    }
  }
  dm.Query1.Add(" order by T04_Material").Open();
}

void ConsultaT04Lista(TDM& dm, const std::string& filtro, bool desativados) { ConsultaT04(dm, filtro, desativados); }

std::string GravaT04(TDM& dm, int32_t usuario) {
  const DataSet& row = dm.FDMemTable1;
  const int32_t numero = row.AsInteger(0, "T04_NumMaterial");
  const std::string nome = row.AsText(0, "T04_Material");
  const std::string cod_barra = row.AsText(0, "T04_CodBarra");

  std::vector<Unicidade> checks{
      {"T04_Material", Value::Text(nome), [](const DataSet& outro) {
         return "Um material com esta descrição já foi cadastrado anteriormente.\rO número do outro item é " +
                ZeroFill(outro.AsInteger(0, "T04_NumMaterial"), 6);
       }}};
  // Materials without a bar code are many; only a real code must be unique.
  if (!Trim(cod_barra).empty()) {
    checks.push_back({"T04_CodBarra", Value::Text(cod_barra), [](const DataSet& outro) {
                        return "Um material com este código de barras já foi cadastrado anteriormente.\r"
                               "O número do outro item é " +
                               ZeroFill(outro.AsInteger(0, "T04_NumMaterial"), 6);
                      }});
  }

  const int32_t gravado = GravaRegistro(
      dm, kMateriais, numero, checks,
      [&](int32_t n) {
        if (n > 0) {
          dm.Query1
              .Sql({"update T04_MATERI",
                    "   set T04_Material = :p00, T04_Desativado = :p01, T04_EstqMinimo = :p02,",
                    "       T04_EstqIdeal = :p03, T04_Peso = :p04, T04_Unidade = :p05, T04_CodBarra = :p06,",
                    "       T04_NCM = :p07, T04_Obs1 = :p08, T04_Obs2 = :p09, T04_NumGrupo = :p10,",
                    "       T04_Local = :p11, T04_UltCusto = :p12",
                    " where T04_NumMaterial = :p13"})
              .Bind(0, Value::Text(nome))
              .Bind(1, Value::Boolean(row.AsBoolean(0, "T04_Desativado")))
              .Bind(2, Value::Float(row.AsFloat(0, "T04_EstqMinimo")))
              .Bind(3, Value::Float(row.AsFloat(0, "T04_EstqIdeal")))
              .Bind(4, Value::Float(row.AsFloat(0, "T04_Peso")))
              .Bind(5, Value::Text(row.AsText(0, "T04_Unidade")))
              .Bind(6, Value::Text(cod_barra))
              .Bind(7, Value::Text(row.AsText(0, "T04_NCM")))
              .Bind(8, Value::Text(row.AsText(0, "T04_Obs1")))
              .Bind(9, Value::Text(row.AsText(0, "T04_Obs2")))
              .Bind(10, Value::Integer(row.AsInteger(0, "T04_NumGrupo")))
              .Bind(11, Value::Text(row.AsText(0, "T04_Local")))
              .Bind(12, Value::Float(row.AsFloat(0, "T04_UltCusto")))
              .Bind(13, Value::Integer(n))
              .ExecSQL();
        } else {
          // A new material is always stored active, and its last cost comes only
          // from stock entries.
          dm.Query1
              .Sql({"insert into T04_MATERI (T04_Desativado, T04_EstqMinimo, T04_EstqIdeal, T04_Peso, T04_Unidade,",
                    "                        T04_CodBarra, T04_NCM, T04_Obs1, T04_Obs2, T04_NumGrupo,",
                    "                        T04_Material, T04_Local)",
                    "     values (:p00, :p01, :p02, :p03, :p04, :p05, :p06, :p07, :p08, :p09, :p10, :p11)",
                    "  returning T04_NumMaterial"})
              .Bind(0, Value::Boolean(false))
              .Bind(1, Value::Float(row.AsFloat(0, "T04_EstqMinimo")))
              .Bind(2, Value::Float(row.AsFloat(0, "T04_EstqIdeal")))
              .Bind(3, Value::Float(row.AsFloat(0, "T04_Peso")))
              .Bind(4, Value::Text(row.AsText(0, "T04_Unidade")))
              .Bind(5, Value::Text(cod_barra))
              .Bind(6, Value::Text(row.AsText(0, "T04_NCM")))
              .Bind(7, Value::Text(row.AsText(0, "T04_Obs1")))
              .Bind(8, Value::Text(row.AsText(0, "T04_Obs2")))
              .Bind(9, Value::Integer(row.AsInteger(0, "T04_NumGrupo")))
              .Bind(10, Value::Text(nome))
              .Bind(11, Value::Text(row.AsText(0, "T04_Local")))
              .Open();
          n = dm.Query1.First().AsInteger();
        }
        // The photo travels with the material: both are committed or neither.
        GravaT05(dm, n);
        return n;
      },
      usuario, [&nome](int32_t gravado) { return ZeroFill(gravado, 5) + " " + nome; });
  return std::to_string(gravado);
}

void VerificaT04Uso(TDM& dm, int32_t numero) {
  static constexpr UsoEmDocumento kUsos[] = {
      {{"select T11_NumMaterial", "  from T10_PEDID1, T11_PEDID2", " where T10_Exclusao is null",
        "   and T10_VirouEntrada is null", "   and T10_NumPedido = T11_NumPedido", "   and T11_NumMaterial = :p00"},
       "Este material está sendo utilizado no cadastro de pedidos."},
      {{"select T12_NumEntrada", "  from T12_ENTRA1, T13_ENTRA2", " where T12_Exclusao is null",
        "   and T13_Exclusao is null", "   and T12_NumEntrada = T13_NumEntrada", "   and T13_NumMaterial = :p00"},
       "Este material está sendo utilizado no cadastro de entradas."},
      {{"select T15_NumMaterial", "  from T14_REQUI1, T15_REQUI2", " where T14_Exclusao is null",
        "   and T14_VirouSaida is null", "   and T14_NumRequis = T15_NumRequis", "   and T15_NumMaterial = :p00"},
       "Este material está sendo utilizado no cadastro de requisições."},
      {{"select T16_NumSaida", "  from T16_SAIDA1, T17_SAIDA2", " where T16_Exclusao is null",
        "   and T17_Exclusao is null", "   and T16_NumSaida = T17_NumSaida", "   and T17_NumMaterial = :p00"},
       "Este material está sendo utilizado no cadastro de saídas."},
      {{"select T18_NumPerda", "  from T18_PERDA1, T19_PERDA2", " where T18_Exclusao is null",
        "   and T19_Exclusao is null", "   and T18_NumPerda = T19_NumPerda", "   and T19_NumMaterial = :p00"},
       "Este material está sendo utilizado no cadastro de perdas."},
      // Returned loan items still count: the loan stays on record in force.
      {{"select T20_NumEmprest", "  from T20_EMPRE1, T21_EMPRE2", " where T20_Exclusao is null",
        "   and T21_Exclusao is null", "   and T20_NumEmprest = T21_NumEmprest", "   and T21_NumMaterial = :p00"},
       "Este material está sendo utilizado no cadastro de empréstimos."},
  };
  for (const UsoEmDocumento& uso : kUsos) {
    RecusaSeEncontrar(
        dm,
        [&](Query& q) {
          q.Sql({uso.select[0]});
          for (std::size_t i = 1; i < uso.select.size(); ++i) q.Add(uso.select[i]);
          q.Bind(0, Value::Integer(numero));
        },
        [&](const DataSet&) { return std::string(uso.mensagem) + kExclusaoRecusada; });
  }
}

// Unlike most registers, a failed delete is raised, so that the dispatcher
// records it.
std::string ExcluiT04(TDM& dm, int32_t numero, int32_t num_usuario) {
  return ExcluiRegistro(
      dm, kMateriais, numero, num_usuario, [&] { VerificaT04Uso(dm, numero); }, num_usuario);
}

}  // namespace quarvo
