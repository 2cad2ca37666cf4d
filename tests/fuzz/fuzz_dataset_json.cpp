// A dataset read from arbitrary JSON must write back as JSON that reads again, and from
// then on the round trip is exact (the first read may drop what is not kept, such as
// fractions of a second).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/dataset_json.h"
#include "store/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  quarvo::DataSet first;
  try {
    first = quarvo::DatasetFromJson(input);
  } catch (const quarvo::Error&) {
    return 0;
  }
  const std::string written = quarvo::DatasetToJson(first);
  const quarvo::DataSet second = quarvo::DatasetFromJson(written);  // must not throw
  if (second.fields().size() != first.fields().size() || second.RecordCount() != first.RecordCount()) abort();
  if (quarvo::DatasetToJson(second) != written) abort();
  return 0;
}
