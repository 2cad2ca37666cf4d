// Typed values that travel between the database, the payload tables and the wire.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace quarvo {

struct Date {
  int year = 1899;
  int month = 12;
  int day = 30;
  friend bool operator==(const Date&, const Date&) = default;
};

// Seconds may carry a fraction in ten-thousandths, as the engine keeps them.
struct Time {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int fraction = 0;  // 1/10000 s
  friend bool operator==(const Time&, const Time&) = default;
};

struct DateTime {
  Date date;
  Time time;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Binary data (a material's photo) kept apart from text so that it is never
// transcoded.
struct Bytes {
  std::string data;
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

// A real calendar date between years 1 and 9999.
bool IsValidDate(Date date);

// The process's regional formats: "dd/mm/yyyy", "hh:mm:ss", decimal comma.
std::string FormatDate(Date date);
std::string FormatTime(Time time);
std::string FormatDateTime(DateTime value);  // "dd/mm/yyyy hh:mm:ss"
// Up to 15 significant digits, decimal comma, no thousands separator: 12.5 -> "12,5",
// 10 -> "10"; an exponent only for very large or very small magnitudes ("1,5E20").
std::string FormatFloat(double value);
// At least `width` digits, zero-filled; the sign goes before the zeros (-42 -> "-000042").
std::string ZeroFill(int64_t n, int width);

// The wire's forms: "YYYY-MM-DD", "HH:MM:SS", "YYYY-MM-DDTHH:MM:SS". Fractions of a
// second are not written; the parsers accept ".f" to ".ffff" after the seconds and,
// for a timestamp, a blank instead of the "T". They return false on anything else,
// including dates that do not exist (2024-02-30).
std::string FormatIsoDate(Date date);
std::string FormatIsoTime(Time time);
std::string FormatIsoDateTime(DateTime value);
bool ParseIsoDate(std::string_view text, Date* date);
bool ParseIsoTime(std::string_view text, Time* time);
bool ParseIsoDateTime(std::string_view text, DateTime* value);

// Local date and time of this machine.
Date Today();
DateTime Now();

enum class FieldType { Integer, BigInt, Float, Text, Boolean, Date, Time, Timestamp, Blob };

std::string_view FieldTypeName(FieldType type);
// REQUIRES: name is one of the names FieldTypeName gives. Returns false otherwise.
bool ParseFieldTypeName(std::string_view name, FieldType* type);

// A nullable typed value. The alternatives map one to one onto FieldType.
class Value {
 public:
  using Storage = std::variant<std::monostate, int32_t, int64_t, double, std::string, bool, Date, Time,
                               DateTime, Bytes>;

  Value() = default;
  static Value Null() { return Value(); }
  static Value Integer(int32_t v) { return Value(Storage(v)); }
  static Value BigInt(int64_t v) { return Value(Storage(v)); }
  static Value Float(double v) { return Value(Storage(v)); }
  static Value Text(std::string v) { return Value(Storage(std::move(v))); }
  static Value Boolean(bool v) { return Value(Storage(v)); }
  static Value OfDate(Date v) { return Value(Storage(v)); }
  static Value OfTime(Time v) { return Value(Storage(v)); }
  static Value OfDateTime(DateTime v) { return Value(Storage(v)); }
  static Value Binary(std::string bytes) { return Value(Storage(Bytes{std::move(bytes)})); }

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  const Storage& storage() const { return v_; }

  // Reads as a payload field is read: null gives 0, false, an empty text or
  // 30/12/1899. Conversions between numbers and texts follow the regional
  // formats (decimal comma); a text that is no number throws ConversionError.
  int32_t AsInteger() const;
  int64_t AsBigInt() const;
  double AsFloat() const;
  std::string AsText() const;
  bool AsBoolean() const;
  Date AsDate() const;
  DateTime AsDateTime() const;
  Time AsTime() const;
  const std::string& AsBytes() const;  // text or binary content, unconverted

  friend bool operator==(const Value&, const Value&) = default;

 private:
  explicit Value(Storage v) : v_(std::move(v)) {}
  Storage v_;
};

}  // namespace quarvo
