// libFuzzer target for the index query engine: the input's first line is a
// request in its text form (tools/bookdump/QueryText.h); the rest is a run
// of records (a big-endian 16-bit length and that many bytes each) put into
// a memory database, the first being the header of the main table. The
// request is walked forwards, backwards, and with reversals. Any crash,
// leak, hang or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   query_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/query
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "../tools/bookdump/QueryText.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/MSQLRequest.h"

namespace {

constexpr uint32_t kMaxRecords = 64;
constexpr uint32_t kMaxSteps = 2000;
constexpr size_t kMaxRequest = 512;

std::unique_ptr<PalmDatabase> records_of(const uint8_t* data, size_t size) {
  constexpr uint32_t kScratchWritable = OPEN_SCRATCH_WRITABLE;
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      nullptr, kScratchWritable, f_four_char_code("TAVO"), f_four_char_code("INDX"), nullptr);
  if (!db) return nullptr;
  size_t at = 0;
  for (uint16_t n = 0; n < kMaxRecords && at + 2 <= size; ++n) {
    const uint32_t length = std::min<size_t>((data[at] << 8) | data[at + 1], size - at - 2);
    at += 2;
    PalmRecord* record = db->NewRecord(n, length);
    if (!record) return nullptr;
    if (length) (void)record->Write(0, data + at, length);  // a new record holds length bytes
    db->ReleaseRecord(record, true);
    at += length;
  }
  return db;
}

EmbeddedIndex* open_table(PalmDatabase* db, uint16_t record) {
  auto* table = new EmbeddedIndex();
  if (table->open(db, record).failed()) {
    table->release();
    return nullptr;
  }
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* end_of_line = std::find(data, data + size, '\n');
  const std::string text(reinterpret_cast<const char*>(data),
                         std::min<size_t>(end_of_line - data, kMaxRequest));
  const size_t rest = end_of_line == data + size ? size : end_of_line - data + 1;
  std::unique_ptr<PalmDatabase> db = records_of(data + rest, size - rest);
  if (!db) return 0;
  EmbeddedIndex* main = open_table(db.get(), 0);
  if (main == nullptr) return 0;
  auto* request = new MSQLRequest();
  request->set_main_table(main);
  std::string error;
  (void)f_build_query_request(
      *request, text, [&](uint16_t r) { return open_table(db.get(), r); }, error);
  MSQLRequestState state;
  uint32_t steps = 0;
  for (IndexState at = request->first(state); !at.is_none() && steps < kMaxSteps;
       at = request->next(state), ++steps) {
  }
  for (IndexState at = request->prev(state); !at.is_none() && steps < 2 * kMaxSteps;
       at = request->prev(state), ++steps) {
  }
  request->first(state);
  for (int k = 0; k < 8; ++k) {
    request->next(state);
    request->prev(state);
  }
  request->random(state);
  request->release();
  main->release();
  return 0;
}
