// T99_ErrLog: one row for every table request that failed.
#pragma once

#include <string>

#include "store/data_module.h"

namespace quarvo {

// Writes the error row in a transaction of its own on dm's connection. Never
// throws: a failure becomes two on-screen lines and an empty number.
std::string GravaT99(TDM& dm, const std::string& usuario, const std::string& rotina,
                     const std::string& descricao);

// Flag 98: the rows whose user or routine equals a non-blank filter (any date),
// else the rows dated from data1 to data2; oldest first.
void ConsultaT99(TDM& dm, Date data1, Date data2, const std::string& filtro);

}  // namespace quarvo
