#include "store/sql_markers.h"

#include <gtest/gtest.h>

namespace quarvo {
namespace {

struct Case {
  const char* name;
  const char* sql;
  const char* mapped;
  std::vector<std::string> names;
  std::vector<int> slots;
};

const Case kCases[] = {
    {"None", "select 1 from rdb$database", "select 1 from rdb$database", {}, {}},
    {"InOrder", "insert into T (a, b) values (:p00, :p01)", "insert into T (a, b) values (?, ?)", {"p00", "p01"}, {0, 1}},
    {"UsedTwiceIsOneParameter", "where (U = :p02 or R = :p02)", "where (U = ? or R = ?)", {"p02"}, {0, 0}},
    {"OneDigitMarkers", "values (:p0, :p1, :p0)", "values (?, ?, ?)", {"p0", "p1"}, {0, 1, 0}},
    {"OrderOfFirstAppearance", "a = :p01 and b = :p00", "a = ? and b = ?", {"p01", "p00"}, {0, 1}},
    {"QuotedTextUntouched", "where a = ':p00' and b = :p00", "where a = ':p00' and b = ?", {"p00"}, {0}},
    {"DoubledQuoteInsideText", "where a = 'it''s :p01' and b = :p00", "where a = 'it''s :p01' and b = ?", {"p00"}, {0}},
    {"CommentsUntouched", "-- :p09\nselect :p00 /* :p08 */", "-- :p09\nselect ? /* :p08 */", {"p00"}, {0}},
    {"PsqlVariablesUntouched", "select x from t into :total where y = :p00", "select x from t into :total where y = ?",
     {"p00"}, {0}},
    {"CapitalP", "where a = :P00", "where a = ?", {"p00"}, {0}},
};

class MapMarkersTest : public testing::TestWithParam<Case> {};

TEST_P(MapMarkersTest, Maps) {
  const Case& c = GetParam();
  const MarkedSql marked = MapMarkers(c.sql);
  EXPECT_EQ(marked.sql, c.mapped);
  EXPECT_EQ(marked.names, c.names);
  EXPECT_EQ(marked.slots, c.slots);
}

INSTANTIATE_TEST_SUITE_P(Casos, MapMarkersTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarvo
