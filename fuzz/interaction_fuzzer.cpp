// libFuzzer target for the interaction database walks: the input, split
// at its first zero byte, is a definitions document and an interactions
// document (UTF-8 markup). Both are parsed, walked into an index
// collection's tables, and the tables are written and opened again with
// the framework's index reader. A crash, a sanitizer report or a written
// table that does not open is a fault.
//
// Run with a memory cap, e.g.
//   interaction_fuzzer -max_len=65536 -rss_limit_mb=2048 -timeout=60 fuzz/corpus/interaction
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Foundation/PalmDatabase.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "TavoFormat/Index.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/InteractionDatabase.h"
#include "converter/generator/MemBuildIndex.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;

void parse(XmlParser& parser, const uint8_t* data, size_t size) {
  ParsedString source;
  source.copy(data, static_cast<uint32_t>(size), String::ENC_UTF8);
  source.reset();
  parser.parse(source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t first = split ? static_cast<size_t>(split - data) : size;
  XmlParser definitions, interactions;
  parse(definitions, data, first);
  if (first + 1 < size) parse(interactions, data + first + 1, size - first - 1);
  IndexCollection collection(65001, 9);
  collection.disable_errors();
  if (collection.set_up_interaction_tables(nullptr, 0, 0, nullptr, 0, 0, 65001)) return 0;
  Error sink;
  sink.disable_errors();
  f_add_drug_definitions(sink, definitions, *collection.get_interaction_part(0),
                         *collection.get_interaction_part(1), false, false);
  f_add_drug_interactions(sink, interactions, *collection.get_interaction_part(1),
                          *collection.get_description_strings());
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      nullptr, OPEN_SCRATCH_WRITABLE, f_four_char_code("TAVO"), f_four_char_code("BOOK"), nullptr);
  if (!db) return 0;
  SIndexRecords records;
  collection.write_indexes(db.get(), String(), String(), records);
  for (const int32_t record : records.parts) {
    if (record < 0) continue;
    Index reader;
    if (reader.open(db.get(), static_cast<uint16_t>(record)).failed()) std::abort();
  }
  return 0;
}
