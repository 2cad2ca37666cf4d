// The DDL of Quarvo's database: domains, tables, references, indexes, key
// sequences and the triggers that keep every material's stock totals.
//
// Text lengths (all ISO8859_1 under PT_BR, which compares without regard to
// case or accents):
//   D20  codes: units, bar codes, NCM, CNPJ, registration, telephones, CEP,
//        state, invoice numbers, the audit log's table text;
//   D40  short names: users, groups, cost centres, employees, contact persons,
//        storage places, districts, cities, access-right codes;
//   D100 long names: materials, suppliers and their registered names, e-mail,
//        site, street address, landmark, the error log's user and routine;
//   D200 free text: notes, report footer, picture-file setting, stored
//        passwords (2 + 2n hex digits: up to 99 characters), audit descriptions.
// Quantities, values, stock levels and weights are NUMERIC(18,4): exact, so
// that stock totals kept by adding and subtracting never drift.
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "store/schema.h"

namespace quarvo {
namespace {

// A table whose first column is a record number that the database fills on
// insert when the insert leaves it null.
struct KeyedTable {
  std::string_view table;
  std::string_view key;
  std::string_view sequence;
  std::string_view trigger;
  bool current_only;  // absent from the older schema
};

constexpr KeyedTable kKeyedTables[] = {
    {"T01_USUARI", "T01_NUMUSUARIO", "GEN01_USUARI", "BI_T01_USUARI_T01_NUMUSUARIO", false},
    {"T04_MATERI", "T04_NUMMATERIAL", "GEN04_MATERI", "BI_T04_MATERI_T04_NUMMATERIAL", false},
    {"T06_GRUPOS", "T06_NUMGRUPO", "GEN06_GRUPOS", "BI_T06_GRUPOS_T06_NUMGRUPO", false},
    {"T07_CENCUS", "T07_NUMCC", "GEN07_CENCUS", "BI_T07_CENCUS_T07_NUMCC", false},
    {"T08_FORNEC", "T08_NUMFORNEC", "GEN08_FORNEC", "BI_T08_FORNEC_T08_NUMFORNEC", false},
    {"T10_PEDID1", "T10_NUMPEDIDO", "GEN10_PEDID1", "BI_T10_PEDID1_T10_NUMPEDIDO", false},
    {"T12_ENTRA1", "T12_NUMENTRADA", "GEN12_ENTRA1", "BI_T12_ENTRA1_T12_NUMENTRADA", false},
    {"T14_REQUI1", "T14_NUMREQUIS", "GEN14_REQUI1", "BI_T14_REQUI1_T14_NUMREQUIS", false},
    {"T16_SAIDA1", "T16_NUMSAIDA", "GEN16_SAIDA1", "BI_T16_SAIDA1_T16_NUMSAIDA", false},
    {"T18_PERDA1", "T18_NUMPERDA", "GEN18_PERDA1", "BI_T18_PERDA1_T18_NUMPERDA", false},
    {"T20_EMPRE1", "T20_NUMEMPREST", "GEN20_EMPRE1", "BI_T20_EMPRE1_T20_NUMEMPREST", false},
    {"T22_FUNCIO", "T22_NUMFUNC", "GEN22_FUNCIO", "BI_T22_FUNCIO_T22_NUMFUNCI", true},
    {"T98_TABLOG", "T98_NUMLOG", "GEN98_TABLOG", "BI_T98_TABLOG_T98_NUMLOG", true},
    {"T99_ERRLOG", "T99_NUMLOG", "GEN99_ERRLOG", "BI_T99_ERRLOG_T99_NUMLOG", false},
};

// Item tables whose rows in force (Exclusao null) make up a material's totals.
struct StockItems {
  std::string_view table;
  std::string_view prefix;  // "T13"
  std::string_view total;   // the T04_MATERI column the quantities add to
};

constexpr StockItems kStockItems[] = {
    {"T13_ENTRA2", "T13", "T04_Entradas"},
    {"T17_SAIDA2", "T17", "T04_Saidas"},
    {"T19_PERDA2", "T19", "T04_Saidas"},
};

// A reference that must always name an existing row. Not declared, because 0
// (or any number below 1) there means "nobody" or "none": every ExcluidoPor
// and T98_NUMUSUARIO (0 until someone deletes; the log of a change made by no
// user), T12_NumPedido (entry not made from an order) and T16_NumRequis (exit
// not made from a requisition).
struct Reference {
  std::string_view table;
  std::string_view column;
  std::string_view target;  // "T06_GRUPOS (T06_NumGrupo)"
  bool current_only;        // the column or its target is absent from the older schema
};

constexpr Reference kReferences[] = {
    {"T02_ACESSO", "T02_NumUsuario", "T01_USUARI (T01_NumUsuario)", false},
    {"T04_MATERI", "T04_NumGrupo", "T06_GRUPOS (T06_NumGrupo)", false},
    {"T05_FOTOS1", "T05_NumMaterial", "T04_MATERI (T04_NumMaterial)", false},
    {"T10_PEDID1", "T10_NumFornec", "T08_FORNEC (T08_NumFornec)", false},
    {"T10_PEDID1", "T10_NumUsuario", "T01_USUARI (T01_NumUsuario)", true},
    {"T11_PEDID2", "T11_NumPedido", "T10_PEDID1 (T10_NumPedido)", false},
    {"T11_PEDID2", "T11_NumMaterial", "T04_MATERI (T04_NumMaterial)", false},
    {"T12_ENTRA1", "T12_NumFornec", "T08_FORNEC (T08_NumFornec)", false},
    {"T12_ENTRA1", "T12_NumUsuario", "T01_USUARI (T01_NumUsuario)", true},
    {"T13_ENTRA2", "T13_NumEntrada", "T12_ENTRA1 (T12_NumEntrada)", false},
    {"T13_ENTRA2", "T13_NumMaterial", "T04_MATERI (T04_NumMaterial)", false},
    {"T14_REQUI1", "T14_NumUsuario", "T01_USUARI (T01_NumUsuario)", false},
    {"T14_REQUI1", "T14_NumFunc", "T22_FUNCIO (T22_NUMFUNC)", true},
    {"T15_REQUI2", "T15_NumRequis", "T14_REQUI1 (T14_NumRequis)", false},
    {"T15_REQUI2", "T15_NumMaterial", "T04_MATERI (T04_NumMaterial)", false},
    {"T16_SAIDA1", "T16_NumCC", "T07_CENCUS (T07_NumCC)", false},
    {"T16_SAIDA1", "T16_NumUsuario", "T01_USUARI (T01_NumUsuario)", false},
    {"T16_SAIDA1", "T16_NumFunc", "T22_FUNCIO (T22_NUMFUNC)", true},
    {"T17_SAIDA2", "T17_NumSaida", "T16_SAIDA1 (T16_NumSaida)", false},
    {"T17_SAIDA2", "T17_NumMaterial", "T04_MATERI (T04_NumMaterial)", false},
    {"T18_PERDA1", "T18_NumUsuario", "T01_USUARI (T01_NumUsuario)", true},
    {"T19_PERDA2", "T19_NumPerda", "T18_PERDA1 (T18_NumPerda)", false},
    {"T19_PERDA2", "T19_NumMaterial", "T04_MATERI (T04_NumMaterial)", false},
    {"T20_EMPRE1", "T20_NumUsuario", "T01_USUARI (T01_NumUsuario)", false},
    {"T20_EMPRE1", "T20_NumFunc", "T22_FUNCIO (T22_NUMFUNC)", true},
    {"T21_EMPRE2", "T21_NumEmprest", "T20_EMPRE1 (T20_NumEmprest)", false},
    {"T21_EMPRE2", "T21_NumMaterial", "T04_MATERI (T04_NumMaterial)", false},
};

// Indexes for the listings' filters and orders and the usage checks. The
// columns of declared references are left out: their constraints bring an index.
struct Index {
  std::string_view name;
  std::string_view on;
  bool current_only;
};

constexpr Index kIndexes[] = {
    {"T01_USUARI_IDX1", "T01_USUARI (T01_Usuario)", false},
    {"T04_MATERI_IDX1", "T04_MATERI (T04_Material)", false},
    {"T04_MATERI_IDX2", "T04_MATERI (T04_CodBarra)", false},
    {"T06_GRUPOS_IDX1", "T06_GRUPOS (T06_Grupo)", false},
    {"T07_CENCUS_IDX1", "T07_CENCUS (T07_CentroCusto)", false},
    {"T08_FORNEC_IDX1", "T08_FORNEC (T08_Fornecedor)", false},
    {"T08_FORNEC_IDX2", "T08_FORNEC (T08_CNPJ)", false},
    {"T10_PEDID1_IDX1", "T10_PEDID1 (T10_Data)", false},
    {"T12_ENTRA1_IDX1", "T12_ENTRA1 (T12_Data)", false},
    {"T12_ENTRA1_IDX2", "T12_ENTRA1 (T12_NumPedido)", false},
    {"T14_REQUI1_IDX1", "T14_REQUI1 (T14_Data)", false},
    {"T16_SAIDA1_IDX1", "T16_SAIDA1 (T16_Data)", false},
    {"T16_SAIDA1_IDX2", "T16_SAIDA1 (T16_NumRequis)", false},
    {"T18_PERDA1_IDX1", "T18_PERDA1 (T18_Data)", false},
    {"T20_EMPRE1_IDX1", "T20_EMPRE1 (T20_Data)", false},
    {"T22_FUNCIO_IDX1", "T22_FUNCIO (T22_FUNCIONARIO)", true},
    {"T98_TABLOG_IDX1", "T98_TABLOG (T98_NUMUSUARIO)", true},
    {"T98_TABLOG_IDX2", "T98_TABLOG (T98_DATA)", true},
    {"T98_TABLOG_IDX3", "T98_TABLOG (T98_TABELA)", true},
    {"T99_ERRLOG_IDX1", "T99_ErrLog (T99_Data)", false},
    {"T99_ERRLOG_IDX2", "T99_ErrLog (T99_Usuario)", false},
    {"T99_ERRLOG_IDX3", "T99_ErrLog (T99_Rotina)", false},
};

std::string Join(const std::vector<std::string_view>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

std::string CreateTable(std::string_view table, const std::vector<std::string_view>& elements) {
  return "CREATE TABLE " + std::string(table) + " (\n  " + Join(elements, ",\n  ") + "\n)";
}

// The columns that later versions added stay last, where the upgrade's
// ALTER TABLE puts them, so that both kinds of database list columns alike.
std::vector<std::string_view> With(std::vector<std::string_view> elements, bool legacy,
                                   std::initializer_list<std::string_view> added) {
  if (!legacy) elements.insert(elements.end(), added);
  return elements;
}

void AddTables(std::vector<std::string>& out, bool legacy) {
  out.push_back(CreateTable("T01_USUARI", {
      "T01_NumUsuario INTEGER NOT NULL",
      "T01_Usuario D40",
      "T01_Senha D200",
      "T01_Desativado BOOLEAN DEFAULT FALSE",
      "T01_Exclusao DATE",
      "T01_ExcluidoPor INTEGER DEFAULT 0",
      "CONSTRAINT PK_T01_USUARI PRIMARY KEY (T01_NumUsuario)",
  }));
  out.push_back(CreateTable("T02_ACESSO", {
      "T02_NumUsuario INTEGER NOT NULL",
      "T02_Acao D40",
  }));
  // One row, no key: the save updates "every row".
  out.push_back(CreateTable("T03_CONFIG", With({
      "T03_Rodape D200",
      "T03_MargemSup INTEGER",
      "T03_RelTelaParcial BOOLEAN",
      "T03_ArqFoto D200",
      "T03_CasasDecV INTEGER",
      "T03_CasasDecQ INTEGER",
      "T03_CriarAtalho BOOLEAN",
      "T03_AvisoEstqMin BOOLEAN",
      "T03_UsarCustoMedio BOOLEAN",
  }, legacy, {
      "T03_SOMENTEUSUARIOALTERA BOOLEAN DEFAULT FALSE NOT NULL",
  })));
  out.push_back(CreateTable("T04_MATERI", {
      "T04_NumMaterial INTEGER NOT NULL",
      "T04_NumGrupo INTEGER",
      "T04_Material D100",
      "T04_Unidade D20",
      "T04_CodBarra D20",
      "T04_NCM D20",
      "T04_Local D40",
      "T04_EstqMinimo NUMERIC(18,4) DEFAULT 0",
      "T04_EstqIdeal NUMERIC(18,4) DEFAULT 0",
      "T04_Peso NUMERIC(18,4) DEFAULT 0",
      "T04_Obs1 D200",
      "T04_Obs2 D200",
      "T04_Desativado BOOLEAN DEFAULT FALSE",
      "T04_UltCusto NUMERIC(18,4) DEFAULT 0",
      "T04_DataUltCusto DATE",
      "T04_Entradas NUMERIC(18,4) DEFAULT 0 NOT NULL",
      "T04_Saidas NUMERIC(18,4) DEFAULT 0 NOT NULL",
      "T04_Saldo COMPUTED BY (T04_Entradas - T04_Saidas)",
      "T04_Exclusao DATE",
      "T04_ExcluidoPor INTEGER DEFAULT 0",
      "CONSTRAINT PK_T04_MATERI PRIMARY KEY (T04_NumMaterial)",
  }));
  out.push_back(CreateTable("T05_FOTOS1", {
      "T05_NumMaterial INTEGER NOT NULL",
      "T05_Foto1 BLOB SUB_TYPE BINARY",
      "CONSTRAINT PK_T05_FOTOS1 PRIMARY KEY (T05_NumMaterial)",
  }));
  out.push_back(CreateTable("T06_GRUPOS", {
      "T06_NumGrupo INTEGER NOT NULL",
      "T06_Grupo D40",
      "T06_Desativado BOOLEAN DEFAULT FALSE",
      "T06_Exclusao DATE",
      "T06_ExcluidoPor INTEGER DEFAULT 0",
      "CONSTRAINT PK_T06_GRUPOS PRIMARY KEY (T06_NumGrupo)",
  }));
  out.push_back(CreateTable("T07_CENCUS", {
      "T07_NumCC INTEGER NOT NULL",
      "T07_CentroCusto D40",
      "T07_Desativado BOOLEAN DEFAULT FALSE",
      "T07_Exclusao DATE",
      "T07_ExcluidoPor INTEGER DEFAULT 0",
      "CONSTRAINT PK_T07_CENCUS PRIMARY KEY (T07_NumCC)",
  }));
  out.push_back(CreateTable("T08_FORNEC", {
      "T08_NumFornec INTEGER NOT NULL",
      "T08_Fornecedor D100",
      "T08_RazaoSocial D100",
      "T08_Contato D40",
      "T08_CNPJ D20",
      "T08_Inscricao D20",
      "T08_Email D100",
      "T08_Site D100",
      "T08_Telefone1 D20",
      "T08_Telefone2 D20",
      "T08_Endereco D100",
      "T08_Bairro D40",
      "T08_Cidade D40",
      "T08_Estado D20",
      "T08_CEP D20",
      "T08_PontoRefer D100",
      "T08_Obs1 D200",
      "T08_Obs2 D200",
      "T08_Desativado BOOLEAN DEFAULT FALSE",
      "T08_Exclusao DATE",
      "T08_ExcluidoPor INTEGER DEFAULT 0",
      "CONSTRAINT PK_T08_FORNEC PRIMARY KEY (T08_NumFornec)",
  }));
  if (!legacy) {
    // As the schema upgrade creates it, so that both roads lead to one table.
    out.push_back(
        "CREATE TABLE T22_FUNCIO (\n"
        "  T22_NUMFUNC INTEGER NOT NULL,\n"
        "  T22_FUNCIONARIO D40 COLLATE PT_BR,\n"
        "  T22_DESATIVADO BOOLEAN DEFAULT FALSE,\n"
        "  T22_EXCLUSAO DATE,\n"
        "  T22_EXCLUIDOPOR INTEGER DEFAULT 0,\n"
        "  PRIMARY KEY (T22_NUMFUNC)\n"
        ")");
  }
  out.push_back(CreateTable("T10_PEDID1", With({
      "T10_NumPedido INTEGER NOT NULL",
      "T10_NumFornec INTEGER",
      "T10_Data DATE",
      "T10_Obs1 D200",
      "T10_Obs2 D200",
      "T10_VirouEntrada DATE",
      "T10_Exclusao DATE",
      "T10_ExcluidoPor INTEGER DEFAULT 0",
      "CONSTRAINT PK_T10_PEDID1 PRIMARY KEY (T10_NumPedido)",
  }, legacy, {
      "T10_NUMUSUARIO INTEGER DEFAULT 1 NOT NULL",
  })));
  out.push_back(CreateTable("T11_PEDID2", {
      "T11_NumPedido INTEGER NOT NULL",
      "T11_NumMaterial INTEGER",
      "T11_Qtd NUMERIC(18,4)",
      "T11_Valor NUMERIC(18,4)",
      "T11_Total COMPUTED BY (T11_Qtd * T11_Valor)",
  }));
  out.push_back(CreateTable("T12_ENTRA1", With({
      "T12_NumEntrada INTEGER NOT NULL",
      "T12_NumFornec INTEGER",
      "T12_NumPedido INTEGER DEFAULT 0",
      "T12_Data DATE",
      "T12_NF D20",
      "T12_Obs1 D200",
      "T12_Obs2 D200",
      "T12_Exclusao DATE",
      "T12_ExcluidoPor INTEGER DEFAULT 0",
      "CONSTRAINT PK_T12_ENTRA1 PRIMARY KEY (T12_NumEntrada)",
  }, legacy, {
      "T12_NUMUSUARIO INTEGER DEFAULT 1 NOT NULL",
  })));
  out.push_back(CreateTable("T13_ENTRA2", {
      "T13_NumEntrada INTEGER NOT NULL",
      "T13_NumMaterial INTEGER",
      "T13_Qtd NUMERIC(18,4)",
      "T13_Valor NUMERIC(18,4)",
      "T13_Total COMPUTED BY (T13_Qtd * T13_Valor)",
      "T13_Exclusao DATE",
  }));
  out.push_back(CreateTable("T14_REQUI1", With({
      "T14_NumRequis INTEGER NOT NULL",
      "T14_Data DATE",
      "T14_Obs1 D200",
      "T14_Obs2 D200",
      "T14_NumUsuario INTEGER",
      "T14_VirouSaida DATE",
      "T14_Exclusao DATE",
      "T14_ExcluidoPor INTEGER DEFAULT 0",
      "CONSTRAINT PK_T14_REQUI1 PRIMARY KEY (T14_NumRequis)",
  }, legacy, {
      "T14_NUMFUNC INTEGER DEFAULT 0 NOT NULL",
  })));
  out.push_back(CreateTable("T15_REQUI2", {
      "T15_NumRequis INTEGER NOT NULL",
      "T15_NumMaterial INTEGER",
      "T15_Qtd NUMERIC(18,4)",
  }));
  out.push_back(CreateTable("T16_SAIDA1", With({
      "T16_NumSaida INTEGER NOT NULL",
      "T16_NumCC INTEGER",
      "T16_NumRequis INTEGER DEFAULT 0",
      "T16_Data DATE",
      "T16_NF D20",
      "T16_Obs1 D200",
      "T16_Obs2 D200",
      "T16_NumUsuario INTEGER",
      "T16_Exclusao DATE",
      "T16_ExcluidoPor INTEGER DEFAULT 0",
      "CONSTRAINT PK_T16_SAIDA1 PRIMARY KEY (T16_NumSaida)",
  }, legacy, {
      "T16_NUMFUNC INTEGER DEFAULT 0 NOT NULL",
  })));
  out.push_back(CreateTable("T17_SAIDA2", {
      "T17_NumSaida INTEGER NOT NULL",
      "T17_NumMaterial INTEGER",
      "T17_Qtd NUMERIC(18,4)",
      "T17_Valor NUMERIC(18,4)",
      "T17_Total COMPUTED BY (T17_Qtd * T17_Valor)",
      "T17_Exclusao DATE",
  }));
  out.push_back(CreateTable("T18_PERDA1", With({
      "T18_NumPerda INTEGER NOT NULL",
      "T18_Data DATE",
      "T18_Obs1 D200",
      "T18_Obs2 D200",
      "T18_Exclusao DATE",
      "T18_ExcluidoPor INTEGER DEFAULT 0",
      "CONSTRAINT PK_T18_PERDA1 PRIMARY KEY (T18_NumPerda)",
  }, legacy, {
      "T18_NUMUSUARIO INTEGER DEFAULT 1 NOT NULL",
  })));
  out.push_back(CreateTable("T19_PERDA2", {
      "T19_NumPerda INTEGER NOT NULL",
      "T19_NumMaterial INTEGER",
      "T19_Qtd NUMERIC(18,4)",
      "T19_Valor NUMERIC(18,4)",
      "T19_Total COMPUTED BY (T19_Qtd * T19_Valor)",
      "T19_Exclusao DATE",
  }));
  out.push_back(CreateTable("T20_EMPRE1", With({
      "T20_NumEmprest INTEGER NOT NULL",
      "T20_Data DATE",
      "T20_Obs1 D200",
      "T20_Obs2 D200",
      "T20_NumUsuario INTEGER",
      "T20_Exclusao DATE",
      "T20_ExcluidoPor INTEGER DEFAULT 0",
      "CONSTRAINT PK_T20_EMPRE1 PRIMARY KEY (T20_NumEmprest)",
  }, legacy, {
      "T20_NUMFUNC INTEGER DEFAULT 0 NOT NULL",
  })));
  out.push_back(CreateTable("T21_EMPRE2", {
      "T21_NumEmprest INTEGER NOT NULL",
      "T21_NumMaterial INTEGER",
      "T21_Qtd NUMERIC(18,4)",
      "T21_Devolucao DATE",
      "T21_Exclusao DATE",
  }));
  if (!legacy) {
    // As the schema upgrade creates it.
    out.push_back(
        "CREATE TABLE T98_TABLOG (\n"
        "  T98_NUMLOG INTEGER NOT NULL,\n"
        "  T98_NUMUSUARIO INTEGER DEFAULT 0,\n"
        "  T98_CHAVE INTEGER DEFAULT 0,\n"
        "  T98_TABELA D20 COLLATE PT_BR,\n"
        "  T98_DESCRICAO D200 COLLATE PT_BR,\n"
        "  T98_DATA TIMESTAMP,\n"
        "  PRIMARY KEY (T98_NUMLOG)\n"
        ")");
  }
  // The message is a text blob in UTF8: it holds a message of any length, and
  // any character an engine message may quote back from a request, which an
  // ISO8859_1 column would refuse (and the error row would be lost).
  out.push_back(CreateTable("T99_ErrLog", {
      "T99_NumLog INTEGER NOT NULL",
      "T99_Data DATE",
      "T99_Hora TIME",
      "T99_Usuario D100",
      "T99_Rotina D100",
      "T99_Descricao BLOB SUB_TYPE TEXT CHARACTER SET UTF8",
      "CONSTRAINT PK_T99_ERRLOG PRIMARY KEY (T99_NumLog)",
  }));
  // One row per register, updated by every save of that register inside its
  // transaction: the row lock makes the uniqueness checks and the write of two
  // saves happen one after the other, also across server processes.
  out.push_back(CreateTable("T97_TRAVAS", {
      "T97_Tabela VARCHAR(31) CHARACTER SET ASCII NOT NULL",
      "T97_Contador INTEGER DEFAULT 0 NOT NULL",
      "CONSTRAINT PK_T97_TRAVAS PRIMARY KEY (T97_Tabela)",
  }));
}

std::string KeyTrigger(const KeyedTable& t) {
  std::string key(t.key);
  return "CREATE TRIGGER " + std::string(t.trigger) + " FOR " + std::string(t.table) +
         "\nACTIVE BEFORE INSERT POSITION 0\nAS\nBEGIN\n  IF (NEW." + key + " IS NULL) THEN NEW." + key +
         " = GEN_ID(" + std::string(t.sequence) + ", 1);\nEND";
}

// Keeps one material total current for the item rows in force. Runs after the
// row change, inside its transaction, so a statement that follows in the same
// transaction (the exit save reading T04_Saldo after deleting the old items)
// already sees the new total. An update is the old row going out and the new
// one coming in, which covers a new quantity, a new material and a cancellation.
std::string StockTrigger(const StockItems& s) {
  const std::string p(s.prefix);
  const std::string total(s.total);
  return "CREATE TRIGGER AIUD_" + std::string(s.table) + "_ESTOQUE FOR " + std::string(s.table) +
         "\nACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0\nAS\nBEGIN\n"
         "  IF (UPDATING) THEN\n"
         "    IF (OLD." + p + "_NumMaterial IS NOT DISTINCT FROM NEW." + p + "_NumMaterial\n"
         "        AND OLD." + p + "_Qtd IS NOT DISTINCT FROM NEW." + p + "_Qtd\n"
         "        AND ((OLD." + p + "_Exclusao IS NULL AND NEW." + p + "_Exclusao IS NULL)\n"
         "          OR (OLD." + p + "_Exclusao IS NOT NULL AND NEW." + p + "_Exclusao IS NOT NULL))) THEN\n"
         "      EXIT;\n"
         "  IF (NOT INSERTING) THEN\n"
         "    IF (OLD." + p + "_Exclusao IS NULL) THEN\n"
         "      UPDATE T04_MATERI SET " + total + " = " + total + " - COALESCE(OLD." + p + "_Qtd, 0)\n"
         "      WHERE T04_NumMaterial = OLD." + p + "_NumMaterial;\n"
         "  IF (NOT DELETING) THEN\n"
         "    IF (NEW." + p + "_Exclusao IS NULL) THEN\n"
         "      UPDATE T04_MATERI SET " + total + " = " + total + " + COALESCE(NEW." + p + "_Qtd, 0)\n"
         "      WHERE T04_NumMaterial = NEW." + p + "_NumMaterial;\n"
         "END";
}

}  // namespace

std::vector<std::string> SchemaStatements(bool legacy) {
  std::vector<std::string> out;
  out.push_back("CREATE DOMAIN D20 AS VARCHAR(20) CHARACTER SET ISO8859_1 COLLATE PT_BR");
  out.push_back("CREATE DOMAIN D40 AS VARCHAR(40) CHARACTER SET ISO8859_1 COLLATE PT_BR");
  out.push_back("CREATE DOMAIN D100 AS VARCHAR(100) CHARACTER SET ISO8859_1 COLLATE PT_BR");
  out.push_back("CREATE DOMAIN D200 AS VARCHAR(200) CHARACTER SET ISO8859_1 COLLATE PT_BR");

  AddTables(out, legacy);

  for (const Reference& r : kReferences) {
    if (legacy && r.current_only) continue;
    const std::string column(r.column);
    std::string name = "FK_" + column;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out.push_back("ALTER TABLE " + std::string(r.table) + " ADD CONSTRAINT " + name + " FOREIGN KEY (" +
                  column + ") REFERENCES " + std::string(r.target));
  }
  for (const Index& i : kIndexes) {
    if (legacy && i.current_only) continue;
    out.push_back("CREATE INDEX " + std::string(i.name) + " ON " + std::string(i.on));
  }
  for (const KeyedTable& t : kKeyedTables) {
    if (legacy && t.current_only) continue;
    out.push_back("CREATE SEQUENCE " + std::string(t.sequence));
    out.push_back(KeyTrigger(t));
  }
  for (const StockItems& s : kStockItems) out.push_back(StockTrigger(s));
  return out;
}

}  // namespace quarvo
