// The parsers of statement text and of values sent as text: MapMarkers and the Value
// conversions. Only ConversionError may come out of a conversion.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "store/errors.h"
#include "store/sql_markers.h"
#include "store/value.h"

namespace {

void CheckMarkers(std::string_view sql) {
  const quarvo::MarkedSql marked = quarvo::MapMarkers(sql);
  if (marked.sql.size() > sql.size()) abort();
  for (int slot : marked.slots) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= marked.names.size()) abort();
  }
  if (marked.slots.size() < marked.names.size()) abort();
  for (const std::string& name : marked.names) {
    if (name.size() < 2 || name[0] != 'p') abort();
  }
}

template <typename F>
void Converts(F&& conversion) {
  try {
    conversion();
  } catch (const quarvo::ConversionError&) {
  }
}

// Every reading of one value; whatever reads must be a value of the asked type, and a
// number read from text is finite.
void CheckConversions(const quarvo::Value& v, bool from_text) {
  Converts([&] { (void)v.AsInteger(); });
  Converts([&] { (void)v.AsBigInt(); });
  Converts([&] {
    if (!std::isfinite(v.AsFloat()) && from_text) abort();
  });
  Converts([&] { (void)v.AsBoolean(); });
  Converts([&] {
    const quarvo::Date d = v.AsDate();
    if (!quarvo::IsValidDate(d)) abort();
    quarvo::Date back;
    if (!quarvo::ParseIsoDate(quarvo::FormatIsoDate(d), &back) || !(back == d)) abort();
  });
  Converts([&] {
    const quarvo::DateTime dt = v.AsDateTime();
    if (!quarvo::IsValidDate(dt.date)) abort();
    quarvo::DateTime back;
    if (!quarvo::ParseIsoDateTime(quarvo::FormatIsoDateTime(dt), &back) || !(back.date == dt.date)) abort();
  });
  Converts([&] { (void)quarvo::FormatIsoTime(v.AsTime()); });
  (void)v.AsText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckMarkers(text);
  CheckConversions(quarvo::Value::Text(std::string(text)), true);

  quarvo::Date date;
  if (quarvo::ParseIsoDate(text, &date) && !quarvo::IsValidDate(date)) abort();
  quarvo::Time time;
  if (quarvo::ParseIsoTime(text, &time)) (void)quarvo::FormatIsoTime(time);
  quarvo::DateTime stamp;
  if (quarvo::ParseIsoDateTime(text, &stamp)) CheckConversions(quarvo::Value::OfDateTime(stamp), false);

  // The same bytes as numbers, as a payload's float and integer fields hold them.
  if (size >= sizeof(double)) {
    double d;
    std::memcpy(&d, data, sizeof d);
    CheckConversions(quarvo::Value::Float(d), false);
    int64_t n;
    std::memcpy(&n, data, sizeof n);
    CheckConversions(quarvo::Value::BigInt(n), false);
    CheckConversions(quarvo::Value::Integer(static_cast<int32_t>(n)), false);
  }
  return 0;
}
