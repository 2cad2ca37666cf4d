#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "store/dataset.h"
#include "store/errors.h"
#include "store/value.h"

namespace quarvo {
namespace {

using namespace std::string_literals;

Value Txt(const char* s) { return Value::Text(s); }

template <typename T>
struct Good {
  const char* nome;
  Value input;
  T expected;
};

struct Bad {
  const char* nome;
  Value input;
  const char* message;
};

TEST(ValueConversion, AsIntegerAcceptsWholeNumbersOnly) {
  const Good<int32_t> good[] = {
      {"integer", Value::Integer(-42), -42},
      {"bigint_in_range", Value::BigInt(2147483647), 2147483647},
      {"float_half_to_even_down", Value::Float(2.5), 2},
      {"float_half_to_even_up", Value::Float(3.5), 4},
      {"float_negative", Value::Float(-2.6), -3},
      {"text", Txt("123"), 123},
      {"text_signed", Txt("-7"), -7},
      {"text_plus", Txt("+7"), 7},
      {"boolean", Value::Boolean(true), 1},
      {"null", Value::Null(), 0},
  };
  for (const auto& c : good) EXPECT_EQ(c.input.AsInteger(), c.expected) << c.nome;

  const Bad bad[] = {
      {"letters", Txt("abc"), "'abc' is not a valid integer value"},
      {"empty", Txt(""), "'' is not a valid integer value"},
      {"leading_blank", Txt(" 12"), "' 12' is not a valid integer value"},
      {"trailing_blank", Txt("12 "), "'12 ' is not a valid integer value"},
      {"thousands", Txt("1.000"), "'1.000' is not a valid integer value"},
      {"decimal", Txt("3,5"), "'3,5' is not a valid integer value"},
      {"hex", Txt("0x1F"), "'0x1F' is not a valid integer value"},
      {"two_signs", Txt("+-5"), "'+-5' is not a valid integer value"},
      {"text_overflow", Txt("2147483648"), "'2147483648' is not a valid integer value"},
      {"bigint_overflow", Value::BigInt(int64_t{1} << 40), "'1099511627776' is not a valid integer value"},
      {"float_overflow", Value::Float(1e12), "'1000000000000' is not a valid integer value"},
      {"date", Value::OfDate(Date{2024, 3, 15}), "'15/03/2024' is not a valid integer value"},
  };
  for (const auto& c : bad) {
    try {
      c.input.AsInteger();
      ADD_FAILURE() << c.nome << ": no error";
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.nome;
    }
  }
}

TEST(ValueConversion, AsBigIntKeepsTheWholeRange) {
  EXPECT_EQ(Txt("-9223372036854775808").AsBigInt(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Value::Integer(-5).AsBigInt(), -5);
  EXPECT_THROW(Txt("9223372036854775808").AsBigInt(), ConversionError);
}

TEST(ValueConversion, AsFloatReadsTheDecimalComma) {
  const Good<double> good[] = {
      {"comma", Txt("3,5"), 3.5},
      {"negative", Txt("-0,25"), -0.25},
      {"no_integer_part", Txt(",5"), 0.5},
      {"exponent", Txt("1,5E3"), 1500},
      {"whole", Txt("10"), 10},
      {"integer", Value::Integer(3), 3},
      {"null", Value::Null(), 0},
      // Dates count days from 30/12/1899, the time of day being the fraction.
      {"date", Value::OfDate(Date{1900, 1, 1}), 2},
      {"date_time", Value::OfDateTime(DateTime{Date{1899, 12, 31}, Time{12, 0, 0, 0}}), 1.5},
  };
  for (const auto& c : good) EXPECT_DOUBLE_EQ(c.input.AsFloat(), c.expected) << c.nome;

  const Bad bad[] = {
      {"point", Txt("3.5"), "'3.5' is not a valid floating point value"},
      {"thousands", Txt("1.234,5"), "'1.234,5' is not a valid floating point value"},
      {"empty", Txt(""), "'' is not a valid floating point value"},
      {"only_comma", Txt(","), "',' is not a valid floating point value"},
      {"bare_exponent", Txt("1E"), "'1E' is not a valid floating point value"},
      {"nan", Txt("nan"), "'nan' is not a valid floating point value"},
      {"inf", Txt("inf"), "'inf' is not a valid floating point value"},
      {"blank", Txt(" 1"), "' 1' is not a valid floating point value"},
  };
  for (const auto& c : bad) {
    try {
      c.input.AsFloat();
      ADD_FAILURE() << c.nome << ": no error";
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.nome;
    }
  }
}

TEST(ValueConversion, AsTextUsesTheRegionalFormats) {
  const Good<std::string> cases[] = {
      {"float", Value::Float(12.5), "12,5"},
      {"float_whole", Value::Float(10), "10"},
      {"float_sum", Value::Float(0.1 + 0.2), "0,3"},
      {"float_third", Value::Float(1.0 / 3), "0,333333333333333"},
      {"float_negative_zero", Value::Float(-0.0), "0"},
      {"float_large", Value::Float(123456789.125), "123456789,125"},
      {"float_fifteen_digits", Value::Float(123456789012345.0), "123456789012345"},
      {"float_huge", Value::Float(1.5e20), "1,5E20"},
      {"float_tiny", Value::Float(1.5e-7), "1,5E-7"},
      {"float_small", Value::Float(0.0001), "0,0001"},
      {"bigint", Value::BigInt(-9000000000), "-9000000000"},
      {"true", Value::Boolean(true), "True"},
      {"false", Value::Boolean(false), "False"},
      {"date", Value::OfDate(Date{2024, 3, 5}), "05/03/2024"},
      {"date_time", Value::OfDateTime(DateTime{Date{2024, 3, 5}, Time{7, 8, 9, 1234}}), "05/03/2024 07:08:09"},
      {"time", Value::OfTime(Time{7, 8, 9, 0}), "07:08:09"},
      {"null", Value::Null(), ""},
      {"blob", Value::Binary(std::string("\0\1", 2)), std::string("\0\1", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.input.AsText(), c.expected) << c.nome;
}

TEST(ValueConversion, AsBoolean) {
  const Good<bool> good[] = {
      {"true", Txt("true"), true},   {"TRUE", Txt("TRUE"), true},     {"False", Txt("False"), false},
      {"one", Txt("1"), true},       {"zero", Txt("0"), false},        {"integer", Value::Integer(2), true},
      {"null", Value::Null(), false}, {"boolean", Value::Boolean(true), true},
  };
  for (const auto& c : good) EXPECT_EQ(c.input.AsBoolean(), c.expected) << c.nome;
  for (const char* text : {"yes", "", "2", "verdadeiro"}) EXPECT_THROW(Txt(text).AsBoolean(), ConversionError) << text;
}

TEST(ValueConversion, DatesFromTextInEitherForm) {
  const Good<Date> good[] = {
      {"regional", Txt("15/03/2024"), Date{2024, 3, 15}},
      {"regional_short", Txt("5/3/2024"), Date{2024, 3, 5}},
      {"iso", Txt("2024-03-15"), Date{2024, 3, 15}},
      {"leap_day", Txt("29/02/2024"), Date{2024, 2, 29}},
      {"date_time", Value::OfDateTime(DateTime{Date{2024, 3, 15}, Time{10, 0, 0, 0}}), Date{2024, 3, 15}},
      {"null", Value::Null(), Date{1899, 12, 30}},
  };
  for (const auto& c : good) EXPECT_EQ(c.input.AsDate(), c.expected) << c.nome;

  const Bad bad[] = {
      {"no_such_day", Txt("2024-02-30"), "'2024-02-30' is not a valid date"},
      {"no_leap_day", Txt("29/02/2023"), "'29/02/2023' is not a valid date"},
      {"dashes", Txt("15-03-2024"), "'15-03-2024' is not a valid date"},
      {"with_time", Txt("15/03/2024 10:00:00"), "'15/03/2024 10:00:00' is not a valid date"},
      {"empty", Txt(""), "'' is not a valid date"},
  };
  for (const auto& c : bad) {
    try {
      c.input.AsDate();
      ADD_FAILURE() << c.nome << ": no error";
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.nome;
    }
  }

  const DateTime expected{Date{2024, 3, 15}, Time{10, 11, 12, 0}};
  EXPECT_EQ(Txt("15/03/2024 10:11:12").AsDateTime(), expected);
  EXPECT_EQ(Txt("2024-03-15T10:11:12").AsDateTime(), expected);
  EXPECT_EQ(Value::Null().AsDateTime(), DateTime{});
  EXPECT_EQ(Value::OfDate(Date{2024, 3, 15}).AsDateTime(), (DateTime{Date{2024, 3, 15}, Time{}}));
  EXPECT_EQ(Txt("10:11").AsTime(), (Time{10, 11, 0, 0}));
  EXPECT_THROW(Txt("25:00:00").AsTime(), ConversionError);
  EXPECT_EQ(Value::OfDateTime(expected).AsTime(), (Time{10, 11, 12, 0}));
}

TEST(ValueConversion, SerialDatesRoundTrip) {
  const DateTime v{Date{2024, 2, 29}, Time{18, 30, 15, 0}};
  EXPECT_EQ(Value::Float(Value::OfDateTime(v).AsFloat()).AsDateTime(), v);
  EXPECT_EQ(Value::Integer(45366).AsDate(), (Date{2024, 3, 15}));
}

TEST(ValueConversion, AsBytesIsUnconverted) {
  EXPECT_EQ(Value::Binary("\xff\x00"s).AsBytes(), "\xff\x00"s);
  EXPECT_EQ(Txt("ação").AsBytes(), "ação");
  EXPECT_EQ(Value::Null().AsBytes(), "");
  EXPECT_THROW(Value::Integer(1).AsBytes(), ConversionError);
}

TEST(ValueFormat, ZeroFill) {
  EXPECT_EQ(ZeroFill(42, 6), "000042");
  EXPECT_EQ(ZeroFill(-42, 6), "-000042");
  EXPECT_EQ(ZeroFill(1234567, 6), "1234567");
  EXPECT_EQ(ZeroFill(0, 5), "00000");
  EXPECT_EQ(ZeroFill(std::numeric_limits<int64_t>::min(), 6), "-9223372036854775808");
}

TEST(ValueFormat, IsoFormsAndValidDates) {
  EXPECT_TRUE(IsValidDate(Date{2000, 2, 29}));
  EXPECT_FALSE(IsValidDate(Date{1900, 2, 29}));
  EXPECT_FALSE(IsValidDate(Date{2024, 13, 1}));
  EXPECT_FALSE(IsValidDate(Date{0, 1, 1}));
  EXPECT_FALSE(IsValidDate(Date{2024, 4, 31}));

  Date d;
  EXPECT_TRUE(ParseIsoDate("2024-03-15", &d));
  EXPECT_EQ(FormatIsoDate(d), "2024-03-15");
  for (const char* bad : {"2024-3-15", "2024-03-15 ", "2024-02-30", "15/03/2024", ""}) {
    EXPECT_FALSE(ParseIsoDate(bad, &d)) << bad;
  }
  Time t;
  EXPECT_TRUE(ParseIsoTime("07:08:09.5", &t));
  EXPECT_EQ(t, (Time{7, 8, 9, 5000}));
  EXPECT_EQ(FormatIsoTime(t), "07:08:09");
  for (const char* bad : {"7:08:09", "07:08", "24:00:00", "07:08:09."}) EXPECT_FALSE(ParseIsoTime(bad, &t)) << bad;

  DateTime dt;
  EXPECT_TRUE(ParseIsoDateTime("2024-03-15T07:08:09", &dt));
  EXPECT_EQ(FormatIsoDateTime(dt), "2024-03-15T07:08:09");
  EXPECT_TRUE(ParseIsoDateTime("2024-03-15 07:08:09", &dt));
  EXPECT_FALSE(ParseIsoDateTime("2024-03-15T7:08:09", &dt));
  EXPECT_FALSE(ParseIsoDateTime("2024-03-15", &dt));

  EXPECT_TRUE(IsValidDate(Today()));
}

TEST(ValueFormat, FieldTypeNames) {
  for (FieldType type : {FieldType::Integer, FieldType::BigInt, FieldType::Float, FieldType::Text, FieldType::Boolean,
                         FieldType::Date, FieldType::Time, FieldType::Timestamp, FieldType::Blob}) {
    FieldType parsed = FieldType::Text;
    ASSERT_TRUE(ParseFieldTypeName(FieldTypeName(type), &parsed)) << FieldTypeName(type);
    EXPECT_EQ(parsed, type);
  }
  FieldType parsed;
  EXPECT_FALSE(ParseFieldTypeName("varchar", &parsed));
  EXPECT_FALSE(ParseFieldTypeName("Integer", &parsed));
}

class DatasetTest : public testing::Test {
 protected:
  DataSet grupos_{{{"T06_NumGrupo", FieldType::Integer}, {"T06_Grupo", FieldType::Text, 40}}};
};

TEST_F(DatasetTest, FieldsAreFoundWithoutRegardToCase) {
  grupos_.AppendRow({Value::Integer(1), Value::Text("ELÉTRICA")});
  EXPECT_EQ(grupos_.FieldIndex("t06_grupo"), 1);
  EXPECT_EQ(grupos_.FieldIndex("T06_GRUPOS"), -1);
  EXPECT_EQ(grupos_.AsText(0, "T06_GRUPO"), "ELÉTRICA");
  EXPECT_EQ(grupos_.AsInteger(0, "t06_numgrupo"), 1);
  try {
    grupos_.At(0, "T06_Desativado");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Field 'T06_Desativado' not found");
  }
}

TEST_F(DatasetTest, RowsMustMatchTheFields) {
  EXPECT_THROW(grupos_.AppendRow({Value::Integer(1)}), Error);
  EXPECT_EQ(grupos_.RecordCount(), 0u);
}

TEST_F(DatasetTest, CloseAndOpen) {
  grupos_.AppendRow({Value::Integer(1), Value::Null()});
  EXPECT_EQ(grupos_.AsText(0, "T06_Grupo"), "");
  grupos_.Close();
  EXPECT_FALSE(grupos_.active());
  EXPECT_TRUE(grupos_.fields().empty());
  EXPECT_EQ(grupos_.RecordCount(), 0u);
  grupos_.Open({{"X", FieldType::Boolean}});
  EXPECT_TRUE(grupos_.active());
  EXPECT_EQ(grupos_.RecordCount(), 0u);
  EXPECT_EQ(grupos_.FieldIndex("x"), 0);
}

}  // namespace
}  // namespace quarvo
