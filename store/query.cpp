/*
 * Runs one SQL statement against the engine and collects its result into a DataSet. Query gathers
 * text lines and bound values. Run matches markers to values, joins the open transaction or starts
 * its own, and prepares the statement. It builds an input message typed from the bound values and
 * rewrites the output metadata so that scaled and newer-engine types arrive as doubles and zoned
 * times as plain ones. Fetched rows are decoded into Values, with blobs written before execution
 * and read back through the same attachment and transaction. Engine errors become DatabaseError
 * and may mark the connection broken.
 */
#include "store/query.h"

#include <ibase.h>

#include <cmath>
#include <cstring>

#include "store/firebird_api.h"
#include "store/sql_markers.h"
#include "store/text.h"

namespace quarvo {

namespace {

using Firebird::IMessageMetadata;
using Firebird::IMetadataBuilder;
using Firebird::IStatus;

constexpr unsigned kCharsetUtf8 = 4;
// Strings up to this many bytes go in as VARYING and longer ones as text blobs. The test counts
// bytes, not characters, so UTF-8 text with accented letters reaches it sooner.
constexpr unsigned kMaxVarcharBytes = 32765;
// Blobs are written and read in pieces of this size; for example, a 70000-byte string goes out as
// 32768, 32768 and 4464 bytes.
constexpr unsigned kBlobSegment = 32 * 1024;
// Types that only the newer engine has; read back as doubles or plain dates and times.
constexpr unsigned kSqlTimestampTz = 32754;
constexpr unsigned kSqlTimeTz = 32756;
constexpr unsigned kSqlDec16 = 32760;
constexpr unsigned kSqlDec34 = 32762;
constexpr unsigned kSqlInt128 = 32752;
constexpr unsigned kSqlTimestampTzEx = 32748;
constexpr unsigned kSqlTimeTzEx = 32750;

// The type without its nullable bit.
unsigned TypeOf(fb::Status& st, IMessageMetadata* meta, unsigned i) { return meta->getType(&st, i) & ~1u; }

// Creates a blob in the given transaction, writes the data in kBlobSegment pieces and returns the
// id that goes into the input message. An empty string makes no putSegment call and yields an
// empty blob.
ISC_QUAD WriteBlob(fb::Status& st, Firebird::IAttachment* att, Firebird::ITransaction* tra,
                   const std::string& data) {
  ISC_QUAD id{};
  fb::Released<Firebird::IBlob> blob(att->createBlob(&st, tra, &id, 0, nullptr));
  for (std::size_t at = 0; at < data.size(); at += kBlobSegment) {
    const auto n = static_cast<unsigned>(std::min<std::size_t>(kBlobSegment, data.size() - at));
    blob->putSegment(&st, n, data.data() + at);
  }
  blob->close(&st);
  blob.p = nullptr;  // close released it
  return id;
}

// Reads a whole blob with repeated getSegment calls. RESULT_OK is a complete segment,
// RESULT_SEGMENT is a piece cut at the buffer size with more to follow, and any other result ends
// the loop. Engine errors throw through the status wrapper.
std::string ReadBlob(fb::Status& st, Firebird::IAttachment* att, Firebird::ITransaction* tra,
                     ISC_QUAD id) {
  fb::Released<Firebird::IBlob> blob(att->openBlob(&st, tra, &id, 0, nullptr));
  std::string data;
  std::string chunk(kBlobSegment, '\0');
  for (;;) {
    unsigned got = 0;
    const int r = blob->getSegment(&st, kBlobSegment, chunk.data(), &got);
    if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT) break;
    data.append(chunk.data(), got);
  }
  blob->close(&st);
  // close already released the blob, so the guard must not release it a second time.
  blob.p = nullptr;
  return data;
}

// The input message: our own metadata built from the types of the bound values,
// so the engine converts them to what the statement declares.
struct InputMessage {
  // Owns the metadata built for this message; buffer is laid out by that metadata's offsets and
  // null offsets.
  fb::Released<IMessageMetadata> metadata;
  std::vector<unsigned char> buffer;
};

// Declares slot i for value v, always as nullable (type | 1). A null copies the statement's
// declared type, length, subtype, charset and scale, because a null has no type of its own. Other
// values declare their own type with scale 0 and leave any conversion to the engine. Strings
// declare their exact byte length, at least 1: "ABC" becomes VARYING(3) and "" becomes VARYING(1).
void Describe(fb::Status& st, IMetadataBuilder* b, unsigned i, const Value& v, IMessageMetadata* declared) {
  auto set = [&](unsigned type, unsigned length) {
    b->setType(&st, i, type | 1);
    b->setLength(&st, i, length);
    b->setScale(&st, i, 0);
  };
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          b->setType(&st, i, declared->getType(&st, i) | 1);
          b->setLength(&st, i, declared->getLength(&st, i));
          b->setSubType(&st, i, declared->getSubType(&st, i));
          b->setCharSet(&st, i, declared->getCharSet(&st, i));
          b->setScale(&st, i, declared->getScale(&st, i));
        } else if constexpr (std::is_same_v<T, int32_t>) {
          set(SQL_LONG, sizeof(ISC_LONG));
        } else if constexpr (std::is_same_v<T, int64_t>) {
          set(SQL_INT64, sizeof(ISC_INT64));
        } else if constexpr (std::is_same_v<T, double>) {
          set(SQL_DOUBLE, sizeof(double));
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (x.size() <= kMaxVarcharBytes) {
            set(SQL_VARYING, std::max<unsigned>(1, static_cast<unsigned>(x.size())));
          } else {
            set(SQL_BLOB, sizeof(ISC_QUAD));
            b->setSubType(&st, i, isc_blob_text);
          }
          b->setCharSet(&st, i, kCharsetUtf8);
        } else if constexpr (std::is_same_v<T, bool>) {
          set(SQL_BOOLEAN, 1);
        } else if constexpr (std::is_same_v<T, Date>) {
          set(SQL_TYPE_DATE, sizeof(ISC_DATE));
        } else if constexpr (std::is_same_v<T, Time>) {
          set(SQL_TYPE_TIME, sizeof(ISC_TIME));
        } else if constexpr (std::is_same_v<T, DateTime>) {
          set(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP));
        } else if constexpr (std::is_same_v<T, Bytes>) {
          set(SQL_BLOB, sizeof(ISC_QUAD));
          b->setSubType(&st, i, isc_blob_untyped);
        }
      },
      v.storage());
}

ISC_DATE EncodeDate(const Date& d) { return fb::Util()->encodeDate(d.year, d.month, d.day); }
ISC_TIME EncodeTime(const Time& t) {
  return fb::Util()->encodeTime(t.hour, t.minute, t.second, t.fraction);
}

// Writes v at its slot in the zeroed buffer. A null writes nothing, because its null flag carries
// it. Strings must take the same size test as in Describe, or the bytes would not match the
// declared layout.
void Fill(fb::Status& st, Firebird::IAttachment* att, Firebird::ITransaction* tra, unsigned char* at,
          const Value& v) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (x.size() <= kMaxVarcharBytes) {
            const auto n = static_cast<ISC_USHORT>(x.size());
            // VARYING layout: a 2-byte length in host order, then the bytes with no terminator.
            std::memcpy(at, &n, sizeof n);
            std::memcpy(at + sizeof n, x.data(), x.size());
          } else {
            // The blob is created in the statement's own transaction before execution, and only
            // its id goes into the message.
            const ISC_QUAD id = WriteBlob(st, att, tra, x);
            std::memcpy(at, &id, sizeof id);
          }
        } else if constexpr (std::is_same_v<T, bool>) {
          *at = x ? FB_TRUE : FB_FALSE;
        } else if constexpr (std::is_same_v<T, Date>) {
          const ISC_DATE d = EncodeDate(x);
          std::memcpy(at, &d, sizeof d);
        } else if constexpr (std::is_same_v<T, Time>) {
          const ISC_TIME t = EncodeTime(x);
          std::memcpy(at, &t, sizeof t);
        } else if constexpr (std::is_same_v<T, DateTime>) {
          const ISC_TIMESTAMP ts{EncodeDate(x.date), EncodeTime(x.time)};
          std::memcpy(at, &ts, sizeof ts);
        } else if constexpr (std::is_same_v<T, Bytes>) {
          const ISC_QUAD id = WriteBlob(st, att, tra, x.data);
          std::memcpy(at, &id, sizeof id);
        } else {
          // For the int32_t, int64_t and double that Describe declares as SQL_LONG, SQL_INT64 and
          // SQL_DOUBLE, the bytes copy straight in.
          std::memcpy(at, &x, sizeof x);  // the plain numbers
        }
      },
      v.storage());
}

// Describes every value first, then sizes a zeroed buffer from the finished metadata and fills
// each slot. values[i] feeds the statement's i-th parameter, so declared must have at least as
// many parameters; Run checks that the counts are equal.
InputMessage BuildInput(fb::Status& st, Firebird::IAttachment* att, Firebird::ITransaction* tra,
                        IMessageMetadata* declared, const std::vector<const Value*>& values) {
  const unsigned n = static_cast<unsigned>(values.size());
  fb::Released<IMetadataBuilder> builder(fb::Master()->getMetadataBuilder(&st, n));
  for (unsigned i = 0; i < n; ++i) Describe(st, builder.get(), i, *values[i], declared);
  InputMessage msg;
  msg.metadata.p = builder->getMetadata(&st);
  msg.buffer.assign(msg.metadata->getMessageLength(&st), 0);
  for (unsigned i = 0; i < n; ++i) {
    // The indicator is -1 for null and 0 for present.
    const int16_t null_flag = values[i]->IsNull() ? -1 : 0;
    std::memcpy(&msg.buffer[msg.metadata->getNullOffset(&st, i)], &null_flag, sizeof null_flag);
    Fill(st, att, tra, &msg.buffer[msg.metadata->getOffset(&st, i)], *values[i]);
  }
  return msg;
}

// Output columns as we read them: scaled integers and the newer engine's exact
// types as doubles, zoned times as plain ones.
IMessageMetadata* CoerceOutput(fb::Status& st, IMessageMetadata* declared) {
  // The builder starts as a copy of the declared metadata, so columns not matched below keep their
  // declared type. Example: a NUMERIC(15,2) column declared as SQL_INT64 with scale -2 is asked
  // for as a double, so a stored 1234 arrives as 12.34. The caller owns the returned metadata.
  fb::Released<IMetadataBuilder> b(declared->getBuilder(&st));
  const unsigned n = declared->getCount(&st);
  for (unsigned i = 0; i < n; ++i) {
    const unsigned type = TypeOf(st, declared, i);
    const int scale = declared->getScale(&st, i);
    // Unscaled SMALLINT, INTEGER and BIGINT columns stay integers.
    const bool scaled = (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && scale != 0;
    if (scaled || type == SQL_FLOAT || type == SQL_D_FLOAT || type == kSqlDec16 || type == kSqlDec34 ||
        type == kSqlInt128) {
      b->setType(&st, i, SQL_DOUBLE | 1);
      b->setLength(&st, i, sizeof(double));
      b->setScale(&st, i, 0);
    } else if (type == kSqlTimestampTz || type == kSqlTimestampTzEx) {
      // The zone is not kept; the engine hands back a plain timestamp or time in its place.
      b->setType(&st, i, SQL_TIMESTAMP | 1);
      b->setLength(&st, i, sizeof(ISC_TIMESTAMP));
    } else if (type == kSqlTimeTz || type == kSqlTimeTzEx) {
      b->setType(&st, i, SQL_TYPE_TIME | 1);
      b->setLength(&st, i, sizeof(ISC_TIME));
    }
  }
  return b->getMetadata(&st);
}

// Names and types the fields from the coerced metadata, so scaled and float columns already read
// as SQL_DOUBLE here. The alias is preferred, and an empty alias falls back to the field name.
std::vector<Field> DescribeFields(fb::Status& st, IMessageMetadata* meta) {
  std::vector<Field> fields;
  const unsigned n = meta->getCount(&st);
  for (unsigned i = 0; i < n; ++i) {
    Field f;
    f.name = meta->getAlias(&st, i);
    if (f.name.empty()) f.name = meta->getField(&st, i);
    switch (TypeOf(st, meta, i)) {
      case SQL_SHORT:
      case SQL_LONG:
        f.type = FieldType::Integer;
        break;
      case SQL_INT64:
        f.type = FieldType::BigInt;
        break;
      case SQL_DOUBLE:
        f.type = FieldType::Float;
        break;
      case SQL_BOOLEAN:
        f.type = FieldType::Boolean;
        break;
      case SQL_TYPE_DATE:
        f.type = FieldType::Date;
        break;
      case SQL_TYPE_TIME:
        f.type = FieldType::Time;
        break;
      case SQL_TIMESTAMP:
        f.type = FieldType::Timestamp;
        break;
      case SQL_BLOB:
        f.type = meta->getSubType(&st, i) == isc_blob_text ? FieldType::Text : FieldType::Blob;
        break;
      // Also catches any type not listed above, which then reads as text.
      default: {  // SQL_TEXT, SQL_VARYING
        f.type = FieldType::Text;
        const unsigned bytes = meta->getLength(&st, i);
        // Size in characters: UTF-8 columns reserve 4 bytes a character, so VARCHAR(50) declared
        // as 200 bytes gives 50. Other charsets count one byte per character.
        f.size = static_cast<int>(meta->getCharSet(&st, i) == kCharsetUtf8 ? bytes / 4 : bytes);
      }
    }
    fields.push_back(std::move(f));
  }
  return fields;
}

Date DecodeDate(ISC_DATE d) {
  unsigned y = 0, m = 0, day = 0;
  fb::Util()->decodeDate(d, &y, &m, &day);
  return Date{static_cast<int>(y), static_cast<int>(m), static_cast<int>(day)};
}

Time DecodeTime(ISC_TIME t) {
  unsigned h = 0, m = 0, s = 0, f = 0;
  fb::Util()->decodeTime(t, &h, &m, &s, &f);
  return Time{static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), static_cast<int>(f)};
}

template <typename T>
T Load(const unsigned char* at) {
  // Reading through memcpy works at any offset in the byte buffer, whether or not it is aligned
  // for T.
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// Turns one fetched buffer into a Row with one Value per column, in column order, so each row
// matches the field count that DescribeFields gave.
DataSet::Row DecodeRow(fb::Status& st, Firebird::IAttachment* att, Firebird::ITransaction* tra,
                       IMessageMetadata* meta, const std::vector<unsigned char>& buffer) {
  const unsigned n = meta->getCount(&st);
  DataSet::Row row;
  row.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    // A nonzero null indicator wins over whatever bytes the slot holds.
    if (Load<int16_t>(&buffer[meta->getNullOffset(&st, i)]) != 0) {
      row.push_back(Value::Null());
      continue;
    }
    const unsigned char* at = &buffer[meta->getOffset(&st, i)];
    switch (TypeOf(st, meta, i)) {
      case SQL_SHORT:
        // SMALLINT is widened to Integer, as DescribeFields declares it.
        row.push_back(Value::Integer(Load<int16_t>(at)));
        break;
      case SQL_LONG:
        row.push_back(Value::Integer(Load<int32_t>(at)));
        break;
      case SQL_INT64:
        row.push_back(Value::BigInt(Load<int64_t>(at)));
        break;
      case SQL_DOUBLE:
        row.push_back(Value::Float(Load<double>(at)));
        break;
      case SQL_BOOLEAN:
        row.push_back(Value::Boolean(*at != FB_FALSE));
        break;
      case SQL_TYPE_DATE:
        row.push_back(Value::OfDate(DecodeDate(Load<ISC_DATE>(at))));
        break;
      case SQL_TYPE_TIME:
        row.push_back(Value::OfTime(DecodeTime(Load<ISC_TIME>(at))));
        break;
      case SQL_TIMESTAMP: {
        const auto ts = Load<ISC_TIMESTAMP>(at);
        row.push_back(Value::OfDateTime({DecodeDate(ts.timestamp_date), DecodeTime(ts.timestamp_time)}));
        break;
      }
      case SQL_BLOB: {
        // The blob is read at once through the same transaction, so it costs extra engine calls
        // for each blob column of each row.
        std::string data = ReadBlob(st, att, tra, Load<ISC_QUAD>(at));
        row.push_back(meta->getSubType(&st, i) == isc_blob_text ? Value::Text(std::move(data))
                                                                 : Value::Binary(std::move(data)));
        break;
      }
      case SQL_VARYING: {
        const auto len = Load<ISC_USHORT>(at);
        row.push_back(Value::Text(std::string(reinterpret_cast<const char*>(at) + sizeof len, len)));
        break;
      }
      default: {  // SQL_TEXT: fixed length, blank padded
        std::string text(reinterpret_cast<const char*>(at), meta->getLength(&st, i));
        // Trims trailing blanks only: "AB  " becomes "AB", and an all-blank value gives npos + 1 =
        // 0 and becomes empty.
        text.erase(text.find_last_not_of(' ') + 1);
        row.push_back(Value::Text(std::move(text)));
      }
    }
  }
  return row;
}

}  // namespace

// Clears the text, the binds, the verbatim mode and the result, so a reused Query starts with none
// of them.
void Query::Close() {
  lines_.clear();
  verbatim_ = false;
  bound_.clear();
  bound_by_position_.clear();
  result_ = DataSet();
  active_ = false;
}

// Replaces the text and drops earlier binds and results, so Bind calls must come after it.
Query& Query::Sql(std::initializer_list<std::string_view> lines) {
  Close();
  for (std::string_view line : lines) lines_.emplace_back(line);
  return *this;
}

// Takes the text as one line and marks it verbatim, so Run hands it to the engine without marker
// mapping. It then has no slots, and any parameter in the text fails the count check in Run.
Query& Query::SqlVerbatim(std::string text) {
  Close();
  lines_.push_back(std::move(text));
  verbatim_ = true;
  return *this;
}

// Appends to the current text without touching binds or verbatim mode.
Query& Query::Add(std::string_view line) {
  lines_.emplace_back(line);
  return *this;
}

// Joins the lines with '\n' and no trailing newline: {"SELECT *", "FROM T"} gives "SELECT *\nFROM
// T".
std::string Query::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// position is the zero-based index of a distinct marker; a bind by name for the same marker takes
// precedence.
Query& Query::Bind(int position, Value value) {
  bound_by_position_.emplace_back(position, std::move(value));
  return *this;
}

// Names match markers without regard to case; when one name is bound twice, the later bind wins.
Query& Query::Bind(std::string_view name, Value value) {
  bound_.emplace_back(std::string(name), std::move(value));
  return *this;
}

// Leaves the result active for reading.
void Query::Open() { Run(true); }
// Runs the same way but leaves the query inactive, even when the statement returned a row.
void Query::ExecSQL() { Run(false); }

// Hands over the rows and leaves the query inactive; result_ must not be read again until the next
// run.
DataSet Query::TakeResult() {
  active_ = false;
  return std::move(result_);
}

// Reads a column of the first row. It requires at least one row, and at() throws std::out_of_range
// for an index past the last field.
const Value& Query::First(int index) const { return result_.rows().front().at(static_cast<std::size_t>(index)); }

void Query::Run(bool want_rows) {
  // Cleared first so that a failed run leaves no rows from an earlier one.
  result_ = DataSet();
  active_ = false;

  MarkedSql marked;
  if (verbatim_) {
    marked.sql = Text();
  } else {
    marked = MapMarkers(Text());
  }
  // The value of each distinct marker: by name when bound so, else by position.
  std::vector<const Value*> by_marker(marked.names.size(), nullptr);
  // Example: with markers {ID, NOME}, Bind("id", 5) and Bind(1, "X") give ID the value 5 by name
  // and NOME the value "X" by position 1.
  for (std::size_t m = 0; m < marked.names.size(); ++m) {
    for (const auto& [name, value] : bound_) {
      // There is no break, so the last matching name bind wins.
      if (EqualsIgnoreCase(name, marked.names[m])) by_marker[m] = &value;
    }
    for (const auto& [position, value] : bound_by_position_) {
      // Fills only a marker that no name matched, and the first positional bind for that marker
      // wins.
      if (position == static_cast<int>(m) && !by_marker[m]) by_marker[m] = &value;
    }
    if (!by_marker[m]) throw Error("Parameter '" + marked.names[m] + "' has no value.");
  }
  std::vector<const Value*> by_slot;
  by_slot.reserve(marked.slots.size());
  // Expands to one value per parameter occurrence in the text, so a marker used twice supplies its
  // value to both slots.
  for (int slot : marked.slots) by_slot.push_back(by_marker[static_cast<std::size_t>(slot)]);

  Connection& connection = db_.Connect();
  Firebird::IAttachment* att = connection.attachment();
  // Outside an explicit transaction each statement commits by itself.
  std::optional<Transaction> own;
  // own exists only when no explicit transaction is open, and it is committed only after the
  // statement succeeds.
  if (!db_.InTransaction()) own.emplace(db_);
  Firebird::ITransaction* tra = db_.transaction();

  fb::Status st;
  try {
    // Prepared in dialect 3, with the metadata fetched in the same call.
    fb::Released<Firebird::IStatement> stmt(
        att->prepare(&st, tra, 0, marked.sql.c_str(), SQL_DIALECT_V6,
                     Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    fb::Released<IMessageMetadata> declared_in(stmt->getInputMetadata(&st));
    // Rejects a mismatch between the engine's parameters and the mapped slots; for example, a
    // verbatim text with a ? has zero slots and fails here.
    if (declared_in->getCount(&st) != by_slot.size()) {
      throw Error("The statement has " + std::to_string(declared_in->getCount(&st)) +
                  " parameters but " + std::to_string(by_slot.size()) + " markers.");
    }
    // Built before execution and in the same transaction, because long strings and bytes are
    // written out as blobs here.
    InputMessage in = BuildInput(st, att, tra, declared_in.get(), by_slot);

    fb::Released<IMessageMetadata> declared_out(stmt->getOutputMetadata(&st));
    fb::Released<IMessageMetadata> out(CoerceOutput(st, declared_out.get()));
    // One buffer is reused for every fetched row; DecodeRow copies the values out of it.
    std::vector<unsigned char> row_buffer(out->getMessageLength(&st));
    // Fields are set before anything runs, so a select with no rows still has its columns and a
    // statement without output gets a table with no fields.
    result_ = DataSet(DescribeFields(st, out.get()));

    const unsigned type = stmt->getType(&st);
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
      fb::Released<Firebird::IResultSet> cursor(
          stmt->openCursor(&st, tra, in.metadata.get(), in.buffer.data(), out.get(), 0));
      // fetchNext returns RESULT_OK for each row and something else at the end; errors throw.
      while (cursor->fetchNext(&st, row_buffer.data()) == IStatus::RESULT_OK) {
        result_.AppendRow(DecodeRow(st, att, tra, out.get(), row_buffer));
      }
      cursor->close(&st);
      cursor.p = nullptr;  // close released it
    } else if (out->getCount(&st) > 0) {
      // insert ... returning: one row, or none when nothing was inserted
      stmt->execute(&st, tra, in.metadata.get(), in.buffer.data(), out.get(), row_buffer.data());
      // A statement that is not a select but has output fills row_buffer once, so exactly one row
      // is appended.
      result_.AppendRow(DecodeRow(st, att, tra, out.get(), row_buffer));
    } else {
      stmt->execute(&st, tra, in.metadata.get(), in.buffer.data(), nullptr, nullptr);
    }
  } catch (const Firebird::FbException& e) {
    // No partial rows survive an engine error.
    result_ = DataSet();
    // The connection is flagged before the error propagates.
    if (fb::IsConnectionLost(e)) connection.MarkBroken();
    fb::Raise(e);  // `own` rolls back on the way out
  } catch (...) {
    // Other errors, such as the parameter-count Error, also leave an empty result.
    result_ = DataSet();
    throw;
  }
  if (own) own->Commit();
  // active_ is true only after Open succeeds; ExecSQL and any failure leave it false.
  active_ = want_rows;
}

}  // namespace quarvo
