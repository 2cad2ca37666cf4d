/*
 * Converts between DataSets and the wire's dataset JSON, in both directions. Writing sends the
 * field list and then each row's values, formatted by field type, into a JsonWriter whose
 * ChunkStream passes the bytes on in chunks. Reading parses text through WireJsonHandler into a
 * rapidjson Document; ReadFields then builds the columns and ReadValue converts each cell, raising
 * Error with the label, row and field. JsonTable holds a request's table either as a value inside
 * a shared parsed body or as raw text, and converts it only on Load.
 */
#include "service/dataset_json.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <sodium.h>

#include "store/errors.h"

namespace quarvo {
namespace {

// Iterative parsing keeps deep nesting off the call stack. Numbers-as-strings routes every number
// to RawNumber below instead of to rapidjson's own conversion.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;

// What rapidjson 1.1.0 lets through, stopped on the way into the document:
// - numbers misread in its full-precision mode: a zero with an exponent beyond ±22 ("0e46")
//   becomes an arbitrary value and a fraction with hundreds of leading zeros ("0.000…01")
//   reads outside its tables and crashes (Tencent/rapidjson#1249, #1441). So numbers arrive
//   as text and are read here: integers exactly as rapidjson types them, every other number
//   by the C library;
// - a lone surrogate escape ("\uDD38") decoded into bytes that are no UTF-8, which would go
//   on into the database and out in replies. Such a text is refused as the raw bytes are.
class WireJsonHandler {
 public:
  // Forwards each SAX event to the Document, which builds the value tree. A false return from any
  // event stops the parse and makes it an error at the current offset.
  explicit WireJsonHandler(rapidjson::Document& document) : document_(document) {}

  bool Null() { return document_.Null(); }
  bool Bool(bool b) { return document_.Bool(b); }
  bool Int(int i) { return document_.Int(i); }
  bool Uint(unsigned u) { return document_.Uint(u); }
  bool Int64(int64_t i) { return document_.Int64(i); }
  bool Uint64(uint64_t u) { return document_.Uint64(u); }
  bool Double(double d) { return document_.Double(d); }
  // The check runs after unescaping. The raw-input validation asked for in
  // kParseValidateEncodingFlag only sees the escape characters themselves.
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    return IsUtf8(text, length) && document_.String(text, length, copy);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) {
    return IsUtf8(text, length) && document_.Key(text, length, copy);
  }
  bool StartObject() { return document_.StartObject(); }
  bool EndObject(rapidjson::SizeType members) { return document_.EndObject(members); }
  bool StartArray() { return document_.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) { return document_.EndArray(elements); }

  // `text` is one well-formed JSON number, NUL-terminated.
  bool RawNumber(const char* text, rapidjson::SizeType length, bool /*copy*/) {
    const char* const end = text + length;
    // Only a number with no fraction or exponent is tried as an integer: "-5" becomes Int64 and
    // "42" becomes Uint64, while "1e2" or "3.0" go to strtod and become doubles.
    if (std::string_view(text, length).find_first_of(".eE") == std::string_view::npos) {
      // The value keeps every integer kind that holds it, as rapidjson's own reading does.
      const auto whole = [end](std::from_chars_result r) { return r.ec == std::errc() && r.ptr == end; };
      if (text[0] == '-') {
        // A negative below INT64_MIN, or a positive above UINT64_MAX such as
        // "18446744073709551616", fails from_chars and falls through to the double path.
        if (int64_t i = 0; whole(std::from_chars(text, end, i))) return document_.Int64(i);
      } else if (uint64_t u = 0; whole(std::from_chars(text, end, u))) {
        return document_.Uint64(u);
      }
    }
    // One C locale is created for the whole process, so the decimal point read is always '.'
    // whatever locale the process runs under.
    static const locale_t kC = newlocale(LC_ALL_MASK, "C", locale_t{});
    char* parsed = nullptr;
    const double d = strtod_l(text, &parsed, kC);
    // Too large for a double: no number this wire can carry.
    if (parsed != end || std::isinf(d)) return false;
    // An underflow such as "1e-400" is not infinite, so it is kept as zero or a subnormal.
    return document_.Double(d);
  }

 private:
  // An output stream that drops what UTF8::Validate copies, so validation produces no copy of the
  // text.
  struct Discard {
    void Put(char) {}
  };

  // `text` is followed by a NUL, so a sequence cut short at the end fails on it.
  static bool IsUtf8(const char* text, rapidjson::SizeType length) {
    // Validate reads one code point per call and advances the stream. The loop ends once all
    // length bytes are consumed.
    rapidjson::StringStream stream(text);
    Discard discard;
    while (stream.Tell() < length) {
      if (!rapidjson::UTF8<>::Validate(stream, discard)) return false;
    }
    return true;
  }

  rapidjson::Document& document_;
};

std::string_view StringOf(const rapidjson::Value& v) { return {v.GetString(), v.GetStringLength()}; }

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// ENCODED_LEN counts the terminating NUL that sodium writes: 4 input bytes give a buffer of 9 and
// a result of 8 characters.
std::string Base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

bool FromBase64(std::string_view text, std::string* bytes) {
  // The buffer has room for each full group of four characters plus one partial group. Line breaks
  // are skipped rather than decoded, so they only widen the estimate. Any other character outside
  // the alphabet makes sodium fail, and the value is refused.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        "\r\n", &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return false;
  }
  out.resize(length);
  *bytes = std::move(out);
  return true;
}

void WriteText(JsonWriter& w, std::string_view text) {
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// A null is written as null for every type. Otherwise the field's type, not the kind the value
// stores, picks the JSON form, so a text column holding something other than a string is still
// written as text through AsText.
void WriteValue(JsonWriter& w, FieldType type, const Value& v) {
  if (v.IsNull()) {
    w.Null();
    return;
  }
  switch (type) {
    case FieldType::Integer: w.Int(v.AsInteger()); return;
    case FieldType::BigInt: w.Int64(v.AsBigInt()); return;
    case FieldType::Float: {
      const double d = v.AsFloat();
      // JSON has no NaN or infinity, and the rapidjson writer refuses them, so such a float is
      // written as null.
      if (std::isfinite(d)) {
        w.Double(d);
      } else {
        w.Null();
      }
      return;
    }
    case FieldType::Text:
      if (const auto* text = std::get_if<std::string>(&v.storage())) {
        WriteText(w, *text);  // no copy: listings are mostly text
      } else {
        WriteText(w, v.AsText());
      }
      return;
    case FieldType::Boolean: w.Bool(v.AsBoolean()); return;
    // Dates, times and timestamps travel as ISO text, in the forms listed in the header.
    case FieldType::Date: WriteText(w, FormatIsoDate(v.AsDate())); return;
    case FieldType::Time: WriteText(w, FormatIsoTime(v.AsTime())); return;
    case FieldType::Timestamp: WriteText(w, FormatIsoDateTime(v.AsDateTime())); return;
    case FieldType::Blob: WriteText(w, Base64(v.AsBytes())); return;
  }
}

// What a value of each field type must look like, for the messages.
std::string_view Expected(FieldType type) {
  switch (type) {
    case FieldType::Integer:
    case FieldType::BigInt: return "esperado número inteiro";
    case FieldType::Float: return "esperado número";
    case FieldType::Text: return "esperado texto";
    case FieldType::Boolean: return "esperado true ou false";
    case FieldType::Date: return "esperado data no formato AAAA-MM-DD";
    case FieldType::Time: return "esperado hora no formato HH:MM:SS";
    case FieldType::Timestamp: return "esperado data e hora no formato AAAA-MM-DDTHH:MM:SS";
    case FieldType::Blob: return "esperado base64";
  }
  return "valor inválido";
}

// Null when `json` is not a value of `type`.
std::optional<Value> ReadValue(FieldType type, const rapidjson::Value& json) {
  if (json.IsNull()) return Value::Null();
  switch (type) {
    case FieldType::Integer:
      if (json.IsInt()) return Value::Integer(json.GetInt());
      break;
    case FieldType::BigInt:
      if (json.IsInt64()) return Value::BigInt(json.GetInt64());
      break;
    case FieldType::Float:
      if (json.IsNumber()) return Value::Float(json.GetDouble());
      break;
    case FieldType::Text:
      if (json.IsString()) return Value::Text(std::string(StringOf(json)));
      break;
    case FieldType::Boolean:
      if (json.IsBool()) return Value::Boolean(json.GetBool());
      break;
    case FieldType::Date:
      if (Date d; json.IsString() && ParseIsoDate(StringOf(json), &d)) return Value::OfDate(d);
      break;
    case FieldType::Time:
      if (Time t; json.IsString() && ParseIsoTime(StringOf(json), &t)) return Value::OfTime(t);
      break;
    case FieldType::Timestamp:
      if (DateTime dt; json.IsString() && ParseIsoDateTime(StringOf(json), &dt)) return Value::OfDateTime(dt);
      break;
    case FieldType::Blob:
      if (std::string bytes; json.IsString() && FromBase64(StringOf(json), &bytes)) {
        return Value::Binary(std::move(bytes));
      }
      break;
  }
  return std::nullopt;
}

// Each field needs a non-empty name and a known type. A size is optional and must be a
// non-negative int. Messages count fields from 1 until the name is known and then use the name, so
// a second field lacking "name" reports "campo 2".
std::vector<Field> ReadFields(const rapidjson::Value& json, std::string_view label) {
  const auto fields = json.FindMember("fields");
  if (fields == json.MemberEnd() || !fields->value.IsArray()) {
    throw Error(fmt::format("{}: esperada a lista \"fields\".", label));
  }
  std::vector<Field> out;
  out.reserve(fields->value.Size());
  for (const rapidjson::Value& f : fields->value.GetArray()) {
    const std::size_t number = out.size() + 1;
    if (!f.IsObject()) throw Error(fmt::format("{}: campo {}: esperado um objeto com \"name\" e \"type\".", label, number));
    const auto name = f.FindMember("name");
    const auto type = f.FindMember("type");
    if (name == f.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0) {
      throw Error(fmt::format("{}: campo {}: esperado \"name\".", label, number));
    }
    Field field;
    field.name = std::string(StringOf(name->value));
    if (type == f.MemberEnd() || !type->value.IsString() || !ParseFieldTypeName(StringOf(type->value), &field.type)) {
      throw Error(fmt::format("{}: campo {}: tipo desconhecido; esperado integer, bigint, float, text, boolean, "
                              "date, time, timestamp ou blob.",
                              label, field.name));
    }
    if (const auto size = f.FindMember("size"); size != f.MemberEnd()) {
      if (!size->value.IsInt() || size->value.GetInt() < 0) {
        throw Error(fmt::format("{}: campo {}: \"size\" deve ser um número inteiro.", label, field.name));
      }
      field.size = size->value.GetInt();
    }
    out.push_back(std::move(field));
  }
  return out;
}

}  // namespace

ChunkStream::ChunkStream(std::function<void(std::string_view)> sink, std::size_t chunk_size)
    : sink_(std::move(sink)), chunk_size_(chunk_size) {
  // Put flushes as soon as chunk_size_ bytes have gathered, so this one reservation covers the
  // buffer.
  buffer_.reserve(chunk_size_);
}

void ChunkStream::Flush() {
  // An empty buffer skips the sink, so output whose size is an exact multiple of the chunk size
  // ends without an empty last chunk.
  if (buffer_.empty()) return;
  sink_(buffer_);
  buffer_.clear();
}

// The field list comes first so that a reader can type the rows. Each row is an array of values in
// field order, without names. A size is written only for text fields with a positive size.
void WriteDatasetJson(JsonWriter& w, const DataSet& dataset) {
  w.StartObject();
  w.Key("name");
  w.String("temp");
  w.Key("fields");
  w.StartArray();
  for (const Field& f : dataset.fields()) {
    w.StartObject();
    w.Key("name");
    WriteText(w, f.name);
    w.Key("type");
    WriteText(w, FieldTypeName(f.type));
    if (f.type == FieldType::Text && f.size > 0) {
      w.Key("size");
      w.Int(f.size);
    }
    w.EndObject();
  }
  w.EndArray();
  w.Key("rows");
  w.StartArray();
  const auto& fields = dataset.fields();
  for (const DataSet::Row& row : dataset.rows()) {
    w.StartArray();
    for (std::size_t i = 0; i < fields.size(); ++i) WriteValue(w, fields[i].type, row[i]);
    w.EndArray();
  }
  w.EndArray();
  w.EndObject();
}

// The final flush is needed because output shorter than a chunk, and the tail after the last full
// chunk, stay in the buffer until it runs.
std::string DatasetToJson(const DataSet& dataset) {
  std::string out;
  ChunkStream stream([&out](std::string_view chunk) { out.append(chunk); });
  JsonWriter writer(stream);
  WriteDatasetJson(writer, dataset);
  stream.Flush();
  return out;
}

// A missing or null "rows" gives a dataset with its fields and no rows. Each row must be an array
// with one value per field: with two fields, the row [1] fails as "Tabela: linha 1: esperada uma
// lista de 2 valores." The first bad value stops the whole read.
DataSet DatasetFromJsonValue(const rapidjson::Value& json, std::string_view label) {
  if (!json.IsObject()) throw Error(fmt::format("{}: esperado um objeto com \"fields\" e \"rows\".", label));
  DataSet dataset(ReadFields(json, label));
  const auto& fields = dataset.fields();
  const auto rows = json.FindMember("rows");
  if (rows == json.MemberEnd() || rows->value.IsNull()) return dataset;
  if (!rows->value.IsArray()) throw Error(fmt::format("{}: esperada a lista \"rows\".", label));
  dataset.mutable_rows().reserve(rows->value.Size());
  std::size_t line = 0;
  for (const rapidjson::Value& r : rows->value.GetArray()) {
    ++line;
    if (!r.IsArray() || r.Size() != fields.size()) {
      throw Error(fmt::format("{}: linha {}: esperada uma lista de {} valores.", label, line, fields.size()));
    }
    DataSet::Row row;
    row.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::optional<Value> v = ReadValue(fields[i].type, r[static_cast<rapidjson::SizeType>(i)]);
      if (!v) throw Error(fmt::format("{}: linha {}, campo {}: {}.", label, line, fields[i].name, Expected(fields[i].type)));
      row.push_back(std::move(*v));
    }
    dataset.AppendRow(std::move(row));
  }
  return dataset;
}

// Populate hands the Document to the lambda, which drives the reader with a WireJsonHandler
// writing into it. The reader's result is kept outside the lambda so that its offset can be
// reported. The input is wrapped as a UTF-8 encoded stream so that the encoding check applies to
// the raw bytes.
bool ParseWireJson(std::string_view json, rapidjson::Document& document, std::size_t* error_offset) {
  rapidjson::MemoryStream memory(json.data(), json.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
  rapidjson::ParseResult result;
  auto parse = [&](rapidjson::Document& target) {
    WireJsonHandler handler(target);
    rapidjson::Reader reader;
    result = reader.Parse<kParseFlags>(input, handler);
    return !result.IsError();
  };
  document.Populate(parse);
  if (result.IsError()) {
    *error_offset = result.Offset();
    return false;
  }
  return true;
}

// The offset counts bytes of json, so after a multi-byte character it lies past the character
// position.
DataSet DatasetFromJson(std::string_view json, std::string_view label) {
  rapidjson::Document document;
  if (std::size_t offset = 0; !ParseWireJson(json, document, &offset)) {
    throw Error(fmt::format("{}: JSON inválido (posição {}).", label, offset));
  }
  return DatasetFromJsonValue(document, label);
}

// The shared document keeps the parsed body, and with it dataset, alive for as long as this table
// exists.
JsonTable::JsonTable(std::string label, std::shared_ptr<const rapidjson::Document> document,
                     const rapidjson::Value& dataset)
    : label_(std::move(label)), document_(std::move(document)), dataset_(&dataset) {}

JsonTable::JsonTable(std::string label, std::string text) : label_(std::move(label)), text_(std::move(text)) {}

// Emptiness is judged without parsing: a JSON null in the body, or text that is empty or made only
// of spaces, tabs and line breaks.
bool JsonTable::Empty() const { return dataset_ != nullptr ? dataset_->IsNull() : IsBlank(text_); }

// Each call converts anew, with no cache, so loading twice reads and validates the JSON twice.
// Malformed tables raise here, not when the request is decoded.
DataSet JsonTable::Load() const {
  if (Empty()) return DataSet();
  if (dataset_ != nullptr) return DatasetFromJsonValue(*dataset_, label_);
  return DatasetFromJson(text_, label_);
}

}  // namespace quarvo
