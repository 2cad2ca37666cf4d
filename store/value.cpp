/*
 * Converts the contents of a Value between integers, floats, booleans, text, dates, times and
 * bytes under regional rules: comma decimals, day/month/year dates, and date-times as fractional
 * day serials. Each As* method visits the stored alternative. Text goes through the Take* parsers,
 * which advance a shared position and leave their output untouched on failure. Date-time numbers
 * go through ToSerial and FromSerial over a civil day count. A failed conversion raises
 * ConversionError through ThrowNotA, whose message embeds AsText.
 */
#include "store/value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include <fmt/format.h>

#include "store/errors.h"
#include "store/text.h"

namespace quarvo {
namespace {

// Indexed by the integer value of FieldType, so the order must follow the enum; FieldTypeName and
// ParseFieldTypeName both rely on this.
constexpr std::array<std::string_view, 9> kFieldTypeNames = {
    "integer", "bigint", "float", "text", "boolean", "date", "time", "timestamp", "blob"};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1..12 or the table index goes out of range; IsValidDate checks the month before
  // calling.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidTime(const Time& t) {
  // fraction counts ten-thousandths of a second, so 0..9999 covers one second.
  return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60 &&
         t.fraction >= 0 && t.fraction < 10000;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(Date d) {
  // Shifts the year to start in March so the leap day falls last; e.g. 1970-01-01 gives y=1969,
  // era 4, yoe 369, mp 10, doy 306, doe 135080, and 4*146097+135080-719468 = 0.
  const int64_t y = d.year - (d.month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (d.month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date CivilFromDays(int64_t z) {
  // Inverse of DaysFromCivil: the shift moves day 0 to the March-based epoch, and the negative
  // branch makes the era division floor.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March, so 10 and 11 are January and February of the following year,
  // which is why the year gets +1 below.
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Date{static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

// Dates as day counts from 30/12/1899, the zero date of the client modules; the
// time of day is the fraction.
const int64_t kSerialEpoch = DaysFromCivil(Date{});
// Ticks are ten-thousandths of a second, 864,000,000 per day.
constexpr double kTicksPerDay = 86400.0 * 10000.0;

double ToSerial(const DateTime& v) {
  // Example: 12:00:00 is 432,000,000 ticks, half a day, so the serial's fraction is 0.5.
  const double ticks = ((v.time.hour * 60.0 + v.time.minute) * 60.0 + v.time.second) * 10000.0 + v.time.fraction;
  return static_cast<double>(DaysFromCivil(v.date) - kSerialEpoch) + ticks / kTicksPerDay;
}

bool FromSerial(double serial, DateTime* out) {
  // The bound keeps the day count far inside int64 and the date math; dates outside years 1..9999
  // are rejected further down.
  if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6) return false;
  const double day = std::floor(serial);
  // Flooring keeps the fraction non-negative for negative serials, so -0.25 reads as the day
  // before at 18:00.
  auto ticks = static_cast<int64_t>(std::llround((serial - day) * kTicksPerDay));
  auto days = static_cast<int64_t>(day);
  // Rounding can reach a full day: a fraction of 0.9999999999 rounds to 864,000,000 ticks, which
  // carries into the next day at midnight.
  if (ticks >= static_cast<int64_t>(kTicksPerDay)) {
    ticks -= static_cast<int64_t>(kTicksPerDay);
    ++days;
  }
  DateTime v;
  v.date = CivilFromDays(days + kSerialEpoch);
  v.time.fraction = static_cast<int>(ticks % 10000);
  ticks /= 10000;
  v.time.second = static_cast<int>(ticks % 60);
  ticks /= 60;
  v.time.minute = static_cast<int>(ticks % 60);
  v.time.hour = static_cast<int>(ticks / 60);
  // Only the date can be out of range here, because the time parts are built by division and
  // modulo from under one day of ticks.
  if (!IsValidDate(v.date)) return false;
  *out = v;
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly `width` digits at text[pos...].
bool TakeDigits(std::string_view text, std::size_t& pos, std::size_t width, int* out) {
  // Fails without moving pos or writing out; no sign or spaces are accepted.
  if (pos + width > text.size()) return false;
  int n = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = text[pos + i];
    if (!IsDigit(c)) return false;
    n = n * 10 + (c - '0');
  }
  pos += width;
  *out = n;
  return true;
}

// One or two digits, as the regional date format reads "1/3/2024" too.
bool TakeShortNumber(std::string_view text, std::size_t& pos, int* out) {
  // Two digits are taken greedily when present, so '123' reads 12 and leaves '3'.
  if (pos < text.size() && IsDigit(text[pos]) && pos + 1 < text.size() && IsDigit(text[pos + 1])) {
    return TakeDigits(text, pos, 2, out);
  }
  return TakeDigits(text, pos, 1, out);
}

bool TakeChar(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// "hh:mm:ss" at pos with an optional fraction of up to four digits.
bool TakeTime(std::string_view text, std::size_t& pos, bool seconds_optional, Time* out) {
  Time t;
  // The hour may have one digit, but minutes and seconds need two: '9:05' is accepted and '9:5' is
  // not.
  if (!TakeShortNumber(text, pos, &t.hour) || !TakeChar(text, pos, ':') || !TakeDigits(text, pos, 2, &t.minute)) {
    return false;
  }
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    if (!TakeDigits(text, pos, 2, &t.second)) return false;
    // At most four fraction digits are read; a fifth stays unread and fails the end-of-text checks
    // of this file's callers.
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      int digits = 0;
      int fraction = 0;
      while (pos < text.size() && IsDigit(text[pos]) && digits < 4) {
        fraction = fraction * 10 + (text[pos++] - '0');
        ++digits;
      }
      // A dot with no digits fails. Short fractions are scaled up, so '.5' becomes 5000
      // ten-thousandths.
      if (digits == 0) return false;
      while (digits++ < 4) fraction *= 10;
      t.fraction = fraction;
    }
  } else if (!seconds_optional) {
    // Without a seconds part, the time is rejected unless seconds_optional, in which case seconds
    // stay 0.
    return false;
  }
  // Ranges are checked after parsing, so '24:00' and '12:60' parse and then fail here.
  if (!IsValidTime(t)) return false;
  *out = t;
  return true;
}

// The wire's times always have two digits for the hour.
bool HasTwoDigitHour(std::string_view text, std::size_t pos) {
  // The ISO parsers call this first because TakeTime alone would accept a one-digit hour.
  return pos + 2 < text.size() && IsDigit(text[pos]) && IsDigit(text[pos + 1]) && text[pos + 2] == ':';
}

bool TakeIsoDate(std::string_view text, std::size_t& pos, Date* out) {
  Date d;
  if (!TakeDigits(text, pos, 4, &d.year) || !TakeChar(text, pos, '-') || !TakeDigits(text, pos, 2, &d.month) ||
      !TakeChar(text, pos, '-') || !TakeDigits(text, pos, 2, &d.day) || !IsValidDate(d)) {
    return false;
  }
  *out = d;
  return true;
}

bool TakeRegionalDate(std::string_view text, std::size_t& pos, Date* out) {
  Date d;
  if (!TakeShortNumber(text, pos, &d.day) || !TakeChar(text, pos, '/') || !TakeShortNumber(text, pos, &d.month) ||
      !TakeChar(text, pos, '/') || !TakeDigits(text, pos, 4, &d.year) || !IsValidDate(d)) {
    return false;
  }
  *out = d;
  return true;
}

// Either date form, optionally followed by a time ("dd/mm/yyyy hh:mm:ss" or
// "YYYY-MM-DDTHH:MM:SS"). `time_seen` tells whether one was there.
bool ParseDateText(std::string_view text, DateTime* out, bool* time_seen) {
  std::size_t pos = 0;
  DateTime v;
  // The form is chosen by a hyphen at index 4, as in '2024-03-01'; all other text is tried as
  // day/month/year.
  const bool iso = text.size() >= 5 && text[4] == '-';
  if (!(iso ? TakeIsoDate(text, pos, &v.date) : TakeRegionalDate(text, pos, &v.date))) return false;
  *time_seen = pos < text.size();
  if (*time_seen) {
    // Trailing text means a time must follow, separated by a space in either form or by 'T' only
    // in the ISO form.
    const bool separator_ok = text[pos] == ' ' || (iso && text[pos] == 'T');
    ++pos;
    if (!separator_ok || !TakeTime(text, pos, true, &v.time)) return false;
  }
  // Extra text after the time, e.g. '01/03/2024 10:00x', rejects the whole value.
  if (pos != text.size()) return false;
  *out = v;
  return true;
}

// Optional sign and decimal digits, nothing else.
template <typename Int>
bool ParseStrictInteger(std::string_view text, Int* out) {
  // The '+' is stripped because from_chars rejects it; '+-5' and '++5' are refused so at most one
  // sign is allowed.
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return false;
  }
  if (text.empty() || text[0] == '+') return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && ptr == end;
}

// [sign] digits [, digits] [E [sign] digits], the decimal separator being the comma.
bool ParseRegionalFloat(std::string_view text, double* out) {
  // Builds a copy that from_chars can read: the comma becomes '.', a leading '+' is dropped and
  // the exponent keeps its sign, e.g. '-1,5E+3' becomes '-1.5e+3'.
  std::string plain;
  plain.reserve(text.size());
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    if (text[pos] == '-') plain += '-';
    ++pos;
  }
  std::size_t mantissa_digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    plain += text[pos++];
    ++mantissa_digits;
  }
  if (pos < text.size() && text[pos] == ',') {
    plain += '.';
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) {
      plain += text[pos++];
      ++mantissa_digits;
    }
  }
  // At least one mantissa digit is needed on either side of the comma, so ',5' and '5,' pass but
  // ',' alone fails.
  if (mantissa_digits == 0) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    plain += 'e';
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) plain += text[pos++];
    std::size_t exponent_digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
      plain += text[pos++];
      ++exponent_digits;
    }
    if (exponent_digits == 0) return false;
  }
  // Any other character, including a '.' decimal point or a space, makes the text invalid.
  if (pos != text.size()) return false;
  const char* end = plain.data() + plain.size();
  auto [ptr, ec] = std::from_chars(plain.data(), end, *out);
  // Out-of-range text such as '1E999' fails through ec.
  return ec == std::errc() && ptr == end && std::isfinite(*out);
}

[[noreturn]] void ThrowNotA(const Value& v, std::string_view what) {
  // The message shows the value as AsText renders it, so AsText must not throw for any
  // alternative.
  throw ConversionError(fmt::format("'{}' is not a valid {}", v.AsText(), what));
}

template <typename Int>
Int RoundToInteger(double d, const Value& v) {
  // With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(d);  // half to even, as the client modules round
  // The upper test uses -min (2^31 or 2^63), which a double holds exactly, whereas max may round
  // up; e.g. 2147483647.6 rounds to 2^31 and is rejected.
  if (!std::isfinite(r) || r < static_cast<double>(std::numeric_limits<Int>::min()) ||
      r >= -static_cast<double>(std::numeric_limits<Int>::min())) {
    ThrowNotA(v, "integer value");
  }
  return static_cast<Int>(r);
}

template <typename Int>
Int ToInteger(const Value& v) {
  return std::visit(
      [&v](const auto& x) -> Int {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0;
        } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
          // Widening lets one comparison check either stored width against Int's range; a BigInt
          // above 2^31-1 throws in AsInteger.
          const int64_t wide = x;
          if (wide < std::numeric_limits<Int>::min() || wide > std::numeric_limits<Int>::max()) {
            ThrowNotA(v, "integer value");
          }
          return static_cast<Int>(x);
        } else if constexpr (std::is_same_v<T, double>) {
          return RoundToInteger<Int>(x, v);
        } else if constexpr (std::is_same_v<T, bool>) {
          return x ? 1 : 0;
        } else if constexpr (std::is_same_v<T, std::string>) {
          // Text must be a plain integer: '12,0' or ' 12' throws instead of being rounded or
          // trimmed.
          Int n = 0;
          if (!ParseStrictInteger(x, &n)) ThrowNotA(v, "integer value");
          return n;
        } else {
          // Dates, times, date-times and bytes have no integer reading.
          ThrowNotA(v, "integer value");
        }
      },
      v.storage());
}

}  // namespace

bool IsValidDate(Date d) {
  return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= DaysInMonth(d.year, d.month);
}

// Zero-padded day/month/year, e.g. 01/03/2024.
std::string FormatDate(Date d) { return fmt::format("{:02}/{:02}/{:04}", d.day, d.month, d.year); }

// The fraction is not written, so sub-second parts are lost.
std::string FormatTime(Time t) { return fmt::format("{:02}:{:02}:{:02}", t.hour, t.minute, t.second); }

std::string FormatDateTime(DateTime v) { return FormatDate(v.date) + ' ' + FormatTime(v.time); }

std::string FormatIsoDate(Date d) { return fmt::format("{:04}-{:02}-{:02}", d.year, d.month, d.day); }

std::string FormatIsoTime(Time t) { return FormatTime(t); }

std::string FormatIsoDateTime(DateTime v) { return FormatIsoDate(v.date) + 'T' + FormatTime(v.time); }

// Accepts only the bare date; a time after it fails.
bool ParseIsoDate(std::string_view text, Date* date) {
  std::size_t pos = 0;
  return TakeIsoDate(text, pos, date) && pos == text.size();
}

bool ParseIsoTime(std::string_view text, Time* time) {
  std::size_t pos = 0;
  Time t;
  // Needs a two-digit hour and seconds, with an optional fraction; time is left untouched on
  // failure.
  if (!HasTwoDigitHour(text, pos) || !TakeTime(text, pos, false, &t) || pos != text.size()) return false;
  *time = t;
  return true;
}

bool ParseIsoDateTime(std::string_view text, DateTime* value) {
  std::size_t pos = 0;
  DateTime v;
  // A 'T' or a space may separate date and time.
  if (!TakeIsoDate(text, pos, &v.date) || pos >= text.size() || (text[pos] != 'T' && text[pos] != ' ')) {
    return false;
  }
  ++pos;
  if (!HasTwoDigitHour(text, pos) || !TakeTime(text, pos, false, &v.time) || pos != text.size()) return false;
  *value = v;
  return true;
}

std::string FormatFloat(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // Handling zero here keeps '%G' from printing '-0' for negative zero.
  if (value == 0) return "0";  // also -0
  char buffer[64];
  // Fifteen significant digits; '%G' drops trailing zeros and uses exponent form when the exponent
  // is below -4 or at least 15.
  const int n = std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text(buffer, static_cast<std::size_t>(n));
  // "%G" writes "1.5E+20"; the regional form is "1,5E20".
  const std::size_t e = text.find('E');
  std::string mantissa = text.substr(0, e);
  std::string exponent;
  if (e != std::string::npos) {
    std::string_view digits(text);
    digits.remove_prefix(e + 1);
    // '%G' always writes a sign after E, which is dropped when positive; leading exponent zeros
    // go, keeping one. Example: 1.5e-7 prints '1.5E-07' and becomes '1,5E-7'.
    const bool negative = digits[0] == '-';
    digits.remove_prefix(1);
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    exponent = std::string("E") + (negative ? "-" : "") + std::string(digits);
  }
  for (char& c : mantissa) {
    if (c == '.') c = ',';
  }
  return mantissa + exponent;
}

std::string ZeroFill(int64_t n, int width) {
  // Negating in unsigned arithmetic avoids overflow for the lowest int64; the width pads only the
  // digits, so ZeroFill(-5, 3) gives '-005'.
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  return fmt::format("{}{:0{}}", n < 0 ? "-" : "", magnitude, width);
}

Date Today() { return Now().date; }

DateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  // Calendar fields come from the local time zone, and milliseconds from the epoch count; both
  // describe the same instant.
  localtime_r(&seconds, &local);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  DateTime v;
  v.date = Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  // A leap second (tm_sec 60) is clamped to 59 to stay valid; milliseconds times 10 give
  // ten-thousandths.
  v.time = Time{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(ms) * 10};
  return v;
}

// at() throws std::out_of_range for a value outside the table.
std::string_view FieldTypeName(FieldType type) { return kFieldTypeNames.at(static_cast<std::size_t>(type)); }

bool ParseFieldTypeName(std::string_view name, FieldType* type) {
  // Matching is exact and case-sensitive.
  for (std::size_t i = 0; i < kFieldTypeNames.size(); ++i) {
    if (kFieldTypeNames[i] == name) {
      *type = static_cast<FieldType>(i);
      return true;
    }
  }
  return false;
}

int32_t Value::AsInteger() const { return ToInteger<int32_t>(*this); }

int64_t Value::AsBigInt() const { return ToInteger<int64_t>(*this); }

double Value::AsFloat() const {
  return std::visit(
      [this](const auto& x) -> double {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0;
        } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, double>) {
          return static_cast<double>(x);
        } else if constexpr (std::is_same_v<T, bool>) {
          return x ? 1 : 0;
        } else if constexpr (std::is_same_v<T, std::string>) {
          double d = 0;
          if (!ParseRegionalFloat(x, &d)) ThrowNotA(*this, "floating point value");
          return d;
        } else if constexpr (std::is_same_v<T, Date>) {
          // The serial is counted from the default Date, so a Time yields only its day fraction,
          // e.g. 06:00 gives 0.25.
          return ToSerial(DateTime{x, Time{}});
        } else if constexpr (std::is_same_v<T, Time>) {
          return ToSerial(DateTime{Date{}, x});
        } else if constexpr (std::is_same_v<T, DateTime>) {
          return ToSerial(x);
        } else {
          ThrowNotA(*this, "floating point value");
        }
      },
      v_);
}

std::string Value::AsText() const {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        // Null renders as empty text, the same as an empty string.
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>) {
          return std::to_string(x);
        } else if constexpr (std::is_same_v<T, double>) {
          return FormatFloat(x);
        } else if constexpr (std::is_same_v<T, bool>) {
          // AsBoolean reads these spellings back case-insensitively.
          return x ? "True" : "False";
        } else if constexpr (std::is_same_v<T, std::string>) {
          return x;
        } else if constexpr (std::is_same_v<T, Date>) {
          return FormatDate(x);
        } else if constexpr (std::is_same_v<T, Time>) {
          return FormatTime(x);
        } else if constexpr (std::is_same_v<T, DateTime>) {
          return FormatDateTime(x);
        } else {
          return x.data;
        }
      },
      v_);
}

bool Value::AsBoolean() const {
  return std::visit(
      [this](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return false;
        } else if constexpr (std::is_same_v<T, bool>) {
          return x;
        } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, double>) {
          return x != 0;
        } else if constexpr (std::is_same_v<T, std::string>) {
          // Only 'true' or 'false' in any case, or '1' or '0', are accepted; 'yes' or ' 1' throws.
          if (EqualsIgnoreCase(x, "true") || x == "1") return true;
          if (EqualsIgnoreCase(x, "false") || x == "0") return false;
          ThrowNotA(*this, "boolean value");
        } else {
          ThrowNotA(*this, "boolean value");
        }
      },
      v_);
}

DateTime Value::AsDateTime() const {
  return std::visit(
      [this](const auto& x) -> DateTime {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return DateTime{};
        } else if constexpr (std::is_same_v<T, Date>) {
          return DateTime{x, Time{}};
        } else if constexpr (std::is_same_v<T, Time>) {
          return DateTime{Date{}, x};
        } else if constexpr (std::is_same_v<T, DateTime>) {
          return x;
        } else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, double>) {
          DateTime v;
          // Numbers are read as day serials, so 1.5 is one day after the serial zero date, at
          // 12:00.
          if (!FromSerial(static_cast<double>(x), &v)) ThrowNotA(*this, "date and time");
          return v;
        } else if constexpr (std::is_same_v<T, std::string>) {
          DateTime v;
          bool time_seen = false;
          // time_seen is ignored here; a date-only text gives midnight.
          if (!ParseDateText(x, &v, &time_seen)) ThrowNotA(*this, "date and time");
          return v;
        } else {
          ThrowNotA(*this, "date and time");
        }
      },
      v_);
}

Date Value::AsDate() const {
  if (const auto* text = std::get_if<std::string>(&v_)) {
    DateTime v;
    bool time_seen = false;
    // Text with a time part is refused, although a DateTime value is cut to its date below.
    if (!ParseDateText(*text, &v, &time_seen) || time_seen) ThrowNotA(*this, "date");
    return v.date;
  }
  // Rejected here, before AsDateTime, which would otherwise turn a Time into the serial zero date.
  if (std::holds_alternative<Time>(v_) || std::holds_alternative<bool>(v_) || std::holds_alternative<Bytes>(v_)) {
    ThrowNotA(*this, "date");
  }
  return AsDateTime().date;
}

Time Value::AsTime() const {
  if (const auto* text = std::get_if<std::string>(&v_)) {
    Time t;
    std::size_t pos = 0;
    // Seconds are optional, so '9:30' reads as 09:30:00; text holding a date fails.
    if (!TakeTime(*text, pos, true, &t) || pos != text->size()) ThrowNotA(*this, "time");
    return t;
  }
  // Other alternatives go through AsDateTime, so a number gives only the time of day of its
  // serial, e.g. 2.25 gives 06:00:00.
  if (std::holds_alternative<bool>(v_) || std::holds_alternative<Bytes>(v_)) ThrowNotA(*this, "time");
  return AsDateTime().time;
}

const std::string& Value::AsBytes() const {
  // A reference is returned, so null needs storage that outlives the call.
  static const std::string kEmpty;
  if (IsNull()) return kEmpty;
  if (const auto* text = std::get_if<std::string>(&v_)) return *text;
  if (const auto* bytes = std::get_if<Bytes>(&v_)) return bytes->data;
  // Numbers, booleans and dates have no binary form.
  throw ConversionError(fmt::format("'{}' is not a valid binary value", AsText()));
}

}  // namespace quarvo
