// Named markers (:p00, :p1, ...) in statement text, mapped to the engine's
// positional '?' parameters. A marker used twice is one parameter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvo {

struct MarkedSql {
  std::string sql;                  // the text with every marker replaced by '?'
  std::vector<std::string> names;   // distinct marker names, in order of first appearance ("p00")
  std::vector<int> slots;           // for each '?', the index into `names`
};

// Markers are ":p" followed by digits (":p00", ":p1"). Text inside quotes,
// double quotes and comments is left alone, so are PSQL variables (":total").
MarkedSql MapMarkers(std::string_view sql);

}  // namespace quarvo
