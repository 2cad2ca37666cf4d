// The dataset form of the JSON wire:
//   {"name":"temp","fields":[{"name":"T06_NUMGRUPO","type":"integer"},
//    {"name":"T06_GRUPO","type":"text","size":40}],"rows":[[1,"ELÉTRICA"]]}
// Types: integer, bigint, float, text, boolean, date ("YYYY-MM-DD"), time
// ("HH:MM:SS"), timestamp ("YYYY-MM-DDTHH:MM:SS"), blob (base64); null is null.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/writer.h>

#include "service/params.h"
#include "store/dataset.h"

namespace quarvo {

// How much of a reply is handed to the socket at a time.
inline constexpr std::size_t kWireChunkSize = 64 * 1024;

// A rapidjson output stream that hands its bytes to `sink` whenever `chunk_size`
// of them have gathered, and the rest on Flush(). A chunk may end inside a text
// (even inside a UTF-8 sequence): the sink sees a byte stream.
class ChunkStream {
 public:
  using Ch = char;

  explicit ChunkStream(std::function<void(std::string_view)> sink, std::size_t chunk_size = kWireChunkSize);

  void Put(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= chunk_size_) Flush();
  }
  void Flush();

 private:
  std::function<void(std::string_view)> sink_;
  std::size_t chunk_size_;
  std::string buffer_;
};

using JsonWriter = rapidjson::Writer<ChunkStream>;

// Writes `dataset` under the name "temp", row by row. Values are written by their
// field's type; a float that is not finite is written as null.
void WriteDatasetJson(JsonWriter& writer, const DataSet& dataset);
std::string DatasetToJson(const DataSet& dataset);

// Parses JSON text as the wire reads it: UTF-8 validated, numbers read exactly. On text
// that is no JSON, returns false with the byte offset of the fault in `error_offset`.
bool ParseWireJson(std::string_view json, rapidjson::Document& document, std::size_t* error_offset);

// Reads a dataset in full. Throws Error naming `label` and, for a bad value, the row
// (counted from 1) and the field: "Tabela: linha 2, campo T06_Grupo: esperado texto."
DataSet DatasetFromJson(std::string_view json, std::string_view label = "Tabela");
DataSet DatasetFromJsonValue(const rapidjson::Value& json, std::string_view label = "Tabela");

// A payload table as it came in a request; it is read only when the event loads it.
class JsonTable : public TableSource {
 public:
  // A dataset object inside a parsed request body; `document` keeps `dataset` alive.
  JsonTable(std::string label, std::shared_ptr<const rapidjson::Document> document,
            const rapidjson::Value& dataset);
  // A dataset sent as text (a JSON string or the query string). Blank text is an
  // empty table.
  JsonTable(std::string label, std::string text);

  // A closed DataSet when Empty().
  DataSet Load() const override;
  bool Empty() const override;

 private:
  std::string label_;
  std::shared_ptr<const rapidjson::Document> document_;
  const rapidjson::Value* dataset_ = nullptr;
  std::string text_;
};

}  // namespace quarvo
