// A dataset as an aligned text table for a terminal.
#pragma once

#include <string>

#include "store/dataset.h"

namespace quarvo {

// The field names, a rule, then one line per row. Columns are as wide as their widest
// value in UTF-8 characters; numbers are right-aligned; values read as the regional
// formats show them ("12,5", "15/03/2024"); null is empty, a blob shows "<n bytes>",
// and line breaks inside a text show as blanks. Every line ends in "\n".
std::string FormatTextTable(const DataSet& dataset);

}  // namespace quarvo
