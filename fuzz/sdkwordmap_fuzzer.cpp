// libFuzzer target for the content SDK's word-break map reader: the input
// is cut into records (a count byte, then per record a big-endian 16-bit
// length and its bytes) of a scratch database whose record 0 is taken as
// the map's header; the map is positioned at a few places and walked. Any
// crash, leak or sanitizer report is a fault.
//
//   sdkwordmap_fuzzer -malloc_limit_mb=256 -timeout=10 fuzz/corpus/sdkwordmap
#include <cstdint>
#include <memory>

#include "Foundation/OpenFlags.h"
#include "Foundation/PalmDatabase.h"
#include "tavo8sdk/WordBreakMapReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      nullptr, OPEN_SCRATCH_WRITABLE, f_four_char_code("TAVO"), f_four_char_code("BOOK"), nullptr);
  if (!db) return 0;
  const uint32_t count = data[0] % 9;
  size_t at = 1;
  for (uint32_t i = 0; i < count && at + 2 <= size; ++i) {
    const uint32_t n =
        std::min<size_t>(static_cast<uint32_t>(data[at] << 8 | data[at + 1]), size - at - 2);
    at += 2;
    PalmRecord* record = db->NewRecord(static_cast<uint16_t>(i), n);
    if (!record) return 0;
    if (n) (void)record->Write(0, data + at, n);
    db->ReleaseRecord(record, true);
    at += n;
  }
  Tavo8SDK::WordBreakMapReader reader(*db, 0);
  if (!reader.load_word_map_store()) return 0;
  Tavo8SDK::WordBreakMapReader::Word word;
  for (uint32_t p : {0u, 1u, 63u, 500u, 70000u, 0xFFFFFFFFu}) {
    reader.set_return_same_word_mode(p & 1);
    if (!reader.go_to_map_position(p)) continue;
    (void)reader.get_current_word_entry(word);
    for (int n = 0; n < 200000 && reader.get_next_word_entry(word); ++n) {
    }
  }
  return 0;
}
